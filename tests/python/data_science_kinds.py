"""The data science node kinds of the version matrix: per kind, the first version that has it and
the nodes of its room beside the raw leaf "r" in a version."""

import json

from data_science_rooms import computation, dataset_sink, preview, raw_leaf, script, sql, table_leaf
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
