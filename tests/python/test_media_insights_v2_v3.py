"""Media insights rooms of compute versions v2 and v3 through the module: element lists and role
grants by feature, what each version changes from the one before, mounts of the activation
nodes, the configuration file, the data partner and model-quality participants, created and
upgraded DCRs, a request publishing such a room and the response that verifies it, the failures,
and the generated scripts (the two audience views run under the package harness)."""

import json
import os
import sys
import unittest

import _tessel_py as m
from static_checks import check_python_source
from versions import media_insights_latest, tag
from media_insights_rooms import ARCHIVE, CONFIG, DEBUG, Room, compute, wire
from media_insights_rooms_v2_v3 import (ACTIVATION_ALL, DOWNLOAD_HEAD, FEATURE_SETS, MODEL_QUALITY_EMAIL,
                                        PARTICIPANT_FAILURES, PREFIX, USER_LIST_HEAD, V3_ALL,
                                        check_publication_and_retrieval, check_role_grants, compile_room, dcr,
                                        expected_ids, failure, grant_table)

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "package"))
from runner import Sandbox  # noqa: E402


MISSING = next((text for text in (failure(2), failure(3)) if "is not in this build" in text), None)


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class RoomShape(unittest.TestCase):
    def test_element_order_and_grants_by_features(self):
        for version in (2, 3):
            for label, features in FEATURE_SETS.items():
                with self.subTest(version=version, features=label):
                    room = Room(compile_room(version, features))
                    ids, python_nodes = expected_ids(version, features)
                    self.assertEqual(room.ids, ids)
                    check_role_grants(self, room, grant_table(version, features, python_nodes))

    def test_v2_changes_two_activation_scripts_and_the_grants_of_v1(self):
        v1 = Room(m.compile_media_insights_dcr_serialized(dcr(1, ACTIVATION_ALL[:5]).replace(
            '"dataPartnerEmails": ["d@x"], ', "")))
        v2 = Room(compile_room(2, ACTIVATION_ALL[:5]))
        self.assertEqual(v1.ids, v2.ids)
        differing = [i for i in v1.ids if v1.by_id[i] != v2.by_id[i] and i != "lumq_media_dcr"]
        self.assertEqual(differing, ["get_audiences_for_advertiser_script.py", "get_audience_user_list_script.py",
                                     "permission_advertiser_a@x", "permission_publisher_p@x",
                                     "permission_observer_o@x", "permission_agency_g@x"])
        self.assertIn(b"require_is_published=True", v2.file("get_audience_user_list_script.py"))

    def test_v3_changes_from_v2(self):
        features = ACTIVATION_ALL[:5] + ["HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS"]
        v2, v3 = Room(compile_room(2, features)), Room(compile_room(3, features))
        self.assertEqual([i for i in v3.ids if i not in v2.ids],
                         ["score_users_for_model_evaluation_script.py", "score_users_for_model_evaluation",
                          "permission_quarlex_" + MODEL_QUALITY_EMAIL])
        differing = [i for i in v2.ids if v2.by_id[i] != v3.by_id[i] and i != "lumq_media_dcr"]
        self.assertEqual(differing, ["lm_dcr_config.json", "score_users_script.py",
                                     "get_audiences_for_advertiser_script.py", "compute_available_audiences_script.py",
                                     "compute_available_audiences", "get_audience_user_list_script.py",
                                     "get_audience_user_list", "retrieve_model_quality_report_script.py",
                                     "retrieve_model_quality_report", "permission_advertiser_a@x",
                                     "permission_publisher_p@x", "permission_observer_o@x", "permission_agency_g@x"])
        self.assertEqual(v3.mounts("retrieve_model_quality_report"),
                         [("run.py", "retrieve_model_quality_report_script.py"), ("score_users", "score_users"),
                          ("score_users_for_model_evaluation", "score_users_for_model_evaluation"), ARCHIVE, CONFIG])
        self.assertEqual(v3.mounts("score_users_for_model_evaluation"),
                         [("run.py", "score_users_for_model_evaluation_script.py"),
                          ("prepare_training_data", "prepare_training_data"), ARCHIVE, CONFIG])

    def test_features_a_version_does_not_test_change_nothing(self):
        cases = [(2, ["ENABLE_EXCLUSION_TARGETING", "ENABLE_TIMER_REPORT", "enable_data_partner"]),
                 (3, ["ENABLE_TIMER_REPORT", "ENABLE_EXTENDED_LAL_QUALITY_STATS", "ENABLE_EXCLUSION_TARGETING "])]
        for version, extra in cases:
            with self.subTest(version=version):
                self.assertEqual(compile_room(version, ACTIVATION_ALL + extra), compile_room(version, ACTIVATION_ALL))

    def test_activation_mounts(self):
        user_list_head, download_head = USER_LIST_HEAD, DOWNLOAD_HEAD
        matching, overlap = ("ingest_matching", "ingest_matching"), ("overlap_basic", "overlap_basic")
        scores, persisted = ("score_users", "score_users"), ("persist_lookalike_audience_users",) * 2
        available_script = ("run.py", "compute_available_audiences_script.py")
        download = ["ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"]
        cases = [
            (2, ["ENABLE_RETARGETING", "ENABLE_LOOKALIKE"] + download, [available_script, overlap, scores, ARCHIVE,
                                                                       CONFIG],
             user_list_head + [persisted, overlap], download_head + [persisted, overlap]),
            (2, ["ENABLE_LOOKALIKE"] + download, [available_script, scores, ARCHIVE, CONFIG],
             user_list_head + [persisted], download_head + [persisted]),
            (3, ["ENABLE_EXCLUSION_TARGETING"] + download, [available_script, matching, ARCHIVE, CONFIG, overlap],
             user_list_head + [matching, overlap], download_head + [matching, overlap]),
            (3, ["ENABLE_LOOKALIKE"] + download, [available_script, scores, ARCHIVE, CONFIG],
             user_list_head + [matching, persisted], download_head + [matching, persisted]),
            (3, ["ENABLE_LOOKALIKE", "ENABLE_EXCLUSION_TARGETING", "ENABLE_RETARGETING"] + download,
             [available_script, scores, matching, ARCHIVE, CONFIG, overlap],
             user_list_head + [matching, persisted, overlap], download_head + [matching, persisted, overlap]),
        ]
        for version, features, available, user_list, advertiser_list in cases:
            with self.subTest(version=version, features=features):
                room = Room(compile_room(version, features))
                self.assertEqual(room.mounts("compute_available_audiences"), available)
                self.assertEqual(room.mounts("get_audience_user_list"), user_list)
                self.assertEqual(room.mounts("get_audience_user_list_for_advertiser"), advertiser_list)
                self.assertEqual(room.dependencies("get_audience_user_list_for_advertiser"),
                                 [dependency for _, dependency in advertiser_list])
                self.assertEqual(room.by_id["requested_audience.json"], room.elements[
                    room.ids.index("get_audience_user_list_for_advertiser") - 1])

    def test_worker_settings_and_rate_limits(self):
        room = Room(compile_room(3, V3_ALL))
        for node in ("persist_lookalike_audience_users", "retrieve_model_quality_report",
                     "get_audience_user_list_for_advertiser", "score_users_for_model_evaluation"):
            container = room.container(node)
            self.assertEqual([wire.field(container, number) for number in (4, 5, 6, 7)], [None] * 4, node)
        self.assertEqual(wire.field(room.container("ingest_audiences"), 6), 2147483648)
        for leaf in ("audiences", "matching", "segments", "demographics", "embeddings"):
            self.assertEqual(room.rate_limit(leaf), (60, 5), leaf)
        self.assertIsNone(room.rate_limit("activated_audiences.json"))
        self.assertIsNone(room.rate_limit("requested_audience.json"))


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class ConfigurationFile(unittest.TestCase):
    def test_configuration_texts(self):
        flags = '"enableDebugMode":{},"enableRetargeting":{},"enableInsights":{},"enableLookalike":{},' \
                '"hideAbsoluteValuesFromInsights":{}'
        cases = [
            (2, ["ENABLE_INSIGHTS", "ENABLE_EXCLUSION_TARGETING"], None,
             '{"modelEvaluation":null,' + flags.format("false", "false", "true", "false", "false") + "}"),
            (3, [], None,
             '{"modelEvaluation":null,' + flags.format(*["false"] * 5) + ',"enableExclusionTargeting":false}'),
            (3, DEBUG + ["ENABLE_EXCLUSION_TARGETING", "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS"],
             {"preScopeMerge": [], "postScopeMerge": ["JACCARD"]},
             '{"modelEvaluation":{"preScopeMerge":[],"postScopeMerge":["JACCARD"]},'
             + flags.format("true", "false", "false", "false", "true") + ',"enableExclusionTargeting":true}'),
        ]
        for version, features, evaluation, expected in cases:
            with self.subTest(version=version, features=features):
                room = Room(compile_room(version, features, modelEvaluation=evaluation))
                self.assertEqual(room.file("lm_dcr_config.json").decode(), expected)


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class Participants(unittest.TestCase):
    def test_failures_in_check_order(self):
        for version in (2, 3):
            for features, changes, expected in PARTICIPANT_FAILURES:
                with self.subTest(version=version, changes=changes):
                    self.assertEqual(failure(version, features, **changes), PREFIX + expected)

    def test_data_partners(self):
        cases = [(["ENABLE_DATA_PARTNER"], {"dataPartnerEmails": []}, []),
                 (["ENABLE_DATA_PARTNER"], {"dataPartnerEmails": ["a@x", "d@x"]},
                  ["permission_data_partner_a@x", "permission_data_partner_d@x"]),
                 ([], {"dataPartnerEmails": None}, []), ([], {"dataPartnerEmails": ["d@x"]}, [])]
        for version in (2, 3):
            for features, changes, expected in cases:
                with self.subTest(version=version, features=features, changes=changes):
                    room = Room(compile_room(version, features, **changes))
                    self.assertEqual([i for i in room.ids if i.startswith("permission_data_partner_")], expected)

    def test_model_quality_participant(self):
        evaluation = ["ENABLE_LOOKALIKE", "ENABLE_MODEL_PERFORMANCE_EVALUATION"]
        room = Room(compile_room(3, evaluation, advertiserEmails=["a@x", MODEL_QUALITY_EMAIL]))
        self.assertEqual(room.ids[-1], "permission_quarlex_" + MODEL_QUALITY_EMAIL)
        self.assertEqual(len(room.grants(room.ids[-1])), 5)
        self.assertIn("permission_advertiser_" + MODEL_QUALITY_EMAIL, room.ids)
        for version, features in ((3, ["ENABLE_MODEL_PERFORMANCE_EVALUATION"]), (2, evaluation)):
            ids = Room(compile_room(version, features)).ids
            self.assertFalse([i for i in ids if i.startswith("permission_quarlex_")], (version, features))


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class CreatedAndPublishedRooms(unittest.TestCase):
    def creation_input(self, version):
        value = {key: value for key, value in compute().items() if not key.startswith("rateLimit")}
        value.update({"dataPartnerEmails": ["d@x"], "enableDebugMode": False, "enableInsights": True,
                      "enableLookalike": True, "enableRetargeting": False, "enableDataPartner": True,
                      "hideAbsoluteValuesFromInsights": False, "enableAdvertiserAudienceDownload": True,
                      "modelEvaluation": {"preScopeMerge": [], "postScopeMerge": ["ROC_CURVE"]}})
        if version == 3:
            value["enableExclusionTargeting"] = True
        return json.dumps({f"v{version}": value})

    def test_created_rooms_compile_with_their_features(self):
        for version in (2, 3):
            with self.subTest(version=version):
                created = m.create_media_insights_dcr_serialized(self.creation_input(version))
                features = json.loads(created)["v0"]["features"]
                room = Room(m.compile_media_insights_dcr_serialized(created))
                self.assertEqual(room.ids, expected_ids(version, features)[0])
                self.assertIn("permission_data_partner_d@x", room.ids)
                self.assertEqual(room.rate_limit("matching"), (604800, 10))

    def test_upgrade_keeps_what_the_room_compiles_from(self):
        for version in (2, 3):
            with self.subTest(version=version):
                original = json.loads(dcr(version, ACTIVATION_ALL))["v0"]
                upgraded = json.loads(m.upgrade_media_insights_dcr_to_latest(dcr(version, ACTIVATION_ALL)))["v0"]
                self.assertEqual(upgraded["features"], original["features"])
                self.assertEqual(upgraded["compute"][tag(media_insights_latest())], original["compute"][f"v{version}"])

    def test_a_published_room_and_its_retrieval_verify(self):
        for version in (2, 3):
            with self.subTest(version=version):
                check_publication_and_retrieval(self, dcr(version, V3_ALL))


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class GeneratedScripts(unittest.TestCase):
    def test_scripts_compile(self):
        for version, count in ((2, 18), (3, 19)):
            room = Room(compile_room(version, DEBUG + V3_ALL))
            scripts = [i for i in room.ids if i.endswith(("_script.py", "_script")) and not i.startswith("__")]
            self.assertEqual(len(scripts), count)
            for node in scripts:
                with self.subTest(version=version, node=node):
                    check_python_source(self, room.file(node).decode(), node)

    def test_the_scripts_v3_changes(self):
        room = Room(compile_room(3, V3_ALL))
        expectations = {
            "score_users_script.py": ["model_types=[lumq.ModelType.XGB]", "store_scored_users=True"],
            "score_users_for_model_evaluation_script.py": [
                "lumq.ModelEvaluationConfig(post_scope_merge=[lumq.ModelEvaluationRocCurve()])",
                "model_types=[lumq.ModelType.XGB, lumq.ModelType.LOGIT, lumq.ModelType.KNN]",
                "store_scored_users=False"],
            "retrieve_model_quality_report_script.py": ['"/input/score_users_for_model_evaluation"'],
            "get_audience_user_list_for_advertiser_script.py": [
                '"/input/get_audiences_for_advertiser/activated_audiences.json"', "require_is_published=False",
                "matching_db_path=MATCHING_DB_PATH"],
            "compute_available_audiences_script.py": [
                "matching_path=MATCHING_DB_PATH if config.enable_exclusion_targeting else None"],
        }
        for node, fragments in expectations.items():
            for fragment in fragments:
                self.assertIn(fragment.encode(), room.file(node), node)


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class AdvertiserViews(unittest.TestCase):
    def run_view(self, version, activation, available):
        room = Room(compile_room(version, ["ENABLE_RETARGETING"]))
        with Sandbox() as sandbox:
            if activation is not None:
                sandbox.add_input("activated_audiences.json", json.dumps(activation))
            sandbox.add_input("compute_available_audiences/available_audiences.json",
                              json.dumps({"available_audiences": available}))
            run = sandbox.run(room.file("get_audiences_for_advertiser_script.py").decode())
            self.assertEqual(run.returncode, 0, run.stderr)
            return json.loads((sandbox.output / "activated_audiences.json").read_text())

    def test_v2_view_keeps_entries_it_cannot_place(self):
        available = [{"audience_type": t, "activation_type": k} for t, k in (("a", "retarget"), ("b", "lookalike"),
                                                                               ("c", "retarget"))]
        entries = [{"audience_type": "a", "activation_type": "retarget", "is_published": True},
                   {"audience_type": "gone", "activation_type": "retarget"}, {"audience_type": "c"},
                   {"audience_type": "a", "activation_type": "retarget"}]
        written = self.run_view(2, {"advertiser_manifest_hash": "h", "activated_audiences": entries}, available)
        self.assertEqual(written, {"advertiser_manifest_hash": "h", "activated_audiences": entries + [
            {"audience_type": "c", "activation_type": "retarget", "is_published": False}]})
        self.assertEqual(self.run_view(2, None, available)["advertiser_manifest_hash"], None)

    def test_v3_view_has_two_activation_types(self):
        available = {"lookalike": [{"audience_type": "l"}], "retarget": [{"audience_type": "a"}, {"audience_type": "b"}],
                     "exclusion_targeting": [{"audience_type": "a"}, {"audience_type": "x"}]}
        entries = [{"audience_type": "a", "activation_type": "exclusion_targeting", "is_published": False}]
        written = self.run_view(3, {"activated_audiences": entries}, available)["activated_audiences"]
        self.assertEqual(written[0], entries[0])
        defaults = sorted((e["activation_type"], e["audience_type"], e["is_published"]) for e in written[1:])
        self.assertEqual(defaults, [("exclusion_targeting", "x", False), ("retarget", "a", False),
                                    ("retarget", "b", False)])
        self.assertEqual([e["activation_type"] for e in written[1:]][:2], ["retarget", "retarget"])
        fresh = self.run_view(3, None, available)["activated_audiences"]
        self.assertEqual([(e["activation_type"], e["is_published"]) for e in fresh],
                         [("retarget", False)] * 2 + [("exclusion_targeting", False)] * 2)
        self.assertEqual([sorted(e["audience_type"] for e in group) for group in (fresh[:2], fresh[2:])],
                         [["a", "b"], ["a", "x"]])


if __name__ == "__main__":
    unittest.main()
