"""Every data science node kind compiled in every version that has it: the element ids of its
room per version, and which kinds compile to other bytes than in the version before, so a
change of one version's parameters shows where it spreads."""

import json
import unittest

import _tessel_py as m
from versions import DATA_SCIENCE_VERSIONS
from data_science_rooms import (SPECIFICATIONS, computation, dataset_sink, elements_by_id, preview, raw_leaf, room,
                                script, sql, table_leaf)
from data_science_v9_nodes import AWS, AZURE, GCS, SNOWFLAKE, environment


def family(version):
    return 2 if version < 6 else 6 if version < 9 else 9


def scripting(language, environment_id=None):
    def build(version):
        node = script("x", "X", language, "main")
        payload = node["kind"]["computation"]["kind"]["scripting"]
        payload["dependencies"] = ["r"]
        if family(version) == 9 and language == "python":
            payload["scriptingLanguage"] = {"python": {"customVirtualEnvironmentId": environment_id}}
        return [node]
    return build


def connector(direction, store, export_type=None):
    def build(version):
        payload = {"kind": store, "credentialsDependency": "r", "specificationId": "worker"}
        if direction == "exportConnector":
            payload.update(dependency={"name": "r", "exportType": export_type})
            if family(version) == 9:
                payload.update(credentialsDependency={"user": "r"})
        return [computation("x", "X", direction, payload)]
    return build


def table_with(**validation_node):
    def build(version):
        leaf = table_leaf("x", "X")
        leaf["kind"]["leaf"]["kind"]["table"]["validationNode"].update(validation_node)
        return [leaf]
    return build


def payload_of(kind, payload):
    return lambda version: [computation("x", "X", kind, payload)]


# name: (first version, the nodes of the kind's room after the raw leaf "r" for `version`).
KINDS = {
    "raw leaf": (4, lambda version: [raw_leaf("x", "X")]),
    "table": (4, lambda version: [table_leaf("x", "X")]),
    "table dropping rows": (4, table_with(dropInvalidRows=True)),
    "table of an unknown static enclave": (4, table_with(staticContentSpecificationId="unknown")),
    "sql": (4, lambda version: [sql("x", "X", "r")]),
    "sqlite": (4, payload_of("sqlite", {
        "staticContentSpecificationId": "static", "sqliteSpecificationId": "worker", "statement": "SELECT 1",
        "dependencies": [{"tableName": "r", "nodeId": "r"}], "enableLogsOnError": False,
        "enableLogsOnSuccess": False})),
    "python": (4, scripting("python")),
    "r": (4, scripting("r")),
    "synthetic data": (4, payload_of("syntheticData", {
        "staticContentSpecificationId": "static", "synthSpecificationId": "worker", "columns": [], "dependency": "r",
        "outputOriginalDataStatistics": False, "epsilon": 1.0, "enableLogsOnError": False,
        "enableLogsOnSuccess": False})),
    "s3 sink": (4, payload_of("s3Sink", {
        "specificationId": "worker", "endpoint": "https://store", "region": "eu-west-1",
        "credentialsDependencyId": "r", "uploadDependencyId": "r", "s3Provider": "Aws"})),
    "match": (4, payload_of("match", {
        "staticContentSpecificationId": "static", "specificationId": "python", "output": "/output",
        "dependencies": ["r"], "config": json.dumps({"query": {"==": [{"var": "r.email"}, {"var": "r.email"}]}}),
        "enableLogsOnError": True, "enableLogsOnSuccess": True})),
    "post": (4, payload_of("post", {"specificationId": "worker", "dependency": "r", "useMockBackend": False})),
    "preview": (6, lambda version: [preview("x", "X", "r")]),
    "aws import": (6, connector("importConnector", AWS)),
    "aws export": (6, connector("exportConnector", AWS, {"zipAllFiles": []})),
    "dataset sink": (6, lambda version: [dataset_sink("x", "X", "r", "r", {"zip": {"files": ["a.csv"]}})]),
    "azure import": (9, connector("importConnector", AZURE)),
    "gcs import": (9, connector("importConnector", GCS)),
    "snowflake import": (9, connector("importConnector", SNOWFLAKE)),
    "azure export": (9, connector("exportConnector", AZURE, {"zipSingleFile": "a.csv"})),
    "gcs export": (9, connector("exportConnector", GCS, {"raw": []})),
    "environment": (9, lambda version: [environment("x")]),
    "python in an environment": (9, lambda version: [environment("e")] + scripting("python", "e")(version)),
}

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
