"""KD media rooms of compute version v0 through the module: element lists and role grants by
feature, the mounts of the computations, the configuration file, the rate limits, the role
checks and their texts, and the generated scripts."""

import io
import json
import os
import pathlib
import sys
import tarfile
import unittest

import _tessel_py as m
from static_checks import check_python_source
from media_insights_rooms import DRIVER, PYTHON, Room
from media_insights_rooms_v2_v3 import (AUDIT, DATASETS, DEVELOPMENT, EXEC, LEAF, MODEL_QUALITY_EMAIL, RESULT, ROOM,
                                       STATUS, check_role_grants)

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "package"))
from runner import Sandbox, stand_in_package_archive  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
import wire  # noqa: E402

PREFIX = "Failed to compile Kandrel DCR: "
PACKAGES = pathlib.Path(os.environ["TESSEL_BUILD_DIR"]) / "resources" / "packages"
VALIDATION_NODES = ["__validation_script", "__validation_check", "audiences_validation_config",
                    "audiences_validation", "audiences_validation_log", "audiences_validation_report",
                    "audiences_validation_check"]
ARCHIVE = ("lumq_media_dcr.tar.gz", "lumq_media_dcr")
CONFIG = ("config.json", "config.json")
ALL = ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES",
       "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES",
       "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_DATA_PARTNER"]
FEATURE_SETS = {
    "none": [],
    "remarketing": ["ENABLE_REMARKETING"],
    "rule-based with download": ["ENABLE_RULE_BASED_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"],
    "download alone": ["ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"],
    "model quality without lookalike": ["ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_INSIGHTS"],
    "lookalike": ["ENABLE_LOOKALIKE_AUDIENCES"],
    "all": ALL,
    "all with debug": ALL + ["ENABLE_DEBUG_MODE", "ENABLE_TIMER_REPORT"],
    "lookalike quality with debug": ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION",
                                     "ENABLE_DEBUG_MODE"],
}


def compute(**changes):
    value = {"id": "room-id", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
             "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"],
             "agencyEmails": ["g@x"], "dataPartnerEmails": ["d@x"], "matchingIdFormat": "EMAIL",
             "hashMatchingIdWith": None, "modelEvaluation": None, "authenticationRootCertificatePem": "pem",
             "driverEnclaveSpecification": DRIVER, "pythonEnclaveSpecification": PYTHON,
             "rateLimitPublishDataWindowSeconds": 60, "rateLimitPublishDataNumPerWindow": 5}
    value.update(changes)
    return {key: item for key, item in value.items() if item is not OMITTED}


OMITTED = object()


def compile_room(features=(), **changes):
    return m.compile_kd_media_dcr_serialized(json.dumps(
        {"v0": {"features": list(features), "consumes": {"optional": [], "required": None},
                "compute": {"v0": compute(**changes)}}}))


def failure(features=(), **changes):
    try:
        compile_room(features, **changes)
    except OSError as error:
        return error.args[0]
    return "ok"


MISSING = failure() if "is not in this build" in failure() else None


class Gates:
    def __init__(self, features):
        on = set(features).__contains__
        self.lookalike = on("ENABLE_LOOKALIKE_AUDIENCES")
        self.audiences = self.lookalike or on("ENABLE_REMARKETING") or on("ENABLE_RULE_BASED_AUDIENCES")
        self.overlap_download = on("ENABLE_REMARKETING") or on("ENABLE_RULE_BASED_AUDIENCES")
        self.download, self.insights = on("ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"), on("ENABLE_INSIGHTS")
        self.model_quality = self.lookalike and on("ENABLE_MODEL_PERFORMANCE_EVALUATION")
        self.debug, self.data_partner = on("ENABLE_DEBUG_MODE"), on("ENABLE_DATA_PARTNER")


def expected_ids(features):
    """The element order of a room and its Python nodes, as the room's definition lays them out."""
    g = Gates(features)
    ids = ["config.json", "lumq_media_dcr", "attestation_specification-driver", "attestation_specification-python",
           "audiences", *VALIDATION_NODES, "matching", "segments", "demographics", "embeddings", "audiences.json"]
    python = []

    def add(names, suffix="_script.py"):
        for name in names:
            ids.extend([name + suffix, name])
            python.append(name)

    add(["ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching"],
        "_script")
    ids.append("ingest_audiences_report")
    add(["compute_relevant_users", "compute_overlap", "compute_overlap_statistics", "get_data_attributes"])
    if g.lookalike:
        add(["prepare_user_data", "score_users", "score_users_for_model_evaluation",
             "estimate_audience_size_for_advertiser_lal", "estimate_audience_size_for_publisher_lal",
             "get_lookalike_audience_statistics_id", "get_audience_user_list_for_publisher_lal",
             "create_audience_user_list_lal", "run_create_audience_user_list_lal"])
        add(["get_audience_user_list_for_advertiser_lal"] if g.download else [])
    add(["compute_insights"] if g.insights else [])
    if g.audiences:
        ids += ["generate_audience.json", "lal_audience.json"]
        add(["get_audiences_for_advertiser", "get_audiences_for_publisher", "get_audience_user_list_for_publisher",
             "create_audience_user_list", "run_create_audience_user_list", "estimate_audience_size_for_advertiser",
             "estimate_audience_size_for_publisher"])
        add(["get_audience_user_list_for_advertiser"] if g.download else [])
    add(["retrieve_model_quality_report"] if g.model_quality else [])
    if g.debug:
        for name in python:
            ids += [name + "_log", name + "_timer_report"]
    ids += ["authentication_method", "permission_advertiser_a@x", "permission_publisher_p@x",
            "permission_observer_o@x", "permission_agency_g@x"]
    if g.data_partner:
        ids.append("permission_data_partner_d@x")
    if g.model_quality:
        ids.append("permission_quarlex_" + MODEL_QUALITY_EMAIL)
    return ids, python


def run_and_read(node, run, read=None):
    return [((EXEC, node), run), ((RESULT, node), run if read is None else read)]


def grant_table(features, python_nodes):
    """(permission, role letters) rows in the order the room grants them."""
    g = Gates(features)
    rows = []
    if g.debug:
        for name in python_nodes:
            rows += run_and_read(name + "_log", "apogd") + run_and_read(name + "_timer_report", "apogd")
    rows += [((ROOM, None), "apogd"), ((STATUS, None), "apg"), ((DATASETS, None), "apogd"),
             *run_and_read("compute_overlap_statistics", "apogd"), ((LEAF, "matching"), "p"),
             ((LEAF, "segments"), "p"), ((LEAF, "demographics"), "p"), ((LEAF, "embeddings"), "p"),
             ((AUDIT, None), "apogd"), ((DEVELOPMENT, None), "apg" if g.download else "p")]
    owner = "d" if g.data_partner else "a"
    rows += run_and_read("ingest_audiences_report", owner) + run_and_read("audiences_validation_report", owner)
    rows.append(((LEAF, "audiences"), owner))
    if g.insights:
        rows += run_and_read("compute_insights", "apogd", "apog")
    if g.lookalike:
        rows += (run_and_read("run_create_audience_user_list_lal", "ag")
                 + run_and_read("estimate_audience_size_for_publisher_lal", "p")
                 + run_and_read("estimate_audience_size_for_advertiser_lal", "aog")
                 + run_and_read("get_audience_user_list_for_publisher_lal", "p")
                 + run_and_read("get_lookalike_audience_statistics_id", "apg"))
        if g.download:
            rows += run_and_read("get_audience_user_list_for_advertiser_lal", "ag")
    if g.audiences:
        rows += (run_and_read("get_audiences_for_publisher", "p")
                 + run_and_read("get_audience_user_list_for_publisher", "p")
                 + run_and_read("estimate_audience_size_for_publisher", "p")
                 + run_and_read("get_audiences_for_advertiser", "aogd", "aog") + [((LEAF, "audiences.json"), "ag")]
                 + run_and_read("run_create_audience_user_list", "ag")
                 + run_and_read("estimate_audience_size_for_advertiser", "aog")
                 + run_and_read("get_data_attributes", "ag"))
        if g.download:
            rows += run_and_read("get_audience_user_list_for_advertiser", "ag")
    if g.model_quality:
        roles = "apogdm" if g.debug else "m"
        rows += run_and_read("retrieve_model_quality_report", roles)
        rows += [((ROOM, None), roles), ((DATASETS, None), roles)]
    return rows


class EditionArchive(unittest.TestCase):
    def test_the_room_carries_the_v0_package_edition(self):
        self.assertIsNone(MISSING)
        room = Room(compile_room(ALL))
        self.assertEqual(room.file("lumq_media_dcr"), (PACKAGES / "kd_media_v0.tar.gz").read_bytes())
        with tarfile.open(fileobj=io.BytesIO(room.file("lumq_media_dcr"))) as archive:
            self.assertEqual(len(archive.getnames()), 24)
            self.assertIn("lumq_media_dcr/segmentation.py", archive.getnames())


@unittest.skipIf(MISSING, f"package edition not embedded: {MISSING}")
class RoomShape(unittest.TestCase):
    def test_element_order_and_grants_by_features(self):
        for label, features in FEATURE_SETS.items():
            with self.subTest(features=label):
                room = Room(compile_room(features))
                ids, python_nodes = expected_ids(features)
                self.assertEqual(room.ids, ids)
                check_role_grants(self, room, grant_table(features, python_nodes))

    def test_the_room_frame(self):
        room = Room(compile_room())
        self.assertEqual((room.id, room.name, room.description), ("room-id", "Room", "Room"))
        self.assertEqual(room.dependencies("config.json"), [])
        self.assertEqual(room.command("compute_overlap"), ["python3", "/input/run.py"])

    def test_mounts_of_the_computations(self):
        cases = [
            ([], "ingest_audiences", [("ingest.py", "ingest_audiences_script"), ("audiences", "audiences_validation"),
                                      ARCHIVE, CONFIG], ["audiences_validation_check"]),
            ([], "ingest_demographics", [("ingest.py", "ingest_demographics_script"),
                                         ("demographics", "demographics"), ARCHIVE, CONFIG], []),
            ([], "ingest_matching", [("ingest.py", "ingest_matching_script"), ("ingest_audiences", "ingest_audiences"),
                                     ("matching", "matching"), ARCHIVE, CONFIG], []),
            ([], "compute_overlap", [("run.py", "compute_overlap_script.py"), ("ingest_matching", "ingest_matching"),
                                     ("ingest_audiences", "ingest_audiences"), ARCHIVE], []),
            (["ENABLE_LOOKALIKE_AUDIENCES"], "get_audience_user_list_for_publisher_lal",
             [("run.py", "get_audience_user_list_for_publisher_lal_script.py"), ("audiences.json", "audiences.json"),
              ("lal_audience.json", "lal_audience.json"),
              ("create_audience_user_list_lal", "create_audience_user_list_lal"), ARCHIVE, CONFIG], []),
            (["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_RULE_BASED_AUDIENCES"], "get_audience_user_list_for_publisher_lal",
             [("run.py", "get_audience_user_list_for_publisher_lal_script.py"), ("audiences.json", "audiences.json"),
              ("lal_audience.json", "lal_audience.json"),
              ("create_audience_user_list_lal", "create_audience_user_list_lal"), ARCHIVE, CONFIG,
              ("compute_overlap", "compute_overlap")], []),
            (["ENABLE_REMARKETING"], "get_audiences_for_publisher",
             [("view.py", "get_audiences_for_publisher_script.py"), ("audiences.json", "audiences.json"), CONFIG,
              ARCHIVE], []),
            (["ENABLE_REMARKETING"], "run_create_audience_user_list",
             [("run.py", "run_create_audience_user_list_script.py"),
              ("create_audience_user_list", "create_audience_user_list")], []),
            (["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"], "retrieve_model_quality_report",
             [("run.py", "retrieve_model_quality_report_script.py"),
              ("score_users_for_model_evaluation", "score_users_for_model_evaluation"), ARCHIVE], []),
        ]
        for features, node, mounts, extra in cases:
            with self.subTest(node=node, features=features):
                room = Room(compile_room(features))
                self.assertEqual(room.mounts(node), mounts)
                self.assertEqual(room.dependencies(node), [source for _, source in mounts] + extra)
        room = Room(compile_room(["ENABLE_REMARKETING"]))
        self.assertEqual(room.command("get_audiences_for_publisher"), ["python3", "/input/view.py"])
        self.assertEqual(room.command("ingest_audiences"), ["python3", "/input/ingest.py"])

    def test_report_and_copy_nodes_keep_their_logs_and_the_python_nodes_follow_debug_mode(self):
        for features, python_logs in (([], False), (["ENABLE_DEBUG_MODE"], True)):
            with self.subTest(features=features):
                room = Room(compile_room(features))
                self.assertEqual(room.command("ingest_audiences_report"),
                                 ["cp", "/input/upstream/report.json", "/output/report.json"])
                self.assertEqual(room.dependencies("ingest_audiences_report"), ["ingest_audiences"])
                report = room.container("ingest_audiences_report")
                self.assertEqual((wire.field(report, 4), wire.field(report, 5)), (1, 1))
                container = room.container("compute_overlap")
                self.assertEqual((wire.field(container, 4), wire.field(container, 5)),
                                 (1, 1) if python_logs else (None, None))
                self.assertEqual([n for n, _ in wire.fields(container)], [1, 1, 2, 2, 2, 2, 3]
                                 + ([4, 5] if python_logs else []))
        room = Room(compile_room(["ENABLE_DEBUG_MODE"]))
        self.assertEqual(room.command("compute_overlap_log"),
                         ["sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"])
        self.assertEqual(room.mounts("compute_overlap_timer_report"), [("upstream", "compute_overlap")])

    def test_rate_limits_and_required_leaves(self):
        room = Room(compile_room(["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"],
                                 rateLimitPublishDataWindowSeconds=OMITTED, rateLimitPublishDataNumPerWindow=OMITTED))
        for leaf in ("audiences", "matching", "segments", "demographics", "embeddings"):
            self.assertEqual(room.rate_limit(leaf), (604800, 10), leaf)
        self.assertIsNone(room.rate_limit("audiences.json"))
        plain = Room(compile_room())
        self.assertIsNone(plain.rate_limit("audiences"))

    def test_config_file(self):
        empty = Room(compile_room()).file("config.json")
        self.assertEqual(empty, b'{"modelEvaluation":null,"enableDebugMode":false,"enableRemarketing":false,'
                                b'"enableInsights":false,"enableLookalikeAudiences":false,'
                                b'"enableHideAbsoluteAudienceSizes":false,"enableRuleBasedAudiences":false}')
        self.assertEqual(len(empty), 203)
        for features in (["ENABLE_LOOKALIKE", "enable_debug_mode", "ENABLE_DEBUG_MODE ", "ENABLE_DATA_PARTNER",
                          "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"],):
            self.assertEqual(Room(compile_room(features)).file("config.json"), empty)
        full = Room(compile_room(ALL + ["ENABLE_DEBUG_MODE", "ENABLE_DEBUG_MODE"],
                                 modelEvaluation={"preScopeMerge": [], "postScopeMerge": ["ROC_CURVE", "JACCARD"]}))
        self.assertEqual(json.loads(full.file("config.json")),
                         {"modelEvaluation": {"preScopeMerge": [], "postScopeMerge": ["ROC_CURVE", "JACCARD"]},
                          "enableDebugMode": True, "enableRemarketing": True, "enableInsights": True,
                          "enableLookalikeAudiences": True, "enableHideAbsoluteAudienceSizes": True,
                          "enableRuleBasedAudiences": True})

    def test_the_audiences_validation_follows_the_matching_format(self):
        hashed = Room(compile_room(matchingIdFormat="STRING", hashMatchingIdWith="SHA256_HEX"))
        plain = Room(compile_room(matchingIdFormat="STRING"))
        self.assertIn(b"HASH_SHA256_HEX", hashed.file("audiences_validation_config"))
        self.assertNotIn(b"HASH_SHA256_HEX", plain.file("audiences_validation_config"))

    def test_generated_scripts_compile(self):
        room = Room(compile_room(ALL + ["ENABLE_DEBUG_MODE"]))
        scripts = [i for i in room.ids if i.endswith("_script.py") or i.startswith("ingest_") and i.endswith("_script")]
        self.assertEqual(len(scripts), 29)
        for script in scripts:
            with self.subTest(script=script):
                check_python_source(self, room.file(script).decode(), script)


@unittest.skipIf(MISSING, f"package edition not embedded: {MISSING}")
class Failures(unittest.TestCase):
    def test_compile_failures_in_the_order_they_are_checked(self):
        cases = [
            ([], {"advertiserEmails": []},
             "User a@x is set as the main advertiser, however is not listed in the advertiser list []"),
            ([], {"mainAdvertiserEmail": "A@x"},
             'User A@x is set as the main advertiser, however is not listed in the advertiser list ["a@x"]'),
            ([], {"mainPublisherEmail": "P@x"},
             'User P@x is set as the main publisher, however is not listed in the publisher list ["p@x"]'),
            ([], {"agencyEmails": ["p@x"]}, "User p@x cannot have multiple roles"),
            (["ENABLE_DATA_PARTNER"], {"dataPartnerEmails": OMITTED}, "Data partner emails not provided"),
            (["ENABLE_DATA_PARTNER"], {"dataPartnerEmails": None, "observerEmails": ["p@x"]},
             "User p@x cannot have multiple roles"),
            ([], {"driverEnclaveSpecification": dict(DRIVER, attestationProtoBase64="AAAAA"),
                  "advertiserEmails": []},
             "Failed to decode attestation specification: Encoded text cannot have a 6-bit remainder."),
            ([], {"pythonEnclaveSpecification": dict(PYTHON, attestationProtoBase64="")},
             "failed to decode Protobuf message: invalid varint"),
        ]
        for features, changes, message in cases:
            with self.subTest(message=message):
                self.assertEqual(failure(features, **changes), PREFIX + message)

    def test_participants_that_are_no_error(self):
        room = Room(compile_room(["ENABLE_DATA_PARTNER"], observerEmails=["d@x"]))
        self.assertIn("permission_observer_d@x", room.ids)
        self.assertIn("permission_data_partner_d@x", room.ids)
        empty = Room(compile_room(["ENABLE_DATA_PARTNER"], dataPartnerEmails=[]))
        self.assertFalse([i for i in empty.ids if i.startswith("permission_data_partner_")])
        ignored = Room(compile_room([], dataPartnerEmails=OMITTED))
        self.assertFalse([i for i in ignored.ids if i.startswith("permission_data_partner_")])


# The few package names the two audience views use, as a stand-in archive.
STAND_IN_PACKAGE = b"""import json
AUDIENCES_JSON_SUPPORTED_VERSION = 7


class Config:
    def __init__(self, values):
        self.enable_hide_absolute_audience_sizes = values["enableHideAbsoluteAudienceSizes"]


def load_config(path):
    with open(path) as config_file:
        return Config(json.load(config_file))


def round_audience_size(size):
    return size // 100 * 100
"""


@unittest.skipIf(MISSING, f"package edition not embedded: {MISSING}")
class AudienceViews(unittest.TestCase):
    def run_view(self, features, node, audiences=None, overlap=None):
        room = Room(compile_room(features))
        with Sandbox() as sandbox:
            sandbox.add_input("lumq_media_dcr.tar.gz", stand_in_package_archive(STAND_IN_PACKAGE))
            sandbox.add_input("config.json", room.file("config.json"))
            if audiences is not None:
                sandbox.add_input("audiences.json", audiences)
            if overlap is not None:
                sandbox.add_input("compute_overlap/overlap.metadata.json", json.dumps({"audiences": overlap}))
            run = sandbox.run(room.file(node + "_script.py").decode())
            self.assertEqual(run.returncode, 0, run.stderr)
            return json.loads((sandbox.output / "audiences.json").read_text())

    def test_the_publisher_sees_the_published_audiences(self):
        entries = [{"id": "1", "mutable": {"status": "published"}}, {"id": "2", "mutable": {"status": "ready"}},
                   {"id": "3", "mutable": {"status": "published_as_intermediate"}}, {"id": "4"}]
        written = self.run_view(["ENABLE_REMARKETING"], "get_audiences_for_publisher",
                                json.dumps({"version": 3, "audiences": entries}))
        self.assertEqual(written, {"version": 3, "audiences": [entries[0], entries[2]]})
        self.assertEqual(self.run_view(["ENABLE_REMARKETING"], "get_audiences_for_publisher", ""),
                         {"version": 7, "advertiser_manifest_hash": None, "segments_manifest_hash": None,
                          "embeddings_manifest_hash": None, "demographics_manifest_hash": None, "audiences": []})

    def test_the_advertiser_gets_one_audience_per_overlapping_type_until_a_file_is_written(self):
        overlap = {"b": {"overlap_count": 1234}, "a": {"overlap_count": 99}}
        for features, sizes in ((["ENABLE_REMARKETING"], [0, 1200]),
                                (["ENABLE_REMARKETING", "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES"], [None, None])):
            with self.subTest(features=features):
                written = self.run_view(features, "get_audiences_for_advertiser", overlap=overlap)
                self.assertEqual(written["matching_manifest_hash"], None)
                found = [(a["id"], a["mutable"]["name"], a.get("audience_size")) for a in written["audiences"]]
                self.assertEqual(found,
                                 [("overlap-a", "All publisher users in a", sizes[0]),
                                  ("overlap-b", "All publisher users in b", sizes[1])])
        stored = {"version": 7, "audiences": [{"id": "x"}]}
        self.assertEqual(self.run_view(["ENABLE_REMARKETING"], "get_audiences_for_advertiser", json.dumps(stored),
                                       overlap), stored)


if __name__ == "__main__":
    unittest.main()
