"""Lookalike media rooms v0 and v1 through the module: the element list, nodes, mounts and
enclaves, the permissions of each role and what v1 changes, the package archive node, the
generated scripts, the role checks and their texts, and a room published through the request
compiler and verified through the response decompiler."""

import gzip
import io
import json
import tarfile
import unittest

import _tessel_py as m
from room_elements import unframed
from static_checks import check_python_source
from media_requests import failure as call_failure, field, framed
from media_insights_rooms import (ATTESTATION_BYTES, AUDIT, DEVELOPMENT, EXEC, LEAF, RESULT,
                                  VALIDATION_NODES, Room, wire)
from lookalike_rooms import ANALYSES, COMPILE, INGESTIONS, expected_ids, grant_rows, room

VIEWS = ["modelled_audience_insights_view", "view_activated_audiences", "view_published_activated_audiences"]
DEFAULT_RESOURCES = ["score_users", "create_activated_audiences", "get_lookalike_audience",
                     "modelled_audience_insights_view", "view_activated_audiences",
                     "view_published_activated_audiences", "compute_audience_sizes"]
PACKAGE_BUILD = {0: "0.1.0", 1: "0.2.0"}


def dcr(version, **changes):
    return json.dumps({f"v{version}": room(**changes)})


def compile_room(version, **changes):
    return m.compile_lookalike_media_data_room_serialized(dcr(version, **changes))


def failure(version, **changes):
    return call_failure(lambda: compile_room(version, **changes))


def role_permissions(version, letter, audit=False, development=False):
    rows = grant_rows(version) + ([((AUDIT, None), "apog")] if audit else [])
    rows += [((DEVELOPMENT, None), "p")] if development else []
    return [permission for permission, roles in rows if letter in roles]


def container_settings(room_, node):
    """(logs on error, logs on success, memory size, chunk cache ratio) of a container."""
    container = room_.container(node)
    return tuple(wire.field(container, n) for n in (4, 5, 6, 7))


class RoomShape(unittest.TestCase):
    def test_elements_in_order_then_one_user_permission_per_address(self):
        for version in (0, 1):
            with self.subTest(version=version):
                ids = Room(compile_room(version, publisherEmails=["p@x", "P@x"])).ids
                self.assertEqual(len(expected_ids()), 48)
                self.assertEqual(ids, expected_ids() + ["permission_advertiser_a@x", "permission_publisher_p@x",
                                                        "permission_publisher_P@x", "permission_observer_o@x",
                                                        "permission_agency_g@x"])

    def test_header_enclaves_and_authentication(self):
        encoded = compile_room(0)
        self.assertEqual(encoded, compile_room(0))
        built = Room(encoded)
        self.assertEqual((built.id, built.name, built.description), ("room-id", "Room", "Room"))
        self.assertEqual(built.governance, bytes([0x12, 0]))
        self.assertEqual(wire.field(built.by_id["attestation_specification-python"], 3), ATTESTATION_BYTES[1:])
        self.assertEqual(wire.field(wire.field(wire.field(built.by_id["authentication_method"], 5), 2), 1), b"pem")
        containers = INGESTIONS + ANALYSES
        for node_id in built.ids:
            node = wire.field(built.by_id[node_id], 2)
            branch = node and wire.field(node, 3)
            if branch is None or node_id in VALIDATION_NODES:
                continue
            enclave, protocol = ("python", 7) if node_id in containers else ("driver", 3)
            with self.subTest(node=node_id):
                self.assertEqual(wire.field(branch, 5).decode(), "attestation_specification-" + enclave)
                self.assertEqual(wire.field(wire.field(branch, 4), 1), protocol)
                self.assertEqual(wire.field(branch, 3), 1 if node_id in containers else None)  # zip, raw
        empty = Room(m.compile_lookalike_media_data_room_serialized(json.dumps({"v0": room(
            driverEnclaveSpecification={"id": "", "attestationProtoBase64": "AA==", "workerProtocol": 1})})))
        self.assertEqual(empty.ids[0], "attestation_specification-")

    def test_mounts_dependencies_and_resources(self):
        for version in (0, 1):
            package = (f"lumq_media_dcr-{PACKAGE_BUILD[version]}.tar.gz", "lumq_media_dcr")
            built = Room(compile_room(version))
            with self.subTest(version=version):
                self.assertEqual(built.mounts("ingest_matching_info"), [
                    ("ingest.py", "ingest_matching_info_script"), ("audiences", "audiences_validation"),
                    ("matching", "matching"), package])
                self.assertEqual(built.dependencies("ingest_matching_info"), [
                    "ingest_matching_info_script", "audiences_validation", "matching", "lumq_media_dcr",
                    "audiences_validation_check", "matching"])
                self.assertEqual(built.mounts("ingest_embeddings"), [
                    ("ingest.py", "ingest_embeddings_script"), ("embeddings", "embeddings"), package])
                self.assertEqual(built.mounts("score_users")[1:], [
                    (name, name) for name in ("ingest_demographics", "ingest_segments", "ingest_embeddings",
                                              "compute_relevant_users", "ingest_matching_info", "overlap_basic")
                ] + [package])
                self.assertEqual(built.mounts("get_lookalike_audience"), [
                    ("run.py", "get_lookalike_audience_script.py"), ("activated_audiences.json", "activated_audiences.json"),
                    ("requested_audience.json", "requested_audience.json"),
                    ("create_activated_audiences", "create_activated_audiences"), package])
                self.assertEqual(built.command("view_published_activated_audiences"), ["python3", "/input/view.py"])
                self.assertEqual(built.command("ingest_segments"), ["python3", "/input/ingest.py"])
                for view in VIEWS:
                    self.assertNotIn(package, built.mounts(view))
                for node in INGESTIONS + ANALYSES:
                    logs_on_error, logs_on_success, memory, ratio = container_settings(built, node)
                    self.assertEqual((logs_on_error, logs_on_success), (None, None), node)
                    if node in DEFAULT_RESOURCES:
                        self.assertEqual((memory, ratio), (None, None), node)
                    else:
                        self.assertEqual(memory, 2147483648, node)
                        self.assertIsNotNone(ratio, node)
                    self.assertEqual(built.dependencies(node)[:len(built.mounts(node))],
                                     [source for _, source in built.mounts(node)])
                self.assertEqual(built.file("media_data_room_config.json"), b"{}")
                for node in built.ids:
                    self.assertNotIn("media_data_room_config.json", built.dependencies(node) if node in
                                     INGESTIONS + ANALYSES else [])

    def test_the_audiences_validation_follows_the_matching_id_format(self):
        for changes, matching_format in (({}, "EMAIL"), ({"hashMatchingIdWith": "SHA256_HEX"}, "HASH_SHA256_HEX")):
            with self.subTest(changes=changes):
                config = json.loads(Room(compile_room(0, **changes)).file("audiences_validation_config"))
                columns = config["config"]["columns"]
                self.assertEqual([(c["name"], c["formatType"], c["allowNull"]) for c in columns],
                                 [("matching_id", matching_format, False), ("audience_type", "STRING", False)])
                self.assertEqual(config["config"]["table"], {"uniqueness": {"uniqueKeys": [{"columns": [0, 1]}]}})

    def test_the_carried_flags_change_nothing(self):
        for version in (0, 1):
            plain = compile_room(version)
            for flag in ("enableDownloadByPublisher", "enableDownloadByAdvertiser", "enableDownloadByAgency",
                         "enableOverlapInsights"):
                with self.subTest(version=version, flag=flag):
                    self.assertEqual(compile_room(version, **{flag: True}), plain)


class Permissions(unittest.TestCase):
    def test_each_roles_list_by_version_and_optional_rows(self):
        for version in (0, 1):
            for audit, development in ((False, False), (True, False), (False, True), (True, True)):
                built = Room(compile_room(version, enableAuditLogRetrieval=audit, enableDevComputations=development))
                for letter, element in (("a", "permission_advertiser_a@x"), ("p", "permission_publisher_p@x"),
                                        ("o", "permission_observer_o@x"), ("g", "permission_agency_g@x")):
                    with self.subTest(version=version, audit=audit, development=development, role=letter):
                        self.assertEqual(built.grants(element)[1:],
                                         role_permissions(version, letter, audit, development))

    def test_what_v1_changes(self):
        v0, v1 = Room(compile_room(0)), Room(compile_room(1))
        observer = v1.grants("permission_observer_o@x")[1:]
        self.assertEqual(len(observer), 5)
        self.assertIn((EXEC, "compute_audience_sizes"), observer)
        self.assertNotIn((RESULT, "compute_audience_sizes"), observer)
        self.assertIn((LEAF, "activated_audiences.json"), v1.grants("permission_agency_g@x"))
        self.assertNotIn((LEAF, "activated_audiences.json"), v0.grants("permission_agency_g@x"))
        self.assertEqual(v0.grants("permission_advertiser_a@x"), v1.grants("permission_advertiser_a@x"))
        self.assertEqual(v0.ids, v1.ids)
        same_scripts = {"modelled_audience_insights_view_script.py", "view_activated_audiences_script.py",
                        "view_published_activated_audiences_script.py"}
        for node in v0.ids:
            if node.endswith(("_script", "_script.py")) and node not in VALIDATION_NODES:
                with self.subTest(node=node):
                    old, new = v0.file(node), v1.file(node)
                    if node in same_scripts:
                        self.assertEqual(old, new)
                    else:
                        self.assertIn(b'PACKAGE = "lumq_media_dcr-0.1.0"', old)
                        self.assertEqual(new.replace(b"0.2.0", b"0.1.0") == old,
                                         node not in {"overlap_basic_script.py",
                                                      "consentless_overlap_insights_script.py",
                                                      "modelled_audience_insights_script.py"})


class Participants(unittest.TestCase):
    def test_role_checks_in_order(self):
        cases = [
            ({"mainAdvertiserEmail": "x@x", "mainPublisherEmail": "y@x"},
             'User x@x is set as the main advertiser, however is not listed in the advertiser list ["a@x"]'),
            ({"advertiserEmails": []},
             "User a@x is set as the main advertiser, however is not listed in the advertiser list []"),
            ({"publisherEmails": ['q"\\@x', "q@x"]},
             'User p@x is set as the main publisher, however is not listed in the publisher list ["q\\"\\\\@x", "q@x"]'),
            ({"agencyEmails": ["p@x"]}, "User p@x cannot have multiple roles"),
            ({"observerEmails": ["a@x"], "agencyEmails": ["o@x"]}, "User a@x cannot have multiple roles"),
            ({"agencyEmails": ["a@x"], "advertiserEmails": ["a@x"],
              "pythonEnclaveSpecification": {"id": "p", "attestationProtoBase64": "A", "workerProtocol": 1}},
             "Failed to decode attestation specification: Encoded text cannot have a 6-bit remainder."),
            ({"driverEnclaveSpecification": {"id": "d", "attestationProtoBase64": "!A==", "workerProtocol": 1}},
             "Failed to decode attestation specification: Invalid byte 33, offset 0."),
        ]
        for version in (0, 1):
            for changes, expected in cases:
                with self.subTest(version=version, expected=expected):
                    self.assertEqual(failure(version, **changes), COMPILE + expected)

    def test_empty_observers_and_agencies(self):
        built = Room(compile_room(0, observerEmails=[], agencyEmails=[]))
        self.assertEqual(built.ids[-3:], ["authentication_method", "permission_advertiser_a@x",
                                          "permission_publisher_p@x"])


class PackageArchive(unittest.TestCase):
    def test_each_version_carries_its_build_as_a_source_distribution(self):
        for version, build in PACKAGE_BUILD.items():
            data = Room(compile_room(version)).file("lumq_media_dcr")
            with self.subTest(version=version):
                self.assertEqual(gzip.decompress(data)[:len(f"lumq_media_dcr-{build}/")],
                                 f"lumq_media_dcr-{build}/".encode())
                self.assertIn(f"lumq_media_dcr-{build}.tar".encode(), data[:40])
                with tarfile.open(fileobj=io.BytesIO(data)) as archive:
                    members = archive.getmembers()
                    names = [member.name for member in members]
                    self.assertEqual(names[0], f"lumq_media_dcr-{build}/README.md")
                    self.assertEqual(names[-2:], [f"lumq_media_dcr-{build}/pyproject.toml",
                                                  f"lumq_media_dcr-{build}/PKG-INFO"])
                    self.assertEqual(len(names), 15)
                    self.assertTrue(all(member.isfile() and member.mode == 0o644 for member in members))
                    metadata = archive.extractfile(names[-1]).read().decode()
                    self.assertIn(f"\nVersion: {build}\n", metadata)


class GeneratedScripts(unittest.TestCase):
    def test_every_script_compiles(self):
        for version in (0, 1):
            built = Room(compile_room(version))
            for node in built.ids:
                if node.endswith(("_script", "_script.py")) and node not in VALIDATION_NODES:
                    with self.subTest(version=version, node=node):
                        check_python_source(self, built.file(node).decode(), node)

    def test_the_v1_changes_of_the_three_scripts(self):
        v0, v1 = Room(compile_room(0)), Room(compile_room(1))
        overlap0, overlap1 = (room_.file("overlap_basic_script.py").decode() for room_ in (v0, v1))
        self.assertIn("round_counts_to=100,", overlap0)
        self.assertNotIn("round_counts_to", overlap1)
        self.assertIn("import os\n", overlap0)
        self.assertNotIn("import os", overlap1)
        for node in ("consentless_overlap_insights_script.py", "modelled_audience_insights_script.py"):
            old, new = v0.file(node).decode(), v1.file(node).decode()
            self.assertNotIn("MIN_OVERLAP_SIZE_IN_STATISTICS", old)
            self.assertIn("MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE = 100\nMIN_OVERLAP_SIZE_IN_STATISTICS = 150\n", new)
            self.assertIn("min_postmatch_postround_segment_size=MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE,\n"
                          "            min_overlap_size_in_statistics=MIN_OVERLAP_SIZE_IN_STATISTICS,\n", new)
        modelled = v1.file("modelled_audience_insights_script.py").decode()
        self.assertIn('"activated_audience_users.json"),\n', modelled)


class PublishedRooms(unittest.TestCase):
    def test_a_published_room_is_verified_on_retrieval(self):
        for version in (0, 1):
            with self.subTest(version=version):
                text = dcr(version)
                built = unframed(compile_room(version))
                written = json.dumps(json.loads(text), separators=(",", ":"))
                request = m.compile_lookalike_media_request_serialized('{"publishDataRoom":[' + text + ",false,false]}",
                                                                       b"\x00")
                self.assertIn(field(1, built), request)
                self.assertIn(written.encode(), request)
                retrieve = '{"retrieveDataRoom":{"dataRoomIdHex":""}}'
                answer = m.decompile_lookalike_media_response_serialized(
                    retrieve, framed(field(3, field(1, built) + field(3, text.encode()))))
                self.assertEqual(answer, '{"retrieveDataRoom":{"dataRoom":' + written + "}}")
                other = dcr(1 - version)
                mismatch = call_failure(m.decompile_lookalike_media_response_serialized, retrieve,
                                        framed(field(3, field(1, built) + field(3, other.encode()))))
                self.assertTrue(mismatch.startswith("Failed to decompile LMDCR response: "), mismatch)


if __name__ == "__main__":
    unittest.main()
