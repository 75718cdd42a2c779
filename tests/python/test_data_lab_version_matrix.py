"""Every data lab compute version created with every dataset and option and compiled: which
elements each version adds, drops and compiles to other bytes than the version before, so a
change of one version's row shows where it spreads. Element ids are read with the dataset's
node name as "<dataset>", so that the four datasets (under either naming) count once."""

import json
import re
import unittest

import _tessel_py as m
from data_lab_documents import creation_record
from data_lab_rooms import DRIVER, PREFIX, PYTHON, compile_elements
from versions import DATA_LAB_VERSIONS

NAMES = {"dataset_users": "users", "matching": "users", "dataset_segments": "segments", "segments": "segments",
         "dataset_demographics": "demographics", "demographics": "demographics",
         "dataset_embeddings": "embeddings", "embeddings": "embeddings"}
DATASET = re.compile("^(" + "|".join(sorted(NAMES, key=len, reverse=True)) + ")(?=_|$)")

# The package editions that versions compile with but that are not written yet: their versions
# are refused until then. Once an edition exists, its versions' rows below must be written.
UNWRITTEN_EDITIONS = ()


def unwritten(edition):
    return PREFIX + f"The package edition `{edition}` is not in this build"


ENVIRONMENT = ["_env_activation_script", "_env_create", "_env_creation_script", "_env_report", "_env_requirements"]

# version: the elements of v0, then per version its changes against the one before ("+" added,
# "-" dropped, "~" other bytes), or the refusal of a version whose edition is not written.
MATRIX = {
    0: ["<dataset>", "<dataset>_validation", "<dataset>_validation_check", "<dataset>_validation_config",
        "<dataset>_validation_report", "__validation_check", "__validation_script",
        "attestation_specification-driver", "attestation_specification-python", "authentication_method",
        "data_lab_config", "permission_publisher_pub@example.com", "publisher_data_statistics",
        "publisher_data_statistics_script"],
    1: ["~<dataset>_validation_config", "~publisher_data_statistics_script"],
    2: ["~publisher_data_statistics_script"],
    3: ["+<dataset>_validation_log", "+lumq_media_dcr", "~<dataset>_validation", "~__validation_script",
        "~data_lab_config", "~permission_publisher_pub@example.com", "~publisher_data_statistics",
        "~publisher_data_statistics_script"],
    4: ["~<dataset>_validation", "~__validation_script"],
    5: ["~__validation_script", "~lumq_media_dcr", "~publisher_data_statistics_script"],
    6: ["~lumq_media_dcr"],
    7: ["+<dataset>_validation_args"] + ["+<dataset>_validation" + suffix for suffix in ENVIRONMENT]
       + ["~<dataset>", "~<dataset>_validation", "~<dataset>_validation_check", "~<dataset>_validation_config",
          "~<dataset>_validation_log", "~<dataset>_validation_report", "~__validation_script", "~data_lab_config",
          "~permission_publisher_pub@example.com", "~publisher_data_statistics"],
    8: ["+__validation_python_env" + suffix for suffix in ENVIRONMENT]
       + ["-<dataset>_validation" + suffix for suffix in ENVIRONMENT]
       + ["~<dataset>_validation", "~permission_publisher_pub@example.com"],
    9: ["~__validation_python_env_env_requirements"],
    10: ["~__validation_python_env_env_requirements"],
    11: ["~__validation_python_env_env_requirements", "~lumq_media_dcr", "~publisher_data_statistics_script"],
    12: ["~__validation_python_env_env_requirements"],
    13: ["+__data_lab_python_env" + suffix for suffix in ENVIRONMENT]
        + ["+lumq_media_dcr_api", "~<dataset>_validation_config", "~lumq_media_dcr",
           "~permission_publisher_pub@example.com", "~publisher_data_statistics", "~publisher_data_statistics_script"],
    14: ["~__validation_python_env_env_requirements"],
    15: ["~__validation_python_env_env_requirements"],
}


def compiled(version):
    """{(id with "<dataset>", dataset kind): element} of the lab that the create step of
    `version` makes with every dataset and option, or the compile failure."""
    tag = f"v{version}"
    lab = m.create_data_lab_serialized(json.dumps({tag: creation_record(
        tag, force_spark=True, drop=True, driverEnclaveSpecification=DRIVER, pythonEnclaveSpecification=PYTHON)}))
    try:
        elements = compile_elements(lab)
    except OSError as error:
        return str(error)
    keyed = {}
    for element_id, element in elements.items():
        found = DATASET.match(element_id)
        keyed[(DATASET.sub("<dataset>", element_id), NAMES[found.group(1)] if found else None)] = element
    return keyed


def changes(before, now):
    ids_before, ids_now = {i for i, _ in before}, {i for i, _ in now}
    return sorted({"+" + i for i in ids_now - ids_before} | {"-" + i for i in ids_before - ids_now}
                  | {"~" + i for (i, kind) in now if i in ids_before and before.get((i, kind)) != now[(i, kind)]})


class VersionMatrixTest(unittest.TestCase):
    def test_every_version_against_the_one_before(self):
        self.assertEqual(list(MATRIX), DATA_LAB_VERSIONS)
        previous = None
        for version, expected in MATRIX.items():
            found = compiled(version)
            with self.subTest(version=version):
                if isinstance(expected, str):
                    self.assertEqual(found, expected, "the edition exists now: write this version's row")
                elif previous is None:
                    self.assertEqual(sorted({i for i, _ in found}), sorted(expected))
                else:
                    self.assertEqual(changes(previous, found), sorted(expected))
            previous = None if isinstance(found, str) else found

    def test_the_unwritten_editions_are_the_refused_ones(self):
        refused = {expected for expected in MATRIX.values() if isinstance(expected, str)}
        self.assertEqual(refused, {unwritten(edition) for edition in UNWRITTEN_EDITIONS})


if __name__ == "__main__":
    unittest.main()
