"""Data labs of compute versions v6 to v10 compiled through the module: the element and
permission lists by version and provided dataset, the validation flags and environments, the
statistics nodes, the package archive and script, what the versions differ in and the compile
failures."""

import base64
import io
import json
import tarfile
import unittest

import _tessel_py as m
from data_lab_rooms import (ATTESTATION_MESSAGE, CLOSING_PERMISSIONS, DRIVER, DRIVER_ID, EXECUTE, LEAF_CRUD, PREFIX,
                            PUBLISHER, PYTHON, PYTHON_ID, RESULT, STATISTICS, branch, compile_elements, container_of,
                            KINDS, environment_nodes, flag, mounts_of, permissions_of,
                            validation_args, wire)
from data_lab_rooms import lab_by_kind as lab
from static_checks import check_python_source

VERSIONS = ("v6", "v7", "v8", "v9", "v10")
ENVIRONMENT = "__validation_python_env"
# The requirement text of each version's validation environment.
REQUIREMENTS = {"v7": b"lumq_validation==0.1.1-rc2\n", "v8": b"lumq_validation==0.1.2\n", "v9": b"lumq_validation==0.1.3",
                "v10": b"lumq_validation==0.1.4"}


def node_name(version, kind):
    if version == "v6":
        return "dataset_" + kind
    return "matching" if kind == "users" else kind


def environment_report(version, name):
    """The validation environment report node of dataset `name`, if the version has one."""
    return {"v6": [], "v7": [name + "_validation_env_report"]}.get(version, [ENVIRONMENT + "_env_report"])


def expected_ids(version, kinds):
    ids = ["lumq_media_dcr", DRIVER_ID, PYTHON_ID]
    for index, kind in enumerate(kinds):
        name = node_name(version, kind)
        ids.append(name)
        if version == "v7":
            ids += environment_nodes(name + "_validation")
        elif version != "v6" and index == 0:
            ids += environment_nodes(ENVIRONMENT)
        if index == 0:
            ids += ["__validation_script", "__validation_check"]
        if version != "v6":
            ids.append(name + "_validation_args")
        ids += [name + suffix for suffix in ("_validation_config", "_validation", "_validation_log",
                                             "_validation_report", "_validation_check")]
    return ids + [STATISTICS + "_script", "data_lab_config", STATISTICS, "authentication_method", PUBLISHER]


def expected_permissions(version, kinds):
    permissions = []
    for kind in kinds:
        name = node_name(version, kind)
        permissions += [(LEAF_CRUD, name), (EXECUTE, name)]
        for node in environment_report(version, name) + [name + suffix for suffix in (
                "_validation_check", "_validation_report", "_validation_log")]:
            permissions += [(EXECUTE, node), (RESULT, node)]
    return permissions + CLOSING_PERMISSIONS


class ElementListsTest(unittest.TestCase):
    def test_elements_and_permissions_by_version_and_provided_dataset(self):
        every = ["segments", "demographics", "embeddings"]
        cases = [
            # version, optional flags, required flags, datasets after the users, elements, permissions
            ("v6", [], [], [], 16, 13),
            ("v6", every, [], every, 34, 37),
            ("v6", ["segments"], ["demographics"], ["segments", "demographics"], 28, 29),
            ("v7", [], [], [], 22, 15),
            ("v7", [], every[::-1], every, 58, 45),
            ("v8", [], [], [], 22, 15),
            ("v8", ["embeddings"], [], ["embeddings"], 29, 25),
            ("v9", every, [], every, 43, 45),
            ("v10", [], [], [], 22, 15),
            ("v10", ["embeddings", "segments"], ["demographics"], every, 43, 45),
        ]
        for version, optional, required, kinds, element_count, permission_count in cases:
            with self.subTest(version=version, optional=optional, required=required):
                elements = compile_elements(lab(version, optional, required))
                kinds = ["users"] + kinds
                self.assertEqual(list(elements), expected_ids(version, kinds))
                self.assertEqual(len(elements), element_count)
                permissions = permissions_of(elements[PUBLISHER])
                self.assertEqual(permissions, expected_permissions(version, kinds))
                self.assertEqual(len(permissions), permission_count)

    def test_a_flag_counts_only_with_the_dataset_value(self):
        for version in VERSIONS:
            for details in ({"type": "SUPPORTED"}, {"type": "PROPERTY", "value": "DATASET"}):
                with self.subTest(version=version, details=details):
                    document = json.loads(lab(version))
                    document["v0"]["provides"]["required"] = [flag("SEGMENTS_DATA", details)]
                    self.assertNotIn(node_name(version, "segments"), compile_elements(json.dumps(document)))

    def test_room_fields_authentication_and_attestations(self):
        for version in ("v6", "v10"):
            with self.subTest(version=version):
                document = lab(version)
                room = wire.unframe(m.compile_data_lab_serialized(document))
                self.assertEqual([wire.field(room, n) for n in (1, 2, 3)],
                                 [b"lab-7", b"Publisher lab", b"Publisher lab"])
                elements = wire.element_messages(m.compile_data_lab_serialized(document))
                self.assertEqual([wire.field(e, 1) for e in elements[1:3]], [DRIVER_ID.encode(), PYTHON_ID.encode()])
                self.assertEqual(wire.field(elements[1], 3), ATTESTATION_MESSAGE)
                self.assertEqual(list(wire.fields(wire.field(elements[-2], 5))),
                                 [(2, b"\n\x1c-----BEGIN CERTIFICATE-----\n")])
                self.assertEqual(wire.field(wire.field(elements[-1], 4), 3), b"authentication_method")


class ValidationTest(unittest.TestCase):
    def test_validation_arguments_follow_the_two_features(self):
        every = ["segments", "demographics", "embeddings"]
        cases = [([], False, False), (["DROP_INVALID_ROWS"], False, True), (["FORCE_SPARK_VALIDATION"], True, False),
                 (["DROP_INVALID_ROWS", "FORCE_SPARK_VALIDATION"], True, True),
                 (["drop_invalid_rows", "FORCE_SPARK_VALIDATION ", "MDCR_DATA_NODE_NAMES"], False, False)]
        for version in VERSIONS[1:]:
            for features, force_spark, drop in cases:
                with self.subTest(version=version, features=features):
                    elements = compile_elements(lab(version, every, features=features))
                    for kind in KINDS:
                        self.assertEqual(validation_args(elements, node_name(version, kind)),
                                         {"should_write_parquet": True, "force_spark_validation": force_spark,
                                          "should_drop_invalid_rows": drop and kind != "embeddings"})

    def test_v6_forces_spark_and_ignores_dropping(self):
        for features, forced in ((["FORCE_SPARK_VALIDATION", "DROP_INVALID_ROWS"], True), (["DROP_INVALID_ROWS"], False),
                                 (["force_spark_validation"], False)):
            with self.subTest(features=features):
                elements = compile_elements(lab("v6", ["embeddings"], features=features))
                for name in ("dataset_users", "dataset_embeddings"):
                    command = [w.decode() for w in wire.repeated(container_of(elements[name + "_validation"]), 1)]
                    self.assertEqual(command[-1] == "--force-spark", forced)
                    self.assertIn("/output/dataset.parquet", command)
        self.assertEqual(m.compile_data_lab_serialized(lab("v6", features=["DROP_INVALID_ROWS", "OTHER"])),
                         m.compile_data_lab_serialized(lab("v6")))

    def test_environment_requirements_by_version(self):
        for version, requirements in REQUIREMENTS.items():
            with self.subTest(version=version):
                elements = compile_elements(lab(version, ["segments"]))
                environment = "matching_validation" if version == "v7" else ENVIRONMENT
                self.assertEqual(wire.static_file(elements[environment + "_env_requirements"]), requirements)

    def test_dataset_rules(self):
        for version in ("v6", "v9"):
            with self.subTest(version=version):
                elements = compile_elements(lab(version, ["segments", "demographics", "embeddings"], numEmbeddings=12,
                                                matchingIdHashingAlgorithm="SHA256_HEX"))

                def rules(kind):
                    return json.loads(wire.static_file(elements[node_name(version, kind) + "_validation_config"]))

                users = rules("users")
                self.assertEqual(users["version"], "v0")
                self.assertEqual([c["formatType"] for c in users["config"]["columns"]], ["STRING", "HASH_SHA256_HEX"])
                self.assertEqual(users["config"]["table"], {"uniqueness": {"uniqueKeys": [{"columns": [0, 1]}]}})
                self.assertEqual(rules("demographics")["config"]["table"],
                                 {"uniqueness": {"uniqueKeys": [{"columns": [0]}]}})
                embeddings = [c["name"] for c in rules("embeddings")["config"]["columns"]]
                self.assertEqual(embeddings[:2] + embeddings[-3:], ["user_id", "scope", "e9", "e10", "e11"])
                self.assertEqual(len(embeddings), 14)


class StatisticsNodesTest(unittest.TestCase):
    def test_configuration_mounts_and_dependencies(self):
        cases = [("v6", []), ("v6", ["embeddings", "segments"]), ("v8", []),
                 ("v10", ["segments", "demographics", "embeddings"])]
        for version, kinds in cases:
            with self.subTest(version=version, kinds=kinds):
                elements = compile_elements(lab(version, kinds))
                present = [k for k in KINDS if k == "users" or k in kinds]
                names = [node_name(version, k) for k in present]
                config = json.loads(wire.static_file(elements["data_lab_config"]))
                self.assertEqual(list(config), ["dataset_users", "dataset_segments", "dataset_demographics",
                                                "dataset_embeddings"])
                self.assertEqual(config, {"dataset_" + k: ({"path": f"/input/{node_name(version, k)}/dataset.parquet"}
                                                           if k in present else None) for k in KINDS})
                statistics = elements[STATISTICS]
                self.assertEqual(mounts_of(statistics),
                                 [("publisher_data_statistics.py", STATISTICS + "_script"),
                                  ("datalab_config.json", "data_lab_config"), ("lumq_media_dcr.tar.gz", "lumq_media_dcr")]
                                 + [(n, n + "_validation") for n in names])
                self.assertEqual([d.decode() for d in wire.repeated(branch(statistics), 2)],
                                 ["data_lab_config", STATISTICS + "_script", "lumq_media_dcr"]
                                 + [n + "_validation" for n in names] + [n + "_validation_check" for n in names])
                container = container_of(statistics)
                self.assertEqual([wire.repeated(container, 1), wire.field(container, 3), wire.field(container, 4),
                                  wire.field(container, 5)],
                                 [[b"python3", b"/input/publisher_data_statistics.py"], b"/output", 1, 1])
                self.assertEqual([n for n, _ in wire.fields(container)], [1, 1, 2, 2, 2] + [2] * len(present) + [3, 4, 5])

    def test_enclave_binding_of_the_static_and_container_nodes(self):
        elements = compile_elements(lab("v9"))
        # Output Raw (0) is not written, Zip is 1.
        for name, attestation, protocol, output in (("lumq_media_dcr", DRIVER_ID, 3, None),
                                                    (STATISTICS + "_script", DRIVER_ID, 3, None),
                                                    ("data_lab_config", DRIVER_ID, 3, None),
                                                    (STATISTICS, PYTHON_ID, 7, 1)):
            with self.subTest(name=name):
                node = branch(elements[name])
                self.assertEqual(wire.field(node, 5), attestation.encode())
                self.assertEqual(wire.field(wire.field(node, 4), 1), protocol)
                self.assertEqual(wire.field(node, 3), output)

    def test_every_version_places_the_same_archive_and_script(self):
        files = {version: compile_elements(lab(version)) for version in VERSIONS}
        for name in ("lumq_media_dcr", STATISTICS + "_script"):
            contents = {version: wire.static_file(elements[name]) for version, elements in files.items()}
            self.assertEqual(len(set(contents.values())), 1, name)
        archive = tarfile.open(fileobj=io.BytesIO(wire.static_file(files["v6"]["lumq_media_dcr"])), mode="r:gz")
        members = archive.getmembers()
        self.assertEqual(len(members), 18)
        self.assertEqual([m.name for m in members], sorted(m.name for m in members))
        self.assertIn("lumq_media_dcr/data_lab/__init__.py", archive.getnames())
        self.assertTrue(all(m.isfile() and m.mode == 0o644 and m.uname == "root" and m.gname == "wheel"
                            for m in members))
        script = wire.static_file(files["v6"][STATISTICS + "_script"]).decode()
        check_python_source(self, script, "publisher_data_statistics.py")
        for text in ('"/tmp/lumq-media-dcr"', '"/input/lumq_media_dcr.tar.gz"', '"PDS_CONFIG_PATH"', '"PDS_RESULT_PATH"',
                     'name="DataLab"', '"/scratch"'):
            self.assertIn(text, script)

    def test_neighbouring_versions_differ_only_in_the_environment_requirements(self):
        every = ["segments", "demographics", "embeddings"]
        for older, newer in (("v8", "v9"), ("v9", "v10")):
            with self.subTest(older=older, newer=newer):
                first = compile_elements(lab(older, every, features=["DROP_INVALID_ROWS"]))
                second = compile_elements(lab(newer, every, features=["DROP_INVALID_ROWS"]))
                self.assertEqual(list(first), list(second))
                self.assertEqual([i for i in first if first[i] != second[i]], [ENVIRONMENT + "_env_requirements"])


class CreateAndCompileTest(unittest.TestCase):
    def test_a_created_lab_compiles(self):
        creation = {"id": "lab-7", "name": "Publisher lab", "publisherEmail": "pub@example.com", "hasSegments": True,
                    "hasDemographics": False, "hasEmbeddings": True, "numEmbeddings": 2, "matchingIdFormat": "EMAIL",
                    "authenticationRootCertificatePem": "pem", "driverEnclaveSpecification": DRIVER,
                    "pythonEnclaveSpecification": PYTHON}
        for version, drop in (("v7", True), ("v10", True)):
            with self.subTest(version=version):
                elements = compile_elements(m.create_data_lab_serialized(json.dumps({version: creation})))
                self.assertEqual([n for n in ("matching", "segments", "demographics", "embeddings") if n in elements],
                                 ["matching", "segments", "embeddings"])
                self.assertEqual(validation_args(elements, "segments")["should_drop_invalid_rows"], drop)
        with_false = dict(creation, dropInvalidRows=False, forceSparkValidation=True)
        elements = compile_elements(m.create_data_lab_serialized(json.dumps({"v8": with_false})))
        self.assertEqual(validation_args(elements, "matching"),
                         {"should_write_parquet": True, "force_spark_validation": True,
                          "should_drop_invalid_rows": False})


class FailuresTest(unittest.TestCase):
    def message(self, document):
        with self.assertRaises(OSError) as caught:
            m.compile_data_lab_serialized(document)
        return caught.exception.args[0]

    def test_enclave_specification_faults(self):
        base64_fault = PREFIX + "Failed to decode attestation specification: "
        for version in ("v6", "v8"):
            cases = [({"driverEnclaveSpecification": dict(DRIVER, attestationProtoBase64="!AAA")},
                      base64_fault + "Invalid byte 33, offset 0."),
                     ({"driverEnclaveSpecification": dict(DRIVER, attestationProtoBase64="QUJDR"),
                       "pythonEnclaveSpecification": dict(PYTHON, attestationProtoBase64="!")},
                      base64_fault + "Encoded text cannot have a 6-bit remainder.")]
            for changes, expected in cases:
                with self.subTest(version=version, changes=changes):
                    self.assertEqual(self.message(lab(version, **changes)), expected)
            with self.subTest(version=version, attestation="not a message"):
                undecodable = dict(PYTHON, attestationProtoBase64=base64.b64encode(b"\x05\x12").decode())
                message = self.message(lab(version, pythonEnclaveSpecification=undecodable))
                self.assertTrue(message.startswith(PREFIX + "failed to decode Protobuf message: "), message)

    def test_a_compute_part_that_does_not_read(self):
        document = json.loads(lab("v8"))
        del document["v0"]["compute"]["v8"]["numEmbeddings"]
        self.assertTrue(self.message(json.dumps(document)).startswith(
            PREFIX + "data did not match any variant of untagged enum DataLabComputeOrUnknown"))


if __name__ == "__main__":
    unittest.main()
