"""Media insights rooms of compute versions v4 and v5 through the module: element lists and role
grants by feature, what v4 changes from v3's room (the Spark scripts, the parquet validation of
the audiences, containers without resource settings), what v5 changes from v4 (the package
edition alone), the activation mounts, the configuration file, the participants and failures,
created and upgraded DCRs, and the generated scripts (a few of them run under the package
harness), and the package edition each version carries."""

import json
import os
import pathlib
import sys
import unittest

import _tessel_py as m
from static_checks import check_python_source
from versions import media_insights_latest, tag
from media_requests import failure as call_failure
from media_insights_rooms import ARCHIVE, CONFIG, DEBUG, Room
from media_insights_rooms_v2_v3 import DOWNLOAD_HEAD, FEATURE_SETS, MODEL_QUALITY_EMAIL, PARTICIPANT_FAILURES, PREFIX, \
    ROLES, USER_LIST_HEAD, V3_ALL, check_publication_and_retrieval, check_role_grants, compile_room, compute_v2, \
    dcr, failure, grant_table
from media_insights_rooms_v2_v3 import expected_ids as expected_ids_v3

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "package"))
from runner import Sandbox  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
import wire  # noqa: E402

BUILD = pathlib.Path(os.environ["TESSEL_BUILD_DIR"])
EDITIONS = {4: "media_insights_v4", 5: "media_insights_v5"}
VERSIONS = (4, 5)


BUILT = tuple(v for v in VERSIONS if "is not in this build" not in failure(v))
UNBUILT = tuple(v for v in VERSIONS if v not in BUILT)
needs_a_room = unittest.skipUnless(BUILT, "no package edition of v4 or v5 in this build")


def expected_ids(features):
    """v3's element order with the log node that validation generator v6 adds."""
    ids, python = expected_ids_v3(3, features)
    ids.insert(ids.index("audiences_validation") + 1, "audiences_validation_log")
    return ids, python


def creation_input(version, **changes):
    value = {key: item for key, item in compute_v2().items() if not key.startswith("rateLimit")}
    value.update({"enableDebugMode": False, "enableInsights": True, "enableLookalike": True,
                  "enableRetargeting": False, "enableDataPartner": True, "hideAbsoluteValuesFromInsights": False,
                  "enableExclusionTargeting": True, "enableAdvertiserAudienceDownload": True,
                  "modelEvaluation": {"preScopeMerge": [], "postScopeMerge": ["ROC_CURVE"]}})
    value.update(changes)
    return json.dumps({f"v{version}": value})


class PackageEdition(unittest.TestCase):
    def test_each_version_carries_its_edition(self):
        self.assertEqual(UNBUILT, ())
        for version in VERSIONS:
            with self.subTest(version=version):
                room = Room(compile_room(version, V3_ALL))
                self.assertEqual(room.file("lumq_media_dcr"),
                                 (BUILD / "resources" / "packages" / f"{EDITIONS[version]}.tar.gz").read_bytes())


@needs_a_room
class RoomShape(unittest.TestCase):
    def test_element_order_and_grants_by_features(self):
        for version in BUILT:
            for label, features in FEATURE_SETS.items():
                with self.subTest(version=version, features=label):
                    room = Room(compile_room(version, features))
                    ids, python_nodes = expected_ids(features)
                    self.assertEqual(room.ids, ids)
                    check_role_grants(self, room, grant_table(3, features, python_nodes))

    def test_empty_feature_list_grants(self):
        for version in BUILT:
            room = Room(compile_room(version))
            counts = [len(room.grants(f"permission_{role}_{email}")) - 1
                      for role, email in (ROLES[letter] for letter in "apog")]
            self.assertEqual(counts, [11, 11, 5, 6], version)

    def test_audiences_are_validated_into_parquet_and_ingested_from_it(self):
        room = Room(compile_room(BUILT[0]))
        command = room.command("audiences_validation")
        self.assertEqual(command[command.index("--output") + 1], "/output/dataset.parquet")
        self.assertNotIn("--force-spark", command)
        self.assertEqual(room.mounts("ingest_audiences")[1], ("audiences", "audiences_validation"))
        self.assertEqual(room.dependencies("ingest_audiences"),
                         ["ingest_audiences_script", "audiences_validation", "lumq_media_dcr", "lm_dcr_config.json",
                          "audiences_validation_check"])
        self.assertEqual(room.dependencies("ingest_demographics"),
                         ["ingest_demographics_script", "demographics", "lumq_media_dcr", "lm_dcr_config.json"])

    def test_containers_ask_for_no_resources_and_keep_logs_in_debug_mode(self):
        for features, logs in ((V3_ALL, None), (DEBUG + V3_ALL, 1)):
            room = Room(compile_room(BUILT[0], features))
            _, python_nodes = expected_ids(features)
            for node in python_nodes:
                container = room.container(node)
                with self.subTest(node=node, debug=bool(logs)):
                    self.assertEqual([wire.field(container, number) for number in (4, 5, 6, 7)],
                                     [logs, logs, None, None])
            self.assertEqual([wire.field(room.container("ingest_audiences_report"), n) for n in (4, 5)], [1, 1])

    def test_v5_changes_only_the_package_from_v4(self):
        if BUILT != VERSIONS:
            self.skipTest("both editions are needed")
        v4, v5 = Room(compile_room(4, DEBUG + V3_ALL)), Room(compile_room(5, DEBUG + V3_ALL))
        self.assertEqual(v4.ids, v5.ids)
        self.assertEqual([i for i in v4.ids if v4.by_id[i] != v5.by_id[i]], ["lumq_media_dcr"])

    def test_activation_mounts(self):
        matching, overlap = ("ingest_matching", "ingest_matching"), ("overlap_basic", "overlap_basic")
        scores, persisted = ("score_users", "score_users"), ("persist_lookalike_audience_users",) * 2
        script = ("run.py", "compute_available_audiences_script.py")
        cases = [
            (["ENABLE_RETARGETING"], [script, ARCHIVE, CONFIG, overlap], [matching, overlap]),
            (["ENABLE_LOOKALIKE"], [script, scores, ARCHIVE, CONFIG], [matching, persisted]),
            (["ENABLE_EXCLUSION_TARGETING"], [script, matching, ARCHIVE, CONFIG, overlap], [matching, overlap]),
            (["ENABLE_LOOKALIKE", "ENABLE_RETARGETING"], [script, scores, ARCHIVE, CONFIG, overlap],
             [matching, persisted, overlap]),
            (["ENABLE_LOOKALIKE", "ENABLE_EXCLUSION_TARGETING"], [script, scores, matching, ARCHIVE, CONFIG, overlap],
             [matching, persisted, overlap]),
        ]
        for features, available, tail in cases:
            with self.subTest(features=features):
                room = Room(compile_room(BUILT[0], features + ["ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"]))
                self.assertEqual(room.mounts("compute_available_audiences"), available)
                self.assertEqual(room.mounts("get_audience_user_list"), USER_LIST_HEAD + tail)
                self.assertEqual(room.mounts("get_audience_user_list_for_advertiser"), DOWNLOAD_HEAD + tail)
                parameters = [i for i, element in zip(room.ids, room.elements) if i == "requested_audience.json"]
                self.assertEqual(len(parameters), 2)

    def test_rate_limits(self):
        room = Room(compile_room(BUILT[0], ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"]))
        for leaf in ("audiences", "matching", "segments", "demographics", "embeddings"):
            self.assertEqual(room.rate_limit(leaf), (60, 5), leaf)
        self.assertIsNone(room.rate_limit("activated_audiences.json"))
        self.assertIsNone(Room(compile_room(BUILT[0])).rate_limit("matching"))

    def test_features_the_room_does_not_test_change_nothing(self):
        extra = ["ENABLE_TIMER_REPORT", "FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG", "enable_lookalike", "ENABLE_INSIGHTS "]
        self.assertEqual(compile_room(BUILT[0], V3_ALL + extra), compile_room(BUILT[0], V3_ALL))


@needs_a_room
class ConfigurationFile(unittest.TestCase):
    def test_configuration_texts(self):
        flags = '"enableDebugMode":{},"enableRetargeting":{},"enableInsights":{},"enableLookalike":{},' \
                '"hideAbsoluteValuesFromInsights":{},"enableExclusionTargeting":{}'
        cases = [
            ([], None, '{"modelEvaluation":null,' + flags.format(*["false"] * 6) + "}"),
            (DEBUG + ["ENABLE_EXCLUSION_TARGETING", "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS", "ENABLE_INSIGHTS"],
             {"preScopeMerge": [], "postScopeMerge": []},
             '{"modelEvaluation":{"preScopeMerge":[],"postScopeMerge":[]},'
             + flags.format("true", "false", "true", "false", "true", "true") + "}"),
        ]
        for features, evaluation, expected in cases:
            with self.subTest(features=features):
                text = Room(compile_room(BUILT[0], features, modelEvaluation=evaluation)).file("lm_dcr_config.json")
                self.assertEqual(text.decode(), expected)
        self.assertEqual(len(cases[0][2]), 193)


@needs_a_room
class Participants(unittest.TestCase):
    def test_failures_in_check_order(self):
        cases = PARTICIPANT_FAILURES + [
            ([], {"advertiserEmails": [], "mainPublisherEmail": "q@x"},
             "User a@x is set as the main advertiser, however is not listed in the advertiser list []"),
            ([], {"mainPublisherEmail": 'P"@x', "publisherEmails": ["p@x", 'q\\"@x']},
             'User P"@x is set as the main publisher, however is not listed in the publisher list '
             '["p@x", "q\\\\\\"@x"]'),
        ]
        for version in BUILT:
            for features, changes, expected in cases:
                with self.subTest(version=version, changes=changes):
                    self.assertEqual(failure(version, features, **changes), PREFIX + expected)

    def test_data_partners(self):
        cases = [(["ENABLE_DATA_PARTNER"], {"dataPartnerEmails": []}, []),
                 (["ENABLE_DATA_PARTNER"], {"dataPartnerEmails": ["o@x", "d@x"]},
                  ["permission_data_partner_o@x", "permission_data_partner_d@x"]),
                 ([], {"dataPartnerEmails": ["d@x"]}, [])]
        for features, changes, expected in cases:
            with self.subTest(features=features, changes=changes):
                room = Room(compile_room(BUILT[0], features, **changes))
                self.assertEqual([i for i in room.ids if i.startswith("permission_data_partner_")], expected)
        room = Room(compile_room(BUILT[0], ["ENABLE_DATA_PARTNER"]))
        self.assertEqual(room.grants("permission_data_partner_d@x")[-1], (2, "audiences"))
        self.assertNotIn((2, "audiences"), room.grants("permission_advertiser_a@x"))

    def test_model_quality_participant(self):
        room = Room(compile_room(BUILT[0], ["ENABLE_LOOKALIKE", "ENABLE_MODEL_PERFORMANCE_EVALUATION"]))
        self.assertEqual(room.ids[-1], "permission_quarlex_" + MODEL_QUALITY_EMAIL)
        self.assertEqual(room.grants(room.ids[-1]), [(MODEL_QUALITY_EMAIL, "authentication_method"),
                                                     (1, "retrieve_model_quality_report"),
                                                     (12, "retrieve_model_quality_report"), (3, None), (7, None)])
        ids = Room(compile_room(BUILT[0], ["ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE"])).ids
        self.assertFalse([i for i in ids if "model_quality" in i or i.startswith("permission_quarlex_")])

    def test_room_fields(self):
        encoded = compile_room(BUILT[0])
        room = Room(encoded)
        self.assertEqual((room.id, room.name, room.description), ("room-id", "Room", "Room"))
        self.assertEqual(list(wire.fields(room.governance)), [(2, b"")])


class CreatedAndUpgradedDcrs(unittest.TestCase):
    ALWAYS = ["ENABLE_TIMER_REPORT", "NOISY_OUTPUTS", "ENABLE_EXCLUDE_SEED_AUDIENCE", "ENABLE_BATCHED_XGB_TRAINING",
              "ENABLE_UPDATED_INSIGHTS_PRIVACY_POLICY"]

    def created(self, version, **changes):
        return json.loads(m.create_media_insights_dcr_serialized(creation_input(version, **changes)))["v0"]

    def test_v5_adds_one_feature_to_v4(self):
        v4 = self.created(4, enableDebugMode=True, enableRetargeting=True, hideAbsoluteValuesFromInsights=True)
        expected = ["ENABLE_LOOKALIKE", "ENABLE_INSIGHTS", "ENABLE_RETARGETING", "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS",
                    "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_MODEL_PERFORMANCE_EVALUATION",
                    "ENABLE_DEBUG_MODE", "ENABLE_DATA_PARTNER", *self.ALWAYS, "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD",
                    "ENABLE_EXCLUSION_TARGETING", "ENABLE_EXTENDED_LAL_QUALITY_STATS"]
        self.assertEqual(v4["features"], expected)
        v5 = self.created(5, enableDebugMode=True, enableRetargeting=True, hideAbsoluteValuesFromInsights=True)
        self.assertEqual(v5["features"], expected + ["FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG"])
        self.assertEqual(v4["consumes"], v5["consumes"])
        self.assertEqual(v4["compute"]["v4"], v5["compute"]["v5"])
        self.assertEqual(v5["compute"]["v5"]["rateLimitPublishDataWindowSeconds"], 604800)

    @needs_a_room
    def test_created_rooms_compile_with_their_features(self):
        for version in BUILT:
            with self.subTest(version=version):
                created = m.create_media_insights_dcr_serialized(creation_input(version))
                features = json.loads(created)["v0"]["features"]
                room = Room(m.compile_media_insights_dcr_serialized(created))
                self.assertEqual(room.ids, expected_ids(features)[0])
                self.assertEqual(room.rate_limit("matching"), (604800, 10))

    def test_upgrade_from_v4_keeps_values_features_and_data_partners(self):
        created = m.create_media_insights_dcr_serialized(creation_input(4))
        original = json.loads(created)["v0"]
        upgraded = json.loads(m.upgrade_media_insights_dcr_to_latest(created))["v0"]
        self.assertEqual(upgraded["features"], original["features"])
        self.assertNotIn("FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG", upgraded["features"])
        self.assertEqual(upgraded["consumes"], original["consumes"])
        latest = tag(media_insights_latest())
        self.assertEqual(upgraded["compute"], {latest: original["compute"]["v4"]})
        self.assertEqual(upgraded["compute"][latest]["dataPartnerEmails"], ["d@x"])
        again = m.upgrade_media_insights_dcr_to_latest(json.dumps({"v0": upgraded}))
        self.assertEqual(json.loads(again)["v0"], upgraded)

    @needs_a_room
    def test_a_published_room_and_its_retrieval_verify(self):
        for version in BUILT:
            with self.subTest(version=version):
                check_publication_and_retrieval(self, dcr(version, DEBUG + V3_ALL))

    def test_upgraded_dcr_compiles_as_the_latest(self):
        upgraded = m.upgrade_media_insights_dcr_to_latest(dcr(4, V3_ALL))
        self.assertEqual(json.loads(upgraded)["v0"]["compute"].keys(), {tag(media_insights_latest())})
        self.assertEqual(call_failure(m.compile_media_insights_dcr_serialized, upgraded),
                         failure(media_insights_latest(), V3_ALL))
        if media_insights_latest() in BUILT:
            self.assertEqual(m.compile_media_insights_dcr_serialized(upgraded),
                             compile_room(media_insights_latest(), V3_ALL))


SCRIPTS = ["ingest_demographics_script", "ingest_segments_script", "ingest_embeddings_script",
           "ingest_audiences_script", "ingest_matching_script"] + [name + "_script.py" for name in (
               "compute_relevant_users", "overlap_basic", "compute_overlap_statistics", "prepare_training_data",
               "score_users", "score_users_for_model_evaluation", "persist_lookalike_audience_users",
               "compute_insights", "get_audiences_for_advertiser", "get_audiences_for_publisher",
               "compute_available_audiences", "get_audience_user_list", "get_audience_user_list_for_advertiser",
               "retrieve_model_quality_report")]


@needs_a_room
class GeneratedScripts(unittest.TestCase):
    def room(self):
        return Room(compile_room(BUILT[0], DEBUG + V3_ALL))

    def test_nineteen_scripts_compile(self):
        room = self.room()
        scripts = [i for i in room.ids if i.endswith(("_script.py", "_script")) and not i.startswith("__")]
        self.assertEqual(sorted(scripts), sorted(SCRIPTS))
        for node in scripts:
            with self.subTest(node=node):
                check_python_source(self, room.file(node).decode(), node)

    def test_script_calls(self):
        room = self.room()
        expectations = {
            "ingest_audiences_script": ['"/input/audiences/dataset.parquet"', "path=AUDIENCES_PATH, ss=ss"],
            "overlap_basic_script.py": ["MIN_OVERLAP_SIZE_IN_STATISTICS = 150",
                                        "hide_absolute_values_from_insights=config.hide_absolute_values_from_insights"],
            "compute_insights_script.py": ["ROUND_FLOATS_TO = 3", "MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE = 50",
                                           '"Computation of data insights requires segments information"'],
            "prepare_training_data_script.py": ["segments_file=SEGMENTS_PATH,",
                                                'OVERLAP_STATISTICS_PATH = "/input/overlap_basic/overlap.json"'],
            "score_users_for_model_evaluation_script.py": [
                "model_types=[lumq.ModelType.XGB, lumq.ModelType.LOGIT, lumq.ModelType.KNN]",
                "store_scored_users=False"],
            "get_audience_user_list_for_advertiser_script.py": [
                '"/input/get_audiences_for_advertiser/activated_audiences.json"', "require_is_published=False"],
            "get_audience_user_list_script.py": ["require_is_published=True", 'name=SPARK_APP_NAME'],
            "retrieve_model_quality_report_script.py": ['"/input/score_users_for_model_evaluation"'],
        }
        for node, fragments in expectations.items():
            for fragment in fragments:
                self.assertIn(fragment.encode(), room.file(node), node)
        for node in ("compute_overlap_statistics_script.py", "retrieve_model_quality_report_script.py"):
            self.assertNotIn(b"spark_session", room.file(node), node)

    def test_ingestion_of_an_absent_optional_dataset_writes_nothing(self):
        room = self.room()
        for node in ("ingest_segments_script", "ingest_embeddings_script"):
            with self.subTest(node=node), Sandbox() as sandbox:
                sandbox.add_input("lumq_media_dcr.tar.gz", room.file("lumq_media_dcr"))
                dataset = node[len("ingest_"):-len("_script")]
                sandbox.add_input(dataset, b"")
                run = sandbox.run(room.file(node).decode())
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(list(sandbox.output.iterdir()), [])

    def test_audience_views_without_an_activation_file(self):
        room = self.room()
        available = {"lookalike": [{"audience_type": "l"}], "retarget": [{"audience_type": "r"}],
                     "exclusion_targeting": [{"audience_type": "x"}]}
        with Sandbox() as sandbox:
            sandbox.add_input("compute_available_audiences/available_audiences.json",
                              json.dumps({"available_audiences": available}))
            run = sandbox.run(room.file("get_audiences_for_advertiser_script.py").decode())
            self.assertEqual(run.returncode, 0, run.stderr)
            written = json.loads((sandbox.output / "activated_audiences.json").read_text())
            self.assertEqual(written, {"advertiser_manifest_hash": None, "activated_audiences": [
                {"audience_type": "r", "activation_type": "retarget", "is_published": False},
                {"audience_type": "x", "activation_type": "exclusion_targeting", "is_published": False}]})
            run = sandbox.run(room.file("get_audiences_for_publisher_script.py").decode())
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(json.loads((sandbox.output / "activated_audiences.json").read_text()),
                             {"advertiser_manifest_hash": None, "activated_audiences": []})


if __name__ == "__main__":
    unittest.main()
