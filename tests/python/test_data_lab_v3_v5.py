"""Data labs of compute versions v3 to v5 compiled through the module: the package node first,
the validation generators v4 to v6 with their log nodes, the statistics node over the package
and the Parquet copies, what each version changes from the one before and the failures."""

import io
import json
import os
import pathlib
import tarfile
import unittest

import _tessel_py as m
from static_checks import check_python_source
from data_lab_rooms import (DEMOGRAPHICS, DRIVER, DRIVER_ID, EMBEDDINGS, EXECUTE, PREFIX, PYTHON, PYTHON_ID, RESULT,
                            SEGMENTS, STATISTICS, branch, compile_elements, permissions_of)
from data_lab_rooms import lab_by_plain_name as lab, plain_dataset_permissions as expected_permissions
from data_lab_documents import creation_record
import wire

BUILD = pathlib.Path(os.environ["TESSEL_BUILD_DIR"])
V5_EDITION = "data_lab_v5"  # the Spark package build of media insights v4
V6_EDITION = "data_lab_v6"  # the build of media insights v5, which counts each matchable user once
PACKAGE = "lumq_media_dcr"
EVERY = [SEGMENTS, DEMOGRAPHICS, EMBEDDINGS]
USERS = "dataset_users"
PUBLISHER = "permission_publisher_pub@example.com"
VALIDATION_SUFFIXES = ("_validation_config", "_validation", "_validation_log", "_validation_report",
                       "_validation_check")


def expected_ids(datasets):
    ids = [PACKAGE, DRIVER_ID, PYTHON_ID]
    for index, name in enumerate(datasets):
        ids.append(name)
        if index == 0:
            ids += ["__validation_script", "__validation_check"]
        ids += [name + suffix for suffix in VALIDATION_SUFFIXES]
    return ids + [STATISTICS + "_script", "data_lab_config", STATISTICS, "authentication_method", PUBLISHER]


def with_log_permissions(datasets):
    """The v0 to v2 permissions with execute and retrieve on each dataset's log node after its report node."""
    permissions = []
    for kind, node in expected_permissions(datasets):
        permissions.append((kind, node))
        if node is not None and node.endswith("_validation_report") and kind == RESULT:
            log = node.replace("_validation_report", "_validation_log")
            permissions += [(EXECUTE, log), (RESULT, log)]
    return permissions


def container(element):
    return wire.field(wire.unframe(wire.field(branch(element), 1)), 1)


def command_line(element):
    return [part.decode() for part in wire.repeated(container(element), 1)]


def validation_ids(datasets):
    return {"__validation_script", "__validation_check"} | {n + s for n in datasets for s in VALIDATION_SUFFIXES}


def failure(document):
    """The message of the compile's OSError."""
    try:
        m.compile_data_lab_serialized(document)
    except OSError as error:
        return error.args[0]
    raise AssertionError("the data lab compiled")


def built_archive(edition):
    return (BUILD / "resources" / "packages" / f"{edition}.tar.gz").read_bytes()


class ElementListsTest(unittest.TestCase):
    def test_elements_and_permissions_by_provided_dataset(self):
        cases = [
            # version, optional flags, required flags, datasets after the users, elements, permissions
            ("v3", [], [], [], 16, 13),
            ("v3", [], [SEGMENTS], [SEGMENTS], 22, 21),
            ("v3", [EMBEDDINGS, DEMOGRAPHICS], [], [DEMOGRAPHICS, EMBEDDINGS], 28, 29),
            ("v4", [], [], [], 16, 13),
            ("v4", EVERY[::-1], [], EVERY, 34, 37),
            ("v4", [EMBEDDINGS], EVERY[:2], EVERY, 34, 37),
        ]
        for version, optional, required, datasets, element_count, permission_count in cases:
            with self.subTest(version=version, optional=optional, required=required):
                elements = compile_elements(lab(version, optional, required))
                datasets = [USERS] + datasets
                self.assertEqual(list(elements), expected_ids(datasets))
                self.assertEqual(len(elements), element_count)
                permissions = permissions_of(elements[PUBLISHER])
                self.assertEqual(permissions, with_log_permissions(datasets))
                self.assertEqual(len(permissions), permission_count)

    def test_a_flag_counts_only_with_the_dataset_value(self):
        for details in ({"type": "SUPPORTED"}, {"type": "PROPERTY", "value": "DATASET"}):
            with self.subTest(details=details):
                document = json.loads(lab("v3"))
                document["v0"]["provides"]["optional"] = [{"name": "SEGMENTS_DATA", "details": details}]
                self.assertEqual(len(compile_elements(json.dumps(document))), 16)



class PackageAndStatisticsTest(unittest.TestCase):
    def test_the_package_node_holds_the_archive(self):
        for version in ("v3", "v4"):
            with self.subTest(version=version):
                elements = compile_elements(lab(version, [SEGMENTS]))
                node = branch(elements[PACKAGE])
                self.assertEqual([wire.field(node, n) for n in (2, 3, 5)], [None, None, DRIVER_ID.encode()])
                self.assertEqual(wire.field(wire.field(node, 4), 1), 3)
                self.assertEqual(wire.static_file(elements[PACKAGE]), built_archive("media_insights_v3"))
        with tarfile.open(fileobj=io.BytesIO(built_archive("media_insights_v3"))) as archive:
            members = archive.getmembers()
        self.assertEqual(len(members), 19)
        self.assertTrue(all(member.isfile() and member.name.startswith(PACKAGE + "/") for member in members))
        self.assertIn(PACKAGE + "/data_lab/__init__.py", [member.name for member in members])
        self.assertIn(PACKAGE + "/exclusion_targeting.py", [member.name for member in members])

    def test_statistics_node_mounts_the_package_and_the_validated_tables(self):
        elements = compile_elements(lab("v3", [EMBEDDINGS]))
        node = branch(elements[STATISTICS])
        self.assertEqual([d.decode() for d in wire.repeated(node, 2)],
                         ["data_lab_config", STATISTICS + "_script", PACKAGE, "dataset_users_validation",
                          "dataset_embeddings_validation", "dataset_users_validation_check",
                          "dataset_embeddings_validation_check"])
        self.assertEqual([wire.field(node, 3), wire.field(node, 5)], [1, PYTHON_ID.encode()])
        self.assertEqual(wire.field(wire.field(node, 4), 1), 7)
        mounts = [(wire.field(p, 1).decode(), wire.field(p, 2).decode())
                  for p in wire.repeated(container(elements[STATISTICS]), 2)]
        self.assertEqual(mounts, [("publisher_data_statistics.py", STATISTICS + "_script"),
                                  ("datalab_config.json", "data_lab_config"), ("lumq_media_dcr.tar.gz", PACKAGE),
                                  (USERS, "dataset_users_validation"),
                                  ("dataset_embeddings", "dataset_embeddings_validation")])
        self.assertEqual(command_line(elements[STATISTICS]), ["python3", "/input/publisher_data_statistics.py"])

    def test_the_configuration_file_names_every_dataset_by_its_parquet_copy(self):
        def path(name):
            return {"path": f"/input/{name}/dataset.parquet"}

        cases = [([], {SEGMENTS: None, DEMOGRAPHICS: None, EMBEDDINGS: None}),
                 ([EMBEDDINGS, DEMOGRAPHICS], {SEGMENTS: None, DEMOGRAPHICS: path(DEMOGRAPHICS),
                                               EMBEDDINGS: path(EMBEDDINGS)}),
                 (EVERY, {name: path(name) for name in EVERY})]
        for optional, others in cases:
            with self.subTest(optional=optional):
                text = wire.static_file(compile_elements(lab("v4", optional))["data_lab_config"]).decode()
                self.assertEqual(text, json.dumps({USERS: path(USERS), **others}, separators=(",", ":")))

    def test_validation_writes_parquet_and_has_a_log_node(self):
        elements = compile_elements(lab("v3", [SEGMENTS]))
        for name in (USERS, SEGMENTS):
            self.assertIn("/output/dataset.parquet", command_line(elements[name + "_validation"]))
            self.assertEqual(wire.repeated(branch(elements[name + "_validation_log"]), 2),
                             [(name + "_validation").encode()])

    def test_statistics_scripts(self):
        scripts = {version: wire.static_file(compile_elements(lab(version))[STATISTICS + "_script"]).decode()
                   for version in ("v2", "v3", "v4")}
        self.assertEqual(scripts["v3"], scripts["v4"])
        self.assertNotEqual(scripts["v2"], scripts["v3"])
        check_python_source(self, scripts["v3"], "v3")
        v5 = (BUILD / "resources" / "data_lab" / "v5" / "publisher_data_statistics.py").read_text()
        check_python_source(self, v5, "v5")
        self.assertIn("input_files", scripts["v3"])
        self.assertIn("get_spark_config", v5)


class CreatedLabTest(unittest.TestCase):
    def test_a_created_lab_compiles_with_its_datasets_and_forced_validation(self):
        for version in ("v3", "v4"):
            for force_spark in (False, True):
                with self.subTest(version=version, force_spark=force_spark):
                    record = creation_record(version, segments=False, embeddings=False, force_spark=force_spark,
                                             driverEnclaveSpecification=DRIVER, pythonEnclaveSpecification=PYTHON)
                    created = m.create_data_lab_serialized(json.dumps({version: record}))
                    elements = compile_elements(created)
                    self.assertEqual(list(elements), expected_ids([USERS, DEMOGRAPHICS]))
                    forced = command_line(elements["dataset_demographics_validation"])[-1] == "--force-spark"
                    self.assertEqual(forced, force_spark and version == "v4")


class VersionDifferencesTest(unittest.TestCase):
    def test_v3_differs_from_v2_in_package_validation_script_and_configuration(self):
        v2, v3 = (compile_elements(lab(version, [SEGMENTS])) for version in ("v2", "v3"))
        datasets = [USERS, SEGMENTS]
        self.assertEqual(set(v3) - set(v2), {PACKAGE} | {n + "_validation_log" for n in datasets})
        same = [i for i in v2 if v2[i] == v3[i]]
        unchanged_validation = [n + s for n in datasets for s in ("_validation_config", "_validation_report",
                                                                   "_validation_check")]
        self.assertEqual(same, [DRIVER_ID, PYTHON_ID, USERS, "__validation_check", *unchanged_validation[:3], SEGMENTS,
                                *unchanged_validation[3:], "authentication_method"])

    def test_v4_differs_from_v3_only_in_validation_nodes(self):
        every = [USERS] + EVERY
        v3, v4 = (compile_elements(lab(version, EVERY)) for version in ("v3", "v4"))
        self.assertEqual(list(v3), list(v4))
        changed = {i for i in v3 if v3[i] != v4[i]}
        self.assertTrue(changed)
        self.assertLessEqual(changed, validation_ids(every))
        forced = compile_elements(lab("v4", EVERY, features=["FORCE_SPARK_VALIDATION"]))
        self.assertEqual({i for i in v4 if v4[i] != forced[i]}, {n + "_validation" for n in every})

    def test_force_spark_validation_is_the_only_feature_read_by_v4(self):
        plain = compile_elements(lab("v4", [SEGMENTS]))
        for name in (USERS, SEGMENTS):
            self.assertNotEqual(command_line(plain[name + "_validation"])[-1], "--force-spark")
        forced = compile_elements(lab("v4", [SEGMENTS], features=["FORCE_SPARK_VALIDATION"]))
        for name in (USERS, SEGMENTS):
            self.assertEqual(command_line(forced[name + "_validation"])[-1], "--force-spark")
        unchanged = m.compile_data_lab_serialized(lab("v4", [SEGMENTS]))
        for features in (["force_spark_validation"], ["FORCE_SPARK_VALIDATION "], ["OPTIONAL_SEGMENTS_DATASET",
                                                                                     "COMPUTE_STATISTICS"]):
            with self.subTest(features=features):
                self.assertEqual(m.compile_data_lab_serialized(lab("v4", [SEGMENTS], features=features)), unchanged)

    def test_v3_reads_no_feature(self):
        self.assertEqual(m.compile_data_lab_serialized(lab("v3", EVERY, features=["FORCE_SPARK_VALIDATION", "x"])),
                         m.compile_data_lab_serialized(lab("v3", EVERY)))


class V5Test(unittest.TestCase):
    def test_v5_differs_from_v4_in_validation_script_and_package(self):
        for optional in ([], EVERY):
            with self.subTest(optional=optional):
                v4, v5 = (compile_elements(lab(version, optional)) for version in ("v4", "v5"))
                self.assertEqual(list(v5), list(v4))
                self.assertEqual(permissions_of(v5[PUBLISHER]), permissions_of(v4[PUBLISHER]))
                changed = {i for i in v4 if v4[i] != v5[i]}
                self.assertLessEqual(changed - {PACKAGE, STATISTICS + "_script"}, validation_ids([USERS] + optional))
                self.assertLessEqual({PACKAGE, STATISTICS + "_script"}, changed)
        elements = compile_elements(lab("v5", [SEGMENTS]))
        self.assertEqual(wire.static_file(elements[PACKAGE]), built_archive(V5_EDITION))
        self.assertIn("get_spark_config", wire.static_file(elements[STATISTICS + "_script"]).decode())

    def test_v6_compiles_the_room_of_v5_with_its_own_package_build(self):
        for optional, features in (([], []), (EVERY, ["FORCE_SPARK_VALIDATION", "DROP_INVALID_ROWS"])):
            with self.subTest(optional=optional, features=features):
                v5, v6 = (compile_elements(lab(version, optional, features=features)) for version in ("v5", "v6"))
                self.assertEqual(list(v6), list(v5))
                self.assertEqual([i for i in v5 if v5[i] != v6[i]], [PACKAGE])
                self.assertEqual(wire.static_file(v6[PACKAGE]), built_archive(V6_EDITION))
        self.assertEqual(built_archive(V5_EDITION), built_archive("media_insights_v4"))
        self.assertEqual(built_archive(V6_EDITION), built_archive("media_insights_v5"))

    def test_force_spark_validation_and_other_features(self):
        plain = m.compile_data_lab_serialized(lab("v5", [SEGMENTS]))
        for features in (["FIXED_DEMOGRAPHICS_NA_BUG", "COMPUTE_STATISTICS", "VALIDATE_MATCHING",
                          "OPTIONAL_SEGMENTS_DATASET"], ["force_spark_validation"]):
            with self.subTest(features=features):
                self.assertEqual(m.compile_data_lab_serialized(lab("v5", [SEGMENTS], features=features)), plain)
        forced = compile_elements(lab("v5", [SEGMENTS], features=["FORCE_SPARK_VALIDATION"]))
        for name in (USERS, SEGMENTS):
            self.assertEqual(command_line(forced[name + "_validation"])[-1], "--force-spark")


class FailuresTest(unittest.TestCase):
    def test_enclave_specification_faults(self):
        base64_fault = PREFIX + "Failed to decode attestation specification: "
        both = {"driverEnclaveSpecification": dict(DRIVER, attestationProtoBase64="QUJDR"),
                "pythonEnclaveSpecification": dict(PYTHON, attestationProtoBase64="!")}
        for version in ("v3", "v4"):
            with self.subTest(version=version):
                self.assertEqual(failure(lab(version, **both)),
                                 base64_fault + "Encoded text cannot have a 6-bit remainder.")
                empty = failure(lab(version, pythonEnclaveSpecification=dict(PYTHON, attestationProtoBase64="")))
                self.assertTrue(empty.startswith(PREFIX + "failed to decode Protobuf message: "), empty)
        zero = compile_elements(lab("v4", driverEnclaveSpecification=dict(DRIVER, attestationProtoBase64="AA==")))
        self.assertEqual(wire.field(zero[DRIVER_ID], 3), b"")

    def test_embedding_count_is_limited_only_with_the_dataset(self):
        self.assertEqual(len(compile_elements(lab("v3", numEmbeddings=10 ** 9))), 16)
        self.assertEqual(failure(lab("v4", [EMBEDDINGS], numEmbeddings=65537)),
                         PREFIX + "numEmbeddings 65537 is above the limit of 65536 embedding columns")


if __name__ == "__main__":
    unittest.main()
