"""Every data science node kind compiled in every version that has it: the element ids of its
room per version, and which kinds compile to other bytes than in the version before, so a
change of one version's parameters shows where it spreads."""

import json
import unittest

import _tessel_py as m
from versions import DATA_SCIENCE_VERSIONS
from data_science_kinds import KINDS
from data_science_rooms import SPECIFICATIONS, elements_by_id, raw_leaf, room


# The table leaf's elements by the generation of its validation generator.
DRIVEN = ["x_leaf", "__validation_script", "__validation_check", "x_validation_config", "x_validation",
          "x_validation_report", "x_validation_check"]
LOGGED = DRIVEN[:5] + ["x_validation_log"] + DRIVEN[5:]


def environment_ids(node_id):
    return [f"{node_id}_env_{suffix}" for suffix in ("creation_script", "requirements", "create", "report",
                                                      "activation_script")]


PACKAGED = (["x_leaf"] + environment_ids("__validation_python_env") +
            ["__validation_script", "__validation_check", "x_validation_args"] + LOGGED[3:])


TABLES = {"table", "table dropping rows", "table of an unknown static enclave"}


def refused(text):
    return "Failed to compile: " + text


NO_DRIVER = refused("No driver enclave specification found for 'unknown'")


# One row per version: the element ids (or the compile failure) of each kind that the version
# adds or whose ids differ from the version before, and the kinds whose elements the version
# compiles to other bytes than the version before.
MATRIX = {
    4: ({"raw leaf": ["x"], "sql": ["x"], "sqlite": ["x_configuration", "x_container"],
         "python": ["x_main_script", "x_main_script_wrapped", "x_container"], "r": ["x_main_script", "x_container"],
         "synthetic data": ["x_configuration", "x_container"], "s3 sink": ["x"],
         "match": ["x_matching_config", "x_script", "x_match_node", "x_match_filter_script", "x_match_filter_node"],
         "post": refused("Post computation nodes no longer supported"), **dict.fromkeys(TABLES, DRIVEN)}, set()),
    5: ({}, TABLES),
    6: ({"preview": ["x"], "aws import": ["x"], "aws export": ["x"], "dataset sink": ["x"]}, set()),
    7: ({"table": LOGGED, "table dropping rows": LOGGED, "table of an unknown static enclave": NO_DRIVER}, TABLES),
    8: ({}, {"table", "table dropping rows"}),
    9: ({"table dropping rows": refused("Validation for table node within a V9 DCR does not support dropping "
                                        "invalid rows"),
         "azure import": ["x"], "gcs import": ["x"], "azure export": ["x"], "gcs export": ["x"],
         "snowflake import": refused("Snowflake import connector nodes are not supported in v9"),
         "environment": environment_ids("x"),
         "python in an environment": environment_ids("e") + ["x_main_script", "x_main_script_wrapped", "x_container"]},
        {"table dropping rows", "aws export"}),
    10: ({}, set()),
    11: ({**dict.fromkeys(TABLES, PACKAGED),
          "snowflake import": refused("Snowflake import connector nodes are not supported in v11")},
         TABLES | {"s3 sink", "snowflake import"}),
    12: ({"snowflake import": refused("Snowflake import connector nodes are not supported in v12")},
         TABLES | {"s3 sink", "snowflake import"}),
    13: ({"snowflake import": refused("Snowflake connector nodes can only be added to Brevant DCR >= v14")},
         TABLES | {"snowflake import"}),
    14: ({"snowflake import": environment_ids("snowflake-python-environment") +
          ["x_script_0", "x_script_1", "x_main_script", "x_main_script_wrapped", "x_container"]},
         TABLES | {"snowflake import", "dataset sink"}),
    15: ({"table of an unknown static enclave": NO_DRIVER}, TABLES),
    16: ({}, {"table", "table dropping rows"}),
}


def compiled(version, nodes):
    """{element id: element} of the room of the raw leaf "r" and `nodes`, or the compile failure.
    The room also has the enclave specification that a Snowflake import's static files use."""
    document = json.loads(room(version, [raw_leaf("r", "R")] + nodes))
    document[f"v{version}"]["static"]["enclaveSpecifications"].append(dict(SPECIFICATIONS[0], id="quarlex.driver"))
    try:
        return elements_by_id(m.compile_data_science_data_room(json.dumps(document)))
    except OSError as error:
        return str(error)


def kind_elements(version, name):
    """The elements that the kind adds to the room of "r" alone, or its compile failure."""
    found = compiled(version, KINDS[name][1](version))
    if isinstance(found, str):
        return found
    support = compiled(version, [])
    return {i: e for i, e in found.items() if i not in support}


def ids(found):
    return found if isinstance(found, str) else list(found)


class VersionMatrixTest(unittest.TestCase):
    def test_every_kind_in_every_version(self):
        expected_ids, previous = {}, {}
        for version, (new_ids, changed) in MATRIX.items():
            expected_ids.update(new_ids)
            present = [name for name, (first, _) in KINDS.items() if first <= version]
            found = {name: kind_elements(version, name) for name in present}
            with self.subTest(version=version):
                self.assertEqual(sorted(expected_ids), sorted(present))
                self.assertEqual({name: ids(elements) for name, elements in found.items()},
                                 {name: expected_ids[name] for name in present})
                self.assertEqual({name for name in previous if found[name] != previous[name]}, changed)
            previous = found
        self.assertEqual(list(MATRIX), DATA_SCIENCE_VERSIONS)


if __name__ == "__main__":
    unittest.main()
