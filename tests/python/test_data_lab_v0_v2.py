"""Data labs of compute versions v0 to v2 compiled through the module: the element and
permission lists by provided dataset, the statistics nodes and files, the datasets'
validation rules, what the versions differ in and the compile failures."""

import base64
import json
import os
import subprocess
import unittest

import _tessel_py as m
from data_lab_rooms import (ATTESTATION_MESSAGE, DRIVER, DRIVER_ID, PREFIX, PYTHON, PYTHON_ID, STATISTICS, branch,
                            compile_elements, flag, permissions_of, wire)
from data_lab_rooms import DEMOGRAPHICS, EMBEDDINGS, SEGMENTS
from data_lab_rooms import lab_by_plain_name as lab, plain_dataset_permissions as expected_permissions
from example_runner import run_example
from static_checks import check_python_source

def expected_ids(datasets):
    ids = [DRIVER_ID, PYTHON_ID]
    for index, name in enumerate(datasets):
        ids.append(name)
        if index == 0:
            ids += ["__validation_script", "__validation_check"]
        ids += [name + suffix for suffix in ("_validation_config", "_validation", "_validation_report",
                                             "_validation_check")]
    return ids + [STATISTICS + "_script", "data_lab_config", STATISTICS, "authentication_method",
                  "permission_publisher_pub@example.com"]


def validation_rules(elements, dataset):
    return json.loads(wire.static_file(elements[dataset + "_validation_config"]))["config"]


def column(name, format_type="STRING", allow_null=False):
    return {"name": name, "formatType": format_type, "allowNull": allow_null}


def keys(*tuples):
    return {"uniqueness": {"uniqueKeys": [{"columns": list(t)} for t in tuples]}}


class ElementListsTest(unittest.TestCase):
    def test_elements_and_permissions_by_provided_dataset(self):
        every = [SEGMENTS, DEMOGRAPHICS, EMBEDDINGS]
        cases = [
            # version, optional flags, required flags, datasets after the users, elements, permissions
            ("v0", [], [], [SEGMENTS], 19, 17),
            ("v0", every, [], every, 29, 29),
            ("v1", [], [], [SEGMENTS], 19, 17),
            ("v1", [], every[::-1], every, 29, 29),
            ("v2", [], [], [], 14, 11),
            ("v2", [], [SEGMENTS], [SEGMENTS], 19, 17),
            ("v2", [EMBEDDINGS, SEGMENTS], [DEMOGRAPHICS], every, 29, 29),
            ("v2", [EMBEDDINGS], [DEMOGRAPHICS], [DEMOGRAPHICS, EMBEDDINGS], 24, 23),
        ]
        for version, optional, required, datasets, element_count, permission_count in cases:
            with self.subTest(version=version, optional=optional, required=required):
                elements = compile_elements(lab(version, optional, required))
                datasets = ["dataset_users"] + datasets
                self.assertEqual(list(elements), expected_ids(datasets))
                self.assertEqual(len(elements), element_count)
                permissions = permissions_of(elements["permission_publisher_pub@example.com"])
                self.assertEqual(permissions, expected_permissions(datasets))
                self.assertEqual(len(permissions), permission_count)

    def test_a_flag_counts_only_with_the_dataset_value(self):
        for details in ({"type": "SUPPORTED"}, {"type": "PROPERTY", "value": "DATASET"}, {"type": "OTHER"}):
            with self.subTest(details=details):
                for version, flags, count in (("v0", ["DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"], 19),
                                              ("v2", ["SEGMENTS_DATA"], 14)):
                    document = json.loads(lab(version))
                    document["v0"]["provides"]["optional"] = [flag(name, details) for name in flags]
                    self.assertEqual(len(compile_elements(json.dumps(document))), count)

    def test_features_change_nothing(self):
        features = ["OPTIONAL_SEGMENTS_DATASET", "FORCE_SPARK_VALIDATION", "COMPUTE_STATISTICS", "unknown"]
        for version in ("v0", "v1", "v2"):
            with self.subTest(version=version):
                self.assertEqual(m.compile_data_lab_serialized(lab(version, [SEGMENTS], features=features)),
                                 m.compile_data_lab_serialized(lab(version, [SEGMENTS])))

    def test_versions_differ_only_in_users_rules_and_script(self):
        every = [SEGMENTS, DEMOGRAPHICS, EMBEDDINGS]
        v0, v1, v2 = (compile_elements(lab(version, every)) for version in ("v0", "v1", "v2"))
        self.assertEqual([i for i in v0 if v0[i] != v1[i]], ["dataset_users_validation_config", STATISTICS + "_script"])
        self.assertEqual([i for i in v1 if v1[i] != v2[i]], [STATISTICS + "_script"])


class RoomPartsTest(unittest.TestCase):
    def test_room_fields_authentication_and_attestations(self):
        document = lab("v2", publisherEmail='a "b"@x/y')
        room = wire.unframe(m.compile_data_lab_serialized(document))
        self.assertEqual([wire.field(room, n) for n in (1, 2, 3)], [b"lab-7", b"Publisher lab", b"Publisher lab"])
        self.assertEqual(list(wire.fields(wire.field(room, 4))), [(1, b"")])
        elements = wire.element_messages(m.compile_data_lab_serialized(document))
        self.assertEqual([wire.field(e, 1) for e in elements[:2]], [DRIVER_ID.encode(), PYTHON_ID.encode()])
        self.assertEqual(wire.field(elements[0], 3), ATTESTATION_MESSAGE)
        self.assertEqual(list(wire.fields(wire.field(elements[-2], 5))),
                         [(2, b"\n\x1c-----BEGIN CERTIFICATE-----\n")])
        publisher = elements[-1]
        self.assertEqual(wire.field(publisher, 1), 'permission_publisher_a "b"@x/y'.encode())
        self.assertEqual(wire.field(wire.field(publisher, 4), 1), 'a "b"@x/y'.encode())
        self.assertEqual(wire.field(wire.field(publisher, 4), 3), b"authentication_method")

    def test_the_single_byte_zero_is_a_specification_without_kind(self):
        elements = compile_elements(lab("v0", driverEnclaveSpecification=dict(DRIVER, attestationProtoBase64="AA==")))
        self.assertEqual(wire.field(elements[DRIVER_ID], 3), b"")

    def test_statistics_nodes(self):
        elements = compile_elements(lab("v2", [EMBEDDINGS]))
        for name in (STATISTICS + "_script", "data_lab_config"):
            node = branch(elements[name])
            self.assertEqual([wire.field(node, n) for n in (2, 3, 5)], [None, None, DRIVER_ID.encode()])
            self.assertEqual(wire.field(wire.field(node, 4), 1), 3)
        node = branch(elements[STATISTICS])
        self.assertEqual([d.decode() for d in wire.repeated(node, 2)],
                         ["data_lab_config", STATISTICS + "_script", "dataset_users_validation",
                          "dataset_embeddings_validation", "dataset_users_validation_check",
                          "dataset_embeddings_validation_check"])
        self.assertEqual([wire.field(node, 3), wire.field(node, 5)], [1, PYTHON_ID.encode()])
        self.assertEqual(wire.field(wire.field(node, 4), 1), 7)
        container = wire.field(wire.unframe(wire.field(node, 1)), 1)
        self.assertEqual([wire.repeated(container, 1), wire.field(container, 3), wire.field(container, 4),
                          wire.field(container, 5), [n for n, _ in wire.fields(container)][-1]],
                         [[b"python3", b"/input/publisher_data_statistics.py"], b"/output", 1, 1, 5])
        mounts = [(wire.field(p, 1).decode(), wire.field(p, 2).decode()) for p in wire.repeated(container, 2)]
        self.assertEqual(mounts, [("publisher_data_statistics.py", STATISTICS + "_script"),
                                  ("datalab_config.json", "data_lab_config"),
                                  ("dataset_users", "dataset_users_validation"),
                                  ("dataset_embeddings", "dataset_embeddings_validation")])

    def test_statistics_configuration_files(self):
        users = '{"dataset_users":{"path":"/input/dataset_users"}'
        segments = ',"dataset_segments":{"path":"/input/dataset_segments"}'
        demographics = ',"dataset_demographics":{"path":"/input/dataset_demographics"}'
        embeddings = ',"dataset_embeddings":{"path":"/input/dataset_embeddings"}'
        cases = [("v0", [], users + segments), ("v1", [EMBEDDINGS], users + segments + embeddings),
                 ("v2", [], users), ("v2", [EMBEDDINGS, DEMOGRAPHICS], users + demographics + embeddings),
                 ("v2", [EMBEDDINGS, SEGMENTS, DEMOGRAPHICS], users + segments + demographics + embeddings)]
        for version, optional, expected in cases:
            with self.subTest(version=version, optional=optional):
                elements = compile_elements(lab(version, optional))
                self.assertEqual(wire.static_file(elements["data_lab_config"]), (expected + "}").encode())

    def test_statistics_scripts_are_python(self):
        for version in ("v0", "v1", "v2"):
            with self.subTest(version=version):
                script = wire.static_file(compile_elements(lab(version))[STATISTICS + "_script"]).decode()
                check_python_source(self, script, version)


class ProtocTest(unittest.TestCase):
    """The statistics node and the publisher's permission element as protoc reads them."""

    PROTO = os.path.join(os.path.dirname(__file__), "..", "..", "proto")

    def decode(self, message_type, data):
        result = subprocess.run(["protoc", f"--proto_path={self.PROTO}", f"--decode={message_type}",
                                 "data_room.proto", "worker_configurations.proto"],
                                input=data, capture_output=True, check=True)
        return result.stdout.decode()

    def test_users_only_room(self):
        elements = compile_elements(lab("v2"))
        container = wire.unframe(wire.field(branch(elements[STATISTICS]), 1))
        self.assertEqual(self.decode("worker_configurations.ContainerWorkerConfiguration", container), """\
container {
  command: "python3"
  command: "/input/publisher_data_statistics.py"
  mounts {
    path: "publisher_data_statistics.py"
    dependency: "publisher_data_statistics_script"
  }
  mounts {
    path: "datalab_config.json"
    dependency: "data_lab_config"
  }
  mounts {
    path: "dataset_users"
    dependency: "dataset_users_validation"
  }
  output_path: "/output"
  include_logs_on_error: true
  include_logs_on_success: true
}
""")
        permission = self.decode("data_room.ConfigurationElement", elements["permission_publisher_pub@example.com"])
        granted = [("leaf_crud_permission", "leaf_node_id", "dataset_users"),
                   ("execute_compute_permission", "compute_node_id", "dataset_users")]
        for node in ("dataset_users_validation_check", "dataset_users_validation_report", STATISTICS):
            granted += [("execute_compute_permission", "compute_node_id", node),
                        ("retrieve_compute_result_permission", "compute_node_id", node)]
        granted += [("update_data_room_status_permission", None, None), ("retrieve_data_room_permission", None, None),
                    ("retrieve_audit_log_permission", None, None)]
        permissions = "".join(f"  permissions {{\n    {kind} {{\n" + (f'      {key}: "{node}"\n' if key else "") +
                              "    }\n  }\n" for kind, key, node in granted)
        self.assertEqual(permission, 'id: "permission_publisher_pub@example.com"\nuser_permission {\n'
                                     '  email: "pub@example.com"\n' + permissions +
                                     '  authentication_method_id: "authentication_method"\n}\n')


class DatasetRulesTest(unittest.TestCase):
    def test_users_rules(self):
        cases = [("v0", {}, "EMAIL", keys([0], [1])), ("v1", {}, "EMAIL", keys([0, 1])),
                 ("v2", {"matchingIdHashingAlgorithm": "SHA256_HEX"}, "HASH_SHA256_HEX", keys([0, 1])),
                 ("v0", {"matchingIdFormat": "PHONE_NUMBER_E164"}, "PHONE_NUMBER_E164", keys([0], [1]))]
        for version, changes, matching_format, table in cases:
            with self.subTest(version=version, changes=changes):
                rules = validation_rules(compile_elements(lab(version, **changes)), "dataset_users")
                self.assertEqual(rules, {"columns": [column("user_id"), column("matching_id", matching_format)],
                                         "table": table})

    def test_other_datasets_rules(self):
        elements = compile_elements(lab("v1", [SEGMENTS, DEMOGRAPHICS, EMBEDDINGS], numEmbeddings=2))
        self.assertEqual(validation_rules(elements, SEGMENTS),
                         {"columns": [column("user_id"), column("segment")], "table": keys([0, 1])})
        self.assertEqual(validation_rules(elements, DEMOGRAPHICS),
                         {"columns": [column("user_id"), column("age", allow_null=True),
                                      column("gender", allow_null=True)], "table": keys([0])})
        self.assertEqual(validation_rules(elements, EMBEDDINGS),
                         {"columns": [column("user_id"), column("scope", allow_null=True),
                                      column("e0", "FLOAT", True), column("e1", "FLOAT", True)],
                          "table": keys([0, 1])})
        no_embeddings = compile_elements(lab("v2", [EMBEDDINGS], numEmbeddings=0))
        self.assertEqual(validation_rules(no_embeddings, EMBEDDINGS)["columns"],
                         [column("user_id"), column("scope", allow_null=True)])
        columns = validation_rules(compile_elements(lab("v0", [EMBEDDINGS], numEmbeddings=200)), EMBEDDINGS)["columns"]
        self.assertEqual((len(columns), columns[-1]), (202, column("e199", "FLOAT", True)))


class FailuresTest(unittest.TestCase):
    def message(self, document):
        with self.assertRaises(OSError) as caught:
            m.compile_data_lab_serialized(document)
        return caught.exception.args[0]

    def test_enclave_specification_faults(self):
        base64_fault = PREFIX + "Failed to decode attestation specification: "
        cases = {
            "driver not Base64": ({"driverEnclaveSpecification": dict(DRIVER, attestationProtoBase64="!AAA")},
                                  base64_fault + "Invalid byte 33, offset 0."),
            "python remainder": ({"pythonEnclaveSpecification": dict(PYTHON, attestationProtoBase64="QUJDR")},
                                 base64_fault + "Encoded text cannot have a 6-bit remainder."),
            "both broken, driver first": ({"driverEnclaveSpecification": dict(DRIVER, attestationProtoBase64="QUJDR"),
                                           "pythonEnclaveSpecification": dict(PYTHON, attestationProtoBase64="!")},
                                          base64_fault + "Encoded text cannot have a 6-bit remainder."),
        }
        for case, (changes, expected) in cases.items():
            with self.subTest(case=case):
                self.assertEqual(self.message(lab("v1", **changes)), expected)
        for value in ("", base64.b64encode(b"\x05\x12").decode()):
            with self.subTest(attestation=value):
                message = self.message(lab("v2", pythonEnclaveSpecification=dict(PYTHON, attestationProtoBase64=value)))
                self.assertTrue(message.startswith(PREFIX + "failed to decode Protobuf message: "), message)


class ExampleTest(unittest.TestCase):
    def test_the_readme_data_lab_example_runs(self):
        lines = run_example(self, "data_lab_v2.py").splitlines()
        self.assertRegex(lines[2], r"^DataRoom: \d+ bytes, 24 elements$")
        self.assertEqual(lines[-1], "Publisher permissions: 23")


if __name__ == "__main__":
    unittest.main()
