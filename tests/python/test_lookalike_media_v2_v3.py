"""Lookalike media room v2 and compute v0 of the wrapper form through the module: the element
list and what v2 changes from v1, the permissions of each role, what compute v0 takes from the
DCR's features instead of the room's switches, the generated scripts, and the failures. Both
carry build 0.3.0 of the package."""

import json
import unittest

import _tessel_py as m
from static_checks import check_python_source
from lookalike_rooms import COMPILE, expected_ids, grant_rows, room
from media_requests import failure as call_failure
from media_insights_rooms import AUDIT, DEVELOPMENT, EXEC, RESULT, VALIDATION_NODES, Room, wire

INGESTIONS = ["ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching"]
LIMITED = ["audiences", "matching", "segments", "demographics", "embeddings", "activated_audiences.json"]
RATE = "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"


def compute_v0(**changes):
    """The compute v0 document matching room(), in the writer's key order."""
    whole = room()
    value = {key: whole[key] for key in ("id", "name", "mainPublisherEmail", "mainAdvertiserEmail", "publisherEmails",
                                         "advertiserEmails", "observerEmails", "agencyEmails", "matchingIdFormat",
                                         "hashMatchingIdWith", "authenticationRootCertificatePem",
                                         "driverEnclaveSpecification", "pythonEnclaveSpecification")}
    value.update(rateLimitPublishDataWindowSeconds=604800, rateLimitPublishDataNumPerWindow=10)
    value.update(changes)
    return value


def compute_dcr(features=(), **changes):
    return json.dumps({"v3": {"features": list(features), "consumes": {"optional": [], "required": []},
                              "compute": {"v0": compute_v0(**changes)}}})


def compile_v2(**changes):
    return m.compile_lookalike_media_data_room_serialized(json.dumps({"v2": room(**changes)}))


def compile_compute(features=(), **changes):
    return m.compile_lookalike_media_data_room_serialized(compute_dcr(features, **changes))


def failure(compile_, *args, **changes):
    return call_failure(lambda: compile_(*args, **changes))


def role_permissions(letter, audit=False, development=False):
    """v2 grants v1's rows, then the audiences report to advertisers and agencies."""
    rows = grant_rows(1) + [((EXEC, "ingest_audiences_report"), "ag"), ((RESULT, "ingest_audiences_report"), "ag")]
    rows += [((AUDIT, None), "apog")] if audit else []
    rows += [((DEVELOPMENT, None), "p")] if development else []
    return [permission for permission, roles in rows if letter in roles]


ROLE_ELEMENTS = (("a", "permission_advertiser_a@x"), ("p", "permission_publisher_p@x"),
                 ("o", "permission_observer_o@x"), ("g", "permission_agency_g@x"))


class CompileOrder(unittest.TestCase):
    def test_a_bad_enclave_specification_fails_before_the_roles(self):
        bad_enclave = {"id": "python", "attestationProtoBase64": "!!", "workerProtocol": 7}
        for name, compile_ in (("room v2", compile_v2), ("compute v0", compile_compute)):
            with self.subTest(name):
                self.assertTrue(failure(compile_, advertiserEmails=[], pythonEnclaveSpecification=bad_enclave)
                                .startswith(COMPILE + "Failed to decode attestation specification: "))

    def test_a_created_compute_v0_dcr_compiles(self):
        created = m.create_lookalike_media_data_room_serialized(json.dumps({"v3": {"v0": {
            **{key: value for key, value in compute_v0().items() if not key.startswith("rateLimit")},
            "enableAuditLogRetrieval": True, "enableDevComputations": False}}}))
        self.assertEqual(json.loads(created)["v3"]["compute"], {"v0": compute_v0()})
        self.assertEqual(call_failure(m.compile_lookalike_media_data_room_serialized, created), "ok")


class RoomShape(unittest.TestCase):
    def test_elements_in_order_then_the_user_permissions(self):
        self.assertEqual(Room(compile_v2()).ids, expected_ids(INGESTIONS, ["ingest_audiences_report"]) +
                         [element for _, element in ROLE_ELEMENTS])

    def test_audiences_and_matching_ids_ingested_apart(self):
        built = Room(compile_v2())
        package = ("lumq_media_dcr-0.3.0.tar.gz", "lumq_media_dcr")
        self.assertEqual(built.dependencies("ingest_audiences"), [
            "ingest_audiences_script", "audiences_validation", "lumq_media_dcr", "audiences_validation_check"])
        self.assertEqual(built.mounts("ingest_matching"), [
            ("ingest.py", "ingest_matching_script"), ("ingest_audiences", "ingest_audiences"),
            ("matching", "matching"), package])
        self.assertEqual(built.command("ingest_audiences_report"),
                         ["cp", "/input/upstream/report.json", "/output/report.json"])
        self.assertEqual(built.mounts("overlap_basic")[1:], [
            ("ingest_matching", "ingest_matching"), ("ingest_audiences", "ingest_audiences"),
            ("compute_relevant_users", "compute_relevant_users"), package])

    def test_the_audiences_validation_has_no_uniqueness_rule(self):
        config = json.loads(Room(compile_v2(hashMatchingIdWith="SHA256_HEX")).file("audiences_validation_config"))
        self.assertEqual([c["formatType"] for c in config["config"]["columns"]], ["HASH_SHA256_HEX", "STRING"])
        self.assertNotIn("uniqueness", config["config"].get("table") or {})

    def test_each_roles_list_with_the_optional_rows(self):
        for audit, development in ((False, False), (True, True)):
            built = Room(compile_v2(enableAuditLogRetrieval=audit, enableDevComputations=development))
            for letter, element in ROLE_ELEMENTS:
                with self.subTest(audit=audit, development=development, role=letter):
                    self.assertEqual(built.grants(element)[1:], role_permissions(letter, audit, development))


class ComputeV0(unittest.TestCase):
    def test_without_features_the_room_of_v2(self):
        self.assertEqual(compile_compute(), compile_v2())
        self.assertEqual(compile_compute(["ENABLE_AUDIT_LOG_RETRIEVAL", "ENABLE_DEV_COMPUTATIONS"]),
                         compile_v2(enableAuditLogRetrieval=True, enableDevComputations=True))

    def test_the_rate_limit_feature_limits_the_six_dataset_leaves(self):
        for features, changes, limit in (([RATE], {"rateLimitPublishDataWindowSeconds": 3600,
                                                   "rateLimitPublishDataNumPerWindow": 5}, (3600, 5)),
                                         ([RATE], {}, (604800, 10)),
                                         ([RATE.lower(), RATE + " "], {}, None)):
            built = Room(compile_compute(features, **changes))
            for node_id in built.ids:
                node = built.node(node_id)
                limiting = node and wire.field(node, 5)
                with self.subTest(features=features, node=node_id):
                    if limit and node_id in LIMITED:
                        window = wire.field(limiting, 1)
                        self.assertEqual((wire.field(window, 1), wire.field(window, 2)), limit)
                    else:
                        self.assertIsNone(limiting)


class GeneratedScripts(unittest.TestCase):
    def test_every_script_compiles_and_unpacks_build_0_3_0(self):
        built = Room(compile_v2())
        for node_id in built.ids:
            if not (node_id.endswith("_script") or node_id.endswith("_script.py")) or node_id in VALIDATION_NODES:
                continue
            with self.subTest(node=node_id):
                source = built.file(node_id).decode()
                check_python_source(self, source, node_id)
                if "tarfile" in source:
                    self.assertIn('PACKAGE = "lumq_media_dcr-0.3.0"', source)


if __name__ == "__main__":
    unittest.main()
