"""Data labs of compute versions v11 to v15 compiled through the module: the element and
permission lists by version and provided dataset, the data lab's own Python environment and the
API package of v13 on, the statistics nodes, what neighbouring versions differ in, created labs
compiled, and the failures (among them a build without the versions' package editions)."""

import json
import os
import pathlib
import unittest

import _tessel_py as m
from data_lab_rooms import (CLOSING_PERMISSIONS, DRIVER, DRIVER_ID, EXECUTE, LEAF_CRUD, PREFIX, PUBLISHER, PYTHON,
                            PYTHON_ID, RESULT, STATISTICS, branch, compile_elements, container_of, flag,
                            KINDS, environment_nodes, mounts_of, permissions_of, validation_args, wire)
from data_lab_rooms import lab_by_kind as lab
from static_checks import check_python_source

PACKAGES = pathlib.Path(os.environ["TESSEL_BUILD_DIR"]) / "resources" / "packages"
VERSIONS = ("v11", "v12", "v13", "v14", "v15")
# The versions that run the statistics in the data lab's own environment, with the API package.
IN_ENVIRONMENT = ("v13", "v14", "v15")
EDITIONS = {"v11": "data_lab_v11", "v12": "data_lab_v11", "v13": "data_lab_v13", "v14": "data_lab_v13",
            "v15": "data_lab_v15"}
VALIDATION_ENVIRONMENT = "__validation_python_env"
LAB_ENVIRONMENT = "__data_lab_python_env"
EVERY = ["segments", "demographics", "embeddings"]
# The requirement text of each version's validation environment.
REQUIREMENTS = {"v11": b"lumq_validation==0.1.5\n", "v12": b"lumq_validation==0.1.7\n",
                "v13": b"lumq_validation==0.1.7\n", "v14": b"lumq_validation==0.1.8\n",
                "v15": b"lumq_validation==0.2.0\n"}


def name_of(kind):
    return "matching" if kind == "users" else kind


def failure(document):
    """The compile's error text, or "ok"."""
    try:
        m.compile_data_lab_serialized(document)
    except OSError as error:
        return error.args[0]
    return "ok"


MISSING = next((text for text in map(failure, (lab(v) for v in VERSIONS)) if "is not in this build" in text), None)


def expected_ids(version, kinds):
    ids = []
    if version in IN_ENVIRONMENT:
        ids += environment_nodes(LAB_ENVIRONMENT) + ["lumq_media_dcr", "lumq_media_dcr_api"]
    else:
        ids.append("lumq_media_dcr")
    ids += [DRIVER_ID, PYTHON_ID]
    for index, kind in enumerate(kinds):
        name = name_of(kind)
        ids.append(name)
        if index == 0:
            ids += environment_nodes(VALIDATION_ENVIRONMENT) + ["__validation_script", "__validation_check"]
        ids += [name + suffix for suffix in ("_validation_args", "_validation_config", "_validation",
                                             "_validation_log", "_validation_report", "_validation_check")]
    return ids + [STATISTICS + "_script", "data_lab_config", STATISTICS, "authentication_method", PUBLISHER]


def expected_permissions(version, kinds):
    permissions = []
    for kind in kinds:
        name = name_of(kind)
        permissions += [(LEAF_CRUD, name), (EXECUTE, name)]
        for node in [VALIDATION_ENVIRONMENT + "_env_report"] + [name + suffix for suffix in (
                "_validation_check", "_validation_report", "_validation_log")]:
            permissions += [(EXECUTE, node), (RESULT, node)]
    closing = list(CLOSING_PERMISSIONS)
    if version in IN_ENVIRONMENT:
        closing[2:2] = [(EXECUTE, LAB_ENVIRONMENT + "_env_report"), (RESULT, LAB_ENVIRONMENT + "_env_report")]
    return permissions + closing


def dependencies_of(element):
    return [d.decode() for d in wire.repeated(branch(element), 2)]


class EditionArchives(unittest.TestCase):
    def test_every_version_carries_its_package_editions(self):
        self.assertIsNone(MISSING)
        for version in VERSIONS:
            with self.subTest(version=version):
                elements = compile_elements(lab(version, EVERY))
                names = [("lumq_media_dcr", EDITIONS[version])]
                if version in IN_ENVIRONMENT:
                    names.append(("lumq_media_dcr_api", "data_lab_api_v13"))
                for node, edition in names:
                    self.assertEqual(wire.static_file(elements[node]), (PACKAGES / f"{edition}.tar.gz").read_bytes())


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class ElementListsTest(unittest.TestCase):
    def test_elements_and_permissions_by_version_and_provided_dataset(self):
        cases = [
            # version, optional flags, required flags, datasets after the users, elements, permissions
            ("v11", [], [], [], 22, 15),
            ("v11", EVERY, [], EVERY, 43, 45),
            ("v12", [], [], [], 22, 15),
            ("v12", ["segments"], ["embeddings"], ["segments", "embeddings"], 36, 35),
            ("v13", [], [], [], 28, 17),
            ("v13", [], EVERY[::-1], EVERY, 49, 47),
            ("v14", [], [], [], 28, 17),
            ("v14", EVERY, [], EVERY, 49, 47),
            ("v15", [], [], [], 28, 17),
            ("v15", ["demographics"], [], ["demographics"], 35, 27),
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
        for version in ("v11", "v13", "v15"):
            for details in ({"type": "SUPPORTED"}, {"type": "PROPERTY", "value": "DATASET"}):
                with self.subTest(version=version, details=details):
                    document = json.loads(lab(version))
                    document["v0"]["provides"]["required"] = [flag("SEGMENTS_DATA", details)]
                    elements = compile_elements(json.dumps(document))
                    self.assertNotIn("segments", elements)
                    self.assertIsNone(json.loads(wire.static_file(elements["data_lab_config"]))["dataset_segments"])

    def test_room_fields_and_attestations_of_the_environment_versions(self):
        document = lab("v14")
        room = wire.unframe(m.compile_data_lab_serialized(document))
        self.assertEqual([wire.field(room, n) for n in (1, 2, 3)], [b"lab-7", b"Publisher lab", b"Publisher lab"])
        elements = wire.element_messages(m.compile_data_lab_serialized(document))
        self.assertEqual([wire.field(e, 1) for e in elements[7:9]], [DRIVER_ID.encode(), PYTHON_ID.encode()])


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class ValidationTest(unittest.TestCase):
    def test_validation_arguments_follow_the_two_features(self):
        cases = [([], False, False), (["DROP_INVALID_ROWS"], False, True), (["FORCE_SPARK_VALIDATION"], True, False),
                 (["drop_invalid_rows", "USE_ANNOTATED_PARQUET_VALIDATION", "COMPUTE_STATISTICS"], False, False)]
        for version in VERSIONS:
            for features, force_spark, drop in cases:
                with self.subTest(version=version, features=features):
                    elements = compile_elements(lab(version, EVERY, features=features))
                    for kind in KINDS:
                        self.assertEqual(validation_args(elements, name_of(kind)),
                                         {"should_write_parquet": True, "force_spark_validation": force_spark,
                                          "should_drop_invalid_rows": drop and kind != "embeddings"})

    def test_other_features_leave_the_room_unchanged(self):
        for version in ("v12", "v15"):
            with self.subTest(version=version):
                self.assertEqual(
                    m.compile_data_lab_serialized(lab(version, EVERY, features=["VALIDATION_FILE_TYPE_DETECTION",
                                                                                "USE_ANNOTATED_PARQUET_VALIDATION"])),
                    m.compile_data_lab_serialized(lab(version, EVERY)))

    def test_environment_requirements_by_version(self):
        for version, requirements in REQUIREMENTS.items():
            with self.subTest(version=version):
                elements = compile_elements(lab(version))
                self.assertEqual(wire.static_file(elements[VALIDATION_ENVIRONMENT + "_env_requirements"]),
                                 requirements)

    def test_embeddings_scope_may_be_empty_up_to_v12(self):
        for version, scope_nullable in (("v11", True), ("v12", True), ("v13", False), ("v15", False)):
            for count in (0, 3):
                with self.subTest(version=version, count=count):
                    elements = compile_elements(lab(version, ["embeddings"], numEmbeddings=count))
                    config = json.loads(wire.static_file(elements["embeddings_validation_config"]))["config"]
                    columns = [(c["name"], c["allowNull"]) for c in config["columns"]]
                    self.assertEqual(columns, [("user_id", False), ("scope", scope_nullable)]
                                     + [(f"e{i}", True) for i in range(count)])
                    self.assertEqual(config["table"], {"uniqueness": {"uniqueKeys": [{"columns": [0, 1]}]}})

    def test_a_hashing_algorithm_makes_the_matching_id_a_hash(self):
        elements = compile_elements(lab("v13", matchingIdFormat="PHONE_NUMBER_E164",
                                        matchingIdHashingAlgorithm="SHA256_HEX"))
        config = json.loads(wire.static_file(elements["matching_validation_config"]))["config"]
        self.assertEqual([c["formatType"] for c in config["columns"]], ["STRING", "HASH_SHA256_HEX"])


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class StatisticsNodesTest(unittest.TestCase):
    def test_configuration_mounts_command_and_dependencies(self):
        cases = [("v11", []), ("v12", EVERY), ("v13", []), ("v14", ["embeddings", "segments"]), ("v15", EVERY)]
        for version, kinds in cases:
            with self.subTest(version=version, kinds=kinds):
                elements = compile_elements(lab(version, kinds))
                present = [k for k in KINDS if k == "users" or k in kinds]
                names = [name_of(k) for k in present]
                config = json.loads(wire.static_file(elements["data_lab_config"]))
                self.assertEqual(config, {"dataset_" + k: ({"path": f"/input/{name_of(k)}/dataset.parquet"}
                                                           if k in present else None) for k in KINDS})
                statistics = elements[STATISTICS]
                mounts = mounts_of(statistics)
                command = wire.repeated(container_of(statistics), 1)
                fixed = [("publisher_data_statistics.py", STATISTICS + "_script"),
                         ("datalab_config.json", "data_lab_config"), ("lumq_media_dcr.tar.gz", "lumq_media_dcr")]
                datasets = [(n, n + "_validation") for n in names]
                if version in IN_ENVIRONMENT:
                    self.assertEqual(mounts, fixed + [("lumq_media_dcr_api.tar.gz", "lumq_media_dcr_api")] + datasets
                                     + [("custom_environment", LAB_ENVIRONMENT + "_env_create"),
                                        ("env_activation.sh", LAB_ENVIRONMENT + "_env_activation_script")])
                    self.assertEqual(dependencies_of(statistics), [node for _, node in mounts])
                    self.assertEqual(command, [b"bash", b"/input/env_activation.sh",
                                               b"/input/publisher_data_statistics.py"])
                else:
                    self.assertEqual(mounts, fixed + datasets)
                    self.assertEqual(dependencies_of(statistics),
                                     ["data_lab_config", STATISTICS + "_script", "lumq_media_dcr"]
                                     + [n + "_validation" for n in names] + [n + "_validation_check" for n in names])
                    self.assertEqual(command, [b"python3", b"/input/publisher_data_statistics.py"])
                container = container_of(statistics)
                self.assertEqual([wire.field(container, n) for n in (3, 4, 5, 6, 7, 8)],
                                 [b"/output", 1, 1, None, None, None])
                self.assertEqual(len(mounts), len(dependencies_of(statistics)) - (0 if version in IN_ENVIRONMENT
                                                                                  else len(names)))

    def test_the_data_lab_environment(self):
        elements = compile_elements(lab("v15", EVERY))
        self.assertEqual(wire.static_file(elements[LAB_ENVIRONMENT + "_env_requirements"]), b"pydantic==2.9.2")
        # Static nodes on the driver enclave with output Raw (not written), containers on the
        # Python enclave with Zip (1).
        for name, attestation, protocol, output in (
                (LAB_ENVIRONMENT + "_env_creation_script", DRIVER_ID, 3, None),
                (LAB_ENVIRONMENT + "_env_create", PYTHON_ID, 7, 1), (LAB_ENVIRONMENT + "_env_report", PYTHON_ID, 7, 1),
                (LAB_ENVIRONMENT + "_env_activation_script", DRIVER_ID, 3, None),
                ("lumq_media_dcr", DRIVER_ID, 3, None),
                ("lumq_media_dcr_api", DRIVER_ID, 3, None), (STATISTICS, PYTHON_ID, 7, 1)):
            with self.subTest(name=name):
                node = branch(elements[name])
                self.assertEqual(wire.field(node, 5), attestation.encode())
                self.assertEqual(wire.field(wire.field(node, 4), 1), protocol)
                self.assertEqual(wire.field(node, 3), output)
        create = container_of(elements[LAB_ENVIRONMENT + "_env_create"])
        self.assertEqual([wire.field(create, n) for n in (6, 7)], [None, None])

    def test_scripts_and_archives_by_version_group(self):
        rooms = {version: compile_elements(lab(version)) for version in VERSIONS}

        def content(version, name):
            return wire.static_file(rooms[version][name])

        script = {v: content(v, STATISTICS + "_script") for v in VERSIONS}
        self.assertEqual(script["v11"], script["v12"])
        self.assertEqual({script["v13"], script["v14"], script["v15"]}, {script["v13"]})
        self.assertNotEqual(script["v11"], script["v13"])
        self.assertEqual({content(v, "lumq_media_dcr_api") for v in IN_ENVIRONMENT},
                         {content("v13", "lumq_media_dcr_api")})
        self.assertEqual(content("v11", "lumq_media_dcr"), content("v12", "lumq_media_dcr"))
        self.assertEqual(content("v13", "lumq_media_dcr"), content("v14", "lumq_media_dcr"))
        for version in ("v11", "v13"):
            with self.subTest(version=version):
                text = script[version].decode()
                check_python_source(self, text, "publisher_data_statistics.py")
                for piece in ('"/tmp/lumq-media-dcr"', '"/input/lumq_media_dcr.tar.gz"', '"PDS_CONFIG_PATH"',
                              '"/input/datalab_config.json"', '"PDS_RESULT_PATH"', '"/output/statistics.json"',
                              'logging.getLogger("lumq-media-dcr").setLevel(logging.DEBUG)', "lumq.spark_session()",
                              "lumq.data_lab.compute_statistics(\"/output\", ss, config)"):
                    self.assertIn(piece, text)
                self.assertNotIn("quarlex_util.spark", text)
                self.assertEqual('"/input/lumq_media_dcr_api.tar.gz"' in text, version == "v13")
        api = script["v13"].decode()
        self.assertLess(api.index('"/tmp/lumq-media-dcr-api"'), api.index("import lumq_media_dcr as lumq"))

    def test_neighbouring_versions_differ_only_in_the_validation_environment(self):
        for older, newer in (("v11", "v12"), ("v13", "v14")):
            with self.subTest(older=older, newer=newer):
                first = compile_elements(lab(older, EVERY, features=["DROP_INVALID_ROWS"]))
                second = compile_elements(lab(newer, EVERY, features=["DROP_INVALID_ROWS"]))
                self.assertEqual(list(first), list(second))
                self.assertEqual([i for i in first if first[i] != second[i]],
                                 [VALIDATION_ENVIRONMENT + "_env_requirements"])


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class CreateAndCompileTest(unittest.TestCase):
    def test_a_created_lab_compiles(self):
        creation = {"id": "lab-7", "name": "Publisher lab", "publisherEmail": "pub@example.com", "hasSegments": False,
                    "hasDemographics": True, "hasEmbeddings": True, "numEmbeddings": 2, "matchingIdFormat": "EMAIL",
                    "authenticationRootCertificatePem": "pem", "driverEnclaveSpecification": DRIVER,
                    "pythonEnclaveSpecification": PYTHON}
        for version in VERSIONS:
            for changes, drop, force in (({}, True, False), ({"dropInvalidRows": False, "forceSparkValidation": True},
                                                             False, True)):
                with self.subTest(version=version, changes=changes):
                    created = m.create_data_lab_serialized(json.dumps({version: dict(creation, **changes)}))
                    elements = compile_elements(created)
                    self.assertEqual([n for n in ("matching", "segments", "demographics", "embeddings")
                                      if n in elements], ["matching", "demographics", "embeddings"])
                    self.assertEqual(validation_args(elements, "demographics"),
                                     {"should_write_parquet": True, "force_spark_validation": force,
                                      "should_drop_invalid_rows": drop})
                    self.assertFalse(validation_args(elements, "embeddings")["should_drop_invalid_rows"])
                    self.assertEqual(LAB_ENVIRONMENT + "_env_create" in elements, version in IN_ENVIRONMENT)


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
class FailuresTest(unittest.TestCase):
    def test_enclave_specification_faults(self):
        base64_fault = PREFIX + "Failed to decode attestation specification: "
        for version in ("v11", "v13", "v15"):
            cases = [({"driverEnclaveSpecification": dict(DRIVER, attestationProtoBase64="!AAA"),
                       "pythonEnclaveSpecification": dict(PYTHON, attestationProtoBase64="QUJDR")},
                      base64_fault + "Invalid byte 33, offset 0."),
                     ({"pythonEnclaveSpecification": dict(PYTHON, attestationProtoBase64="QUJDR")},
                      base64_fault + "Encoded text cannot have a 6-bit remainder.")]
            for changes, expected in cases:
                with self.subTest(version=version, changes=changes):
                    self.assertEqual(failure(lab(version, **changes)), expected)
            with self.subTest(version=version, attestation="not a message"):
                undecodable = dict(PYTHON, attestationProtoBase64="BRI=")
                self.assertTrue(failure(lab(version, pythonEnclaveSpecification=undecodable)).startswith(
                    PREFIX + "failed to decode Protobuf message: "))


class DocumentFailuresTest(unittest.TestCase):
    """Refusals before any package edition is needed."""

    def test_a_compute_part_that_does_not_read_as_its_version(self):
        for version, change in (("v12", {"numEmbeddings": -1}), ("v14", {"numEmbeddings": 2.5}),
                                ("v15", {"extra": 1, "publisherEmail": None})):
            with self.subTest(version=version, change=change):
                self.assertTrue(failure(lab(version, **change)).startswith(
                    PREFIX + "data did not match any variant of untagged enum DataLabComputeOrUnknown"))

    def test_too_many_embeddings(self):
        self.assertIn("65537", failure(lab("v13", ["embeddings"], numEmbeddings=65537)))


if __name__ == "__main__":
    unittest.main()
