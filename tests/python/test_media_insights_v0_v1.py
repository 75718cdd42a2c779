"""Media insights rooms of compute versions v0 and v1 through the module: element lists,
dependencies, mounts and role grants by feature, the configuration file, the role checks and
their texts, and the generated scripts."""

import json
import struct
import unittest

from static_checks import check_python_source
from media_insights_rooms import (ALL_FEATURES, ARCHIVE, ATTESTATION_BYTES, AUDIT, CONFIG, DATASETS, DEBUG,
                                  DEVELOPMENT, DRIVER, EXEC, LEAF, MISSING, PYTHON, RESULT, ROOM, Room, STATUS,
                                  VALIDATION_NODES, compile_room, ingest_ids, script_ids, wire)


def failure(version, features=(), **changes):
    with unittest.TestCase().assertRaises(OSError) as raised:
        compile_room(version, features, **changes)
    return raised.exception.args[0]


def expected_ids(features):
    """The element order of a room, as the room's definition lays it out."""
    lookalike, insights, retargeting = ("ENABLE_LOOKALIKE" in features, "ENABLE_INSIGHTS" in features,
                                        "ENABLE_RETARGETING" in features)
    model_quality = lookalike and "ENABLE_MODEL_PERFORMANCE_EVALUATION" in features
    ids = ["lm_dcr_config.json", "lumq_media_dcr", "attestation_specification-driver",
           "attestation_specification-python", "audiences", *VALIDATION_NODES, "matching", "segments",
           "demographics", "embeddings", "activated_audiences.json"]
    python = ["ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching"]
    for name in python:
        ids += ingest_ids(name)
    ids.append("ingest_audiences_report")
    computations = ["compute_relevant_users", "overlap_basic", "compute_overlap_statistics"]
    if lookalike:
        computations += ["prepare_training_data", "score_users", "persist_lookalike_audience_users"]
    if insights:
        computations.append("compute_insights")
    for name in computations:
        ids += script_ids(name)
    python += computations
    if lookalike or retargeting:
        for name in ["get_audiences_for_advertiser", "get_audiences_for_publisher", "compute_available_audiences"]:
            ids += script_ids(name)
        ids += ["get_audience_user_list_script.py", "requested_audience.json", "get_audience_user_list"]
        python += ["get_audiences_for_advertiser", "get_audiences_for_publisher", "compute_available_audiences",
                   "get_audience_user_list"]
    if model_quality:
        ids += script_ids("retrieve_model_quality_report")
        python.append("retrieve_model_quality_report")
    if "ENABLE_DEBUG_MODE" in features:
        for name in python:
            ids += [name + "_log", name + "_timer_report"]
    return ids + ["authentication_method", "permission_advertiser_a@x", "permission_publisher_p@x",
                  "permission_observer_o@x", "permission_agency_g@x"], python


ROLES = ("advertiser", "publisher", "observer", "agency")


def grant_table(features, python_nodes):
    """(permission, roles) rows in the order the room grants them."""
    rows = []
    if "ENABLE_DEBUG_MODE" in features:
        for name in python_nodes:
            for copy in (name + "_log", name + "_timer_report"):
                rows += [((EXEC, copy), "apog"), ((RESULT, copy), "apog")]
    report = "audiences_validation_report"
    rows += [((ROOM, None), "apog"), ((DATASETS, None), "apog"), ((STATUS, None), "ap-g"),
             ((EXEC, "compute_overlap_statistics"), "apog"), ((RESULT, "compute_overlap_statistics"), "apog"),
             ((LEAF, "audiences"), "a---"), ((EXEC, report), "a---"), ((RESULT, report), "a---"),
             ((LEAF, "matching"), "-p--"), ((LEAF, "segments"), "-p--"), ((LEAF, "demographics"), "-p--"),
             ((LEAF, "embeddings"), "-p--"), ((EXEC, "ingest_audiences_report"), "a--g"),
             ((RESULT, "ingest_audiences_report"), "a--g"), ((AUDIT, None), "apog"), ((DEVELOPMENT, None), "-p--")]
    if "ENABLE_INSIGHTS" in features:
        rows += [((EXEC, "compute_insights"), "apog"), ((RESULT, "compute_insights"), "apog")]
    if "ENABLE_LOOKALIKE" in features or "ENABLE_RETARGETING" in features:
        rows += [((EXEC, "get_audiences_for_publisher"), "-p--"), ((RESULT, "get_audiences_for_publisher"), "-p--"),
                 ((LEAF, "activated_audiences.json"), "a--g"), ((EXEC, "compute_available_audiences"), "apog"),
                 ((RESULT, "compute_available_audiences"), "a--g"), ((EXEC, "get_audiences_for_advertiser"), "a--g"),
                 ((RESULT, "get_audiences_for_advertiser"), "a--g"), ((EXEC, "get_audience_user_list"), "-p--"),
                 ((RESULT, "get_audience_user_list"), "-p--")]
    if "ENABLE_LOOKALIKE" in features and "ENABLE_MODEL_PERFORMANCE_EVALUATION" in features:
        rows += [((EXEC, "retrieve_model_quality_report"), "apog"),
                 ((RESULT, "retrieve_model_quality_report"), "apog")]
    return rows


FEATURE_SETS = {
    "none": [],
    "all": ALL_FEATURES,
    "debug with all": DEBUG + ALL_FEATURES,
    "retargeting only": ["ENABLE_RETARGETING"],
    "lookalike and evaluation": ["ENABLE_LOOKALIKE", "ENABLE_MODEL_PERFORMANCE_EVALUATION"],
    "evaluation without lookalike": ["ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_INSIGHTS"],
    "debug only": DEBUG,
}


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class RoomShape(unittest.TestCase):
    def test_element_order_and_grants_by_features(self):
        for version in (0, 1):
            for label, features in FEATURE_SETS.items():
                with self.subTest(version=version, features=label):
                    room = Room(compile_room(version, features))
                    ids, python_nodes = expected_ids(features)
                    self.assertEqual(room.ids, ids)
                    rows = grant_table(features, python_nodes)
                    for letter, role, email in zip("apog", ROLES, ("a@x", "p@x", "o@x", "g@x")):
                        expected = [(email, "authentication_method")]
                        expected += [permission for permission, roles in rows if letter in roles]
                        self.assertEqual(room.grants(f"permission_{role}_{email}"), expected, role)

    def test_room_header_and_determinism(self):
        encoded = compile_room(0, ALL_FEATURES)
        self.assertEqual(encoded, compile_room(0, ALL_FEATURES))
        room = Room(encoded)
        self.assertEqual((room.id, room.name, room.description), ("room-id", "Room", "Room"))
        self.assertEqual(room.governance, bytes([0x12, 0]))  # AffectedDataOwnersApprovePolicy, empty
        self.assertEqual(wire.field(room.by_id["attestation_specification-driver"], 3), ATTESTATION_BYTES[1:])
        method = wire.field(room.by_id["authentication_method"], 5)
        self.assertEqual(wire.field(wire.field(method, 2), 1), b"pem")

    def test_dependencies_and_mounts(self):
        room = Room(compile_room(0, ["ENABLE_RETARGETING", "ENABLE_LOOKALIKE"]))
        self.assertEqual(room.mounts("ingest_audiences"), [("ingest.py", "ingest_audiences_script"),
                                                           ("audiences", "audiences_validation"), ARCHIVE, CONFIG])
        self.assertEqual(room.dependencies("ingest_audiences"),
                         ["ingest_audiences_script", "audiences_validation", "lumq_media_dcr", "lm_dcr_config.json",
                          "audiences_validation_check"])
        self.assertEqual(room.mounts("ingest_segments")[1], ("segments", "segments"))
        self.assertEqual(room.mounts("ingest_matching"), [("ingest.py", "ingest_matching_script"),
                                                          ("ingest_audiences", "ingest_audiences"),
                                                          ("matching", "matching"), ARCHIVE, CONFIG])
        self.assertEqual(room.mounts("get_audience_user_list"),
                         [("run.py", "get_audience_user_list_script.py"),
                          ("activated_audiences.json", "activated_audiences.json"),
                          ("requested_audience.json", "requested_audience.json"), ARCHIVE, CONFIG,
                          ("persist_lookalike_audience_users", "persist_lookalike_audience_users"),
                          ("overlap_basic", "overlap_basic")])
        self.assertEqual(room.mounts("compute_available_audiences"),
                         [("run.py", "compute_available_audiences_script.py"), ("overlap_basic", "overlap_basic"),
                          ("score_users", "score_users"), ARCHIVE, CONFIG])
        self.assertEqual(room.mounts("get_audiences_for_publisher"),
                         [("view.py", "get_audiences_for_publisher_script.py"),
                          ("activated_audiences.json", "activated_audiences.json"), CONFIG])
        self.assertEqual(room.command("get_audiences_for_publisher"), ["python3", "/input/view.py"])
        self.assertEqual(room.command("ingest_audiences_report"),
                         ["cp", "/input/upstream/report.json", "/output/report.json"])
        self.assertEqual(room.dependencies("ingest_audiences_report"), ["ingest_audiences"])
        retargeting_only = Room(compile_room(0, ["ENABLE_RETARGETING"]))
        self.assertEqual(retargeting_only.mounts("compute_available_audiences")[1:],
                         [("overlap_basic", "overlap_basic"), ARCHIVE, CONFIG])

    def test_worker_settings(self):
        memory, ratio = 2147483648, struct.pack("<f", 1.0)
        for features, debug in (([], 0), (DEBUG, 1)):
            room = Room(compile_room(0, features + ALL_FEATURES))
            cases = {"ingest_segments": (debug, memory, ratio), "retrieve_model_quality_report": (debug, None, None),
                     "score_users": (debug, None, None), "ingest_audiences_report": (1, None, None)}
            for node, (logs, size, cache) in cases.items():
                with self.subTest(node=node, debug=debug):
                    container = room.container(node)
                    self.assertEqual((wire.field(container, 4, 0), wire.field(container, 5, 0)), (logs, logs))
                    self.assertEqual((wire.field(container, 6), wire.field(container, 7)), (size, cache))
                    branch = room.branch(node)
                    self.assertEqual((wire.field(branch, 3), wire.field(branch, 5)),
                                     (1, b"attestation_specification-python"))
                    self.assertEqual(wire.field(wire.field(branch, 4), 1), 7)
            static = room.branch("lm_dcr_config.json")
            self.assertEqual((wire.field(static, 3), wire.field(static, 5)),
                             (None, b"attestation_specification-driver"))
            self.assertEqual(wire.field(wire.field(static, 4), 1), 3)
        room = Room(compile_room(0, DEBUG))
        self.assertEqual(room.command("overlap_basic_log"),
                         ["sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"])
        self.assertEqual(room.mounts("overlap_basic_timer_report"), [("upstream", "overlap_basic")])

    def test_leaf_rate_limits(self):
        room = Room(compile_room(0, ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_RETARGETING"]))
        for leaf in ("audiences", "matching", "segments", "demographics", "embeddings"):
            self.assertEqual(room.rate_limit(leaf), (60, 5), leaf)
        self.assertIsNone(room.rate_limit("activated_audiences.json"))
        self.assertIsNone(room.rate_limit("requested_audience.json"))
        self.assertIsNone(Room(compile_room(0)).rate_limit("audiences"))
        required = {leaf: wire.field(wire.field(room.node(leaf), 2), 1, 0) for leaf in ("audiences", "segments")}
        self.assertEqual(required, {"audiences": 1, "segments": 0})
        self.assertEqual(wire.field(wire.field(room.node("requested_audience.json"), 4), 1), 1)

    def test_audiences_validation_format(self):
        for changes, expected in (({}, "EMAIL"), ({"hashMatchingIdWith": "SHA256_HEX"}, "HASH_SHA256_HEX")):
            room = Room(compile_room(0, **changes))
            config = json.loads(room.file("audiences_validation_config"))["config"]
            self.assertEqual([c["formatType"] for c in config["columns"]], [expected, "STRING"])

    def test_v1_differs_from_v0_in_the_configuration_archive_and_two_scripts(self):
        v0, v1 = Room(compile_room(0, ALL_FEATURES)), Room(compile_room(1, ALL_FEATURES))
        self.assertEqual(v0.ids, v1.ids)
        differing = [i for i in v0.ids if v0.by_id[i] != v1.by_id[i]]
        self.assertEqual(differing, ["lm_dcr_config.json", "lumq_media_dcr", "overlap_basic_script.py",
                                     "compute_insights_script.py"])
        self.assertIn(b"hide_absolute_values_from_insights=cfg.hide_absolute_values_from_insights",
                      v1.file("overlap_basic_script.py"))

    def test_features_no_compiler_reads_change_nothing(self):
        for version in (0, 1):
            plain = compile_room(version, ALL_FEATURES)
            extra = ["ENABLE_TIMER_REPORT", "NOISY_OUTPUTS", "ENABLE_EXCLUDE_SEED_AUDIENCE", "enable_lookalike",
                     "ENABLE_INSIGHTS "]
            self.assertEqual(compile_room(version, ALL_FEATURES + extra), plain)
        self.assertEqual(compile_room(0, ["HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS"]), compile_room(0))


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class ConfigurationFile(unittest.TestCase):
    def test_configuration_texts(self):
        both = {"preScopeMerge": ["ROC_CURVE", "JACCARD"], "postScopeMerge": []}
        cases = [
            (0, ["ENABLE_INSIGHTS", "ENABLE_RETARGETING"], None,
             '{"modelEvaluation":null,"enableDebugMode":false,"enableRetargeting":true,"enableInsights":true,'
             '"enableLookalike":false}'),
            (0, DEBUG + ["ENABLE_LOOKALIKE", "ENABLE_LOOKALIKE"], both,
             '{"modelEvaluation":{"preScopeMerge":["ROC_CURVE","JACCARD"],"postScopeMerge":[]},'
             '"enableDebugMode":true,"enableRetargeting":false,"enableInsights":false,"enableLookalike":true}'),
            (1, ["ENABLE_INSIGHTS", "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS"], None,
             '{"modelEvaluation":null,"enableDebugMode":false,"enableRetargeting":false,"enableInsights":true,'
             '"enableLookalike":false,"hideAbsoluteValuesFromInsights":true}'),
            (1, ["hide_absolute_values_from_insights"], {"preScopeMerge": [], "postScopeMerge": []},
             '{"modelEvaluation":{"preScopeMerge":[],"postScopeMerge":[]},"enableDebugMode":false,'
             '"enableRetargeting":false,"enableInsights":false,"enableLookalike":false,'
             '"hideAbsoluteValuesFromInsights":false}'),
        ]
        for version, features, evaluation, expected in cases:
            with self.subTest(version=version, features=features):
                room = Room(compile_room(version, features, modelEvaluation=evaluation))
                self.assertEqual(room.file("lm_dcr_config.json").decode(), expected)


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class RoleChecks(unittest.TestCase):
    def test_failures_in_check_order(self):
        prefix = "Failed to compile Media Insights DCR: "
        cases = [
            ({"mainAdvertiserEmail": "z@x", "mainPublisherEmail": "y@x"},
             'User z@x is set as the main advertiser, however is not listed in the advertiser list ["a@x"]'),
            ({"advertiserEmails": []},
             "User a@x is set as the main advertiser, however is not listed in the advertiser list []"),
            ({"mainPublisherEmail": "y@x", "publisherEmails": ["p@x", 'q"\\\t\u0001']},
             'User y@x is set as the main publisher, however is not listed in the publisher list '
             '["p@x", "q\\"\\\\\\t\\u{1}"]'),
            ({"advertiserEmails": ["a@x", "p@x"]}, "User p@x cannot have multiple roles"),
            ({"observerEmails": ["x@x"], "agencyEmails": ["x@x"]}, "User x@x cannot have multiple roles"),
            ({"publisherEmails": ["p@x", "o@x"]}, "User o@x cannot have multiple roles"),
            ({"driverEnclaveSpecification": dict(DRIVER, attestationProtoBase64="@@"), "advertiserEmails": []},
             "Failed to decode attestation specification: Invalid byte 64, offset 0."),
        ]
        for version in (0, 1):
            for changes, expected in cases:
                with self.subTest(version=version, changes=changes):
                    self.assertEqual(failure(version, **changes), prefix + expected)

    def test_case_different_addresses_are_two_participants(self):
        room = Room(compile_room(0, advertiserEmails=["a@x", "A@x"], observerEmails=[], agencyEmails=[]))
        self.assertEqual(room.ids[-3:], ["permission_advertiser_a@x", "permission_advertiser_A@x",
                                         "permission_publisher_p@x"])

    def test_empty_attestation_is_kept(self):
        room = Room(compile_room(0, pythonEnclaveSpecification=dict(PYTHON, attestationProtoBase64="AA==")))
        self.assertEqual(wire.field(room.by_id["attestation_specification-python"], 3), b"")


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class GeneratedScripts(unittest.TestCase):
    def test_scripts_compile(self):
        for version in (0, 1):
            room = Room(compile_room(version, DEBUG + ALL_FEATURES))
            scripts = [i for i in room.ids if i.endswith(("_script.py", "_script")) and not i.startswith("__")]
            self.assertEqual(len(scripts), 17)
            for node in scripts:
                with self.subTest(version=version, node=node):
                    check_python_source(self, room.file(node).decode(), node)


if __name__ == "__main__":
    unittest.main()
