"""Data science nodes of family V9 (v9 on) for the module tests of those versions: the
nodes of each kind, the connector stores and export types, and readers of the compiled
compute nodes and permissions."""

import json
import os
import subprocess
import sys

from data_science_rooms import computation, configuration, raw_leaf, table_leaf

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
import wire  # noqa: E402

PROTO = os.path.join(os.path.dirname(__file__), "..", "..", "proto")


def environment(node_id, static="static", scripting="python", memory=None):
    payload = {"staticContentSpecificationId": static, "scriptingSpecificationId": scripting,
               "requirementsTxtContent": "pandas==2.1\n"}
    if memory is not None:
        payload.update(minimumContainerMemorySize=memory, extraChunkCacheSizeToAvailableMemoryRatio=0.5)
    return computation(node_id, node_id.upper(), "environment", {"kind": {"python": payload}})


def script(node_id, name, language, dependencies=("r",)):
    return computation(node_id, name, "scripting", {
        "staticContentSpecificationId": "static", "scriptingSpecificationId": "python",
        "scriptingLanguage": language, "output": "/output", "mainScript": {"name": "main", "content": "print(1)"},
        "additionalScripts": [], "dependencies": list(dependencies), "enableLogsOnError": True,
        "enableLogsOnSuccess": False})


def importer(node_id, kind, credentials="r", specification="worker"):
    return computation(node_id, node_id.upper(), "importConnector",
                       {"kind": kind, "credentialsDependency": credentials, "specificationId": specification})


def exporter(node_id, kind, export_type, credentials=None, exported="p", specification="worker"):
    return computation(node_id, node_id.upper(), "exportConnector", {
        "kind": kind, "credentialsDependency": {"user": credentials} if credentials else "zirudidOra",
        "specificationId": specification, "dependency": {"name": exported, "exportType": export_type}})


AWS = {"aws": {"objectKey": "key", "bucket": "bucket", "region": "eu-west-1"}}
AWS_NO_KEY = {"aws": {"objectKey": None, "bucket": "bucket", "region": "eu-west-1"}}
GCS = {"gcs": {"objectKey": "key", "bucket": "bucket"}}
GCS_NO_KEY = {"gcs": {"objectKey": None, "bucket": "bucket"}}
AZURE = {"azure": []}
SNOWFLAKE = {"snowflake": {"warehouseName": "w", "databaseName": "d", "schemaName": "s", "tableName": "t",
                           "stageName": "g"}}
RAW, ALL_FILES, ONE_FILE = {"raw": []}, {"zipAllFiles": []}, {"zipSingleFile": "out.csv"}


def table(node_id, static, python, drop=None):
    leaf = table_leaf(node_id, node_id.upper())
    validation = leaf["kind"]["leaf"]["kind"]["table"]["validationNode"]
    validation.update(staticContentSpecificationId=static, pythonSpecificationId=python)
    if drop is not None:
        validation["dropInvalidRows"] = drop
    return leaf


def every_kind():
    return [
        raw_leaf("r", "Raw"),
        environment("e", memory=4096),
        script("p", "Py", {"python": {"customVirtualEnvironmentId": "e"}}),
        script("rs", "R", "r"),
        computation("q", "Query", "sql", {"specificationId": "sql", "statement": "SELECT 1", "privacyFilter": None,
                                          "dependencies": [{"tableName": "t", "nodeId": "e"}]}),
        importer("ia", AWS), importer("iz", AZURE), importer("ig", GCS),
        exporter("xa", AWS, RAW, "r"), exporter("xb", AWS, ALL_FILES), exporter("xs", AWS, ONE_FILE, "r"),
        exporter("xg", GCS, ONE_FILE), exporter("xz", AZURE, ONE_FILE, "r"),
        computation("v", "Preview", "preview", {"dependency": "e", "quotaBytes": 10}),
        computation("d", "Sink", "datasetSink", {
            "input": {"dependency": "p", "datasetName": "out", "inputDataType": {"raw": []}},
            "encryptionKeyDependency": {"dependency": "r", "isKeyHexEncoded": False}, "specificationId": "worker",
            "datasetImportId": None}),
    ]


# (id, compute node name, dependencies) of the compute nodes of every_kind(), in order.
EVERY_KIND_NODES = [
    ("r", "Raw", None),
    ("e_env_creation_script", "e_env_creation_script", []),
    ("e_env_requirements", "e_env_requirements", []),
    ("e_env_create", "e_env_create", ["e_env_creation_script", "e_env_requirements"]),
    ("e_env_report", "e_env_report", ["e_env_create"]),
    ("e_env_activation_script", "e_env_activation_script", []),
    ("p_main_script", "main", []),
    ("p_main_script_wrapped", "main_wrapped", []),
    ("p_container", "Py", ["p_main_script", "r", "p_main_script_wrapped", "e_env_create", "e_env_activation_script"]),
    ("rs_main_script", "main", []),
    ("rs_container", "R", ["rs_main_script", "r"]),
    ("q", "Query", ["e_env_create"]),
    ("ia", "IA", ["r"]), ("iz", "IZ", ["r"]), ("ig", "IG", ["r"]),
    ("xa", "XA", ["r", "p_container", "p_container"]),
    ("xb", "XB", ["p_container", "p_container"]),
    ("xs", "XS", ["r", "p_container"]),
    ("xg", "XG", ["p_container"]),
    ("xz", "XZ", ["r", "p_container"]),
    ("v", "Preview", None),
    ("d", "Sink", ["r", "p_container"]),
]


def compute_nodes(data_room):
    """{id: encoded ComputeNode} of the compute node elements, and their ids in order."""
    nodes = {}
    for element in wire.element_messages(data_room):
        if wire.describe_element(element)[1] == "compute node":
            nodes[wire.describe_element(element)[0]] = wire.field(element, 2)
    return nodes


def branch(compute_node):
    return wire.field(compute_node, 3)


def dependencies(compute_node):
    found = branch(compute_node)
    return None if found is None else [d.decode() for d in wire.repeated(found, 2)]


def decoded(message, compute_node):
    """protoc's text of the branch's worker configuration, one space between tokens."""
    result = subprocess.run(["protoc", f"--decode=worker_configurations.{message}", "-I", PROTO,
                             "worker_configurations.proto"], input=wire.unframe(wire.field(branch(compute_node), 1)),
                            capture_output=True, check=True)
    return " ".join(result.stdout.decode().split())


def permissions(data_room, user):
    """(kind number, target) of the user's permissions, in order."""
    for element in wire.element_messages(data_room):
        if wire.describe_element(element)[0] == "participant_" + user:
            listed = []
            for permission in wire.repeated(wire.field(element, 4), 2):
                kind, body = next(iter(wire.fields(permission)))
                listed.append((kind, wire.field(body, 1, b"").decode() if body else ""))
            return listed
    raise AssertionError(user)


# Permission kinds by field number of Permission.
EXECUTE, LEAF_CRUD, UPDATE_STATUS, RETRIEVE = 1, 2, 6, 12


# The room of `version` (v9 on) with an airlock and a data owner of "r", static or with `commits`.
def room(version, nodes, commits=None):
    body = configuration(version, nodes, [{"user": "owner@x.org", "permissions": [{"dataOwner": {"nodeId": "r"}}]}])
    body.update(enableAirlock=True)
    if commits is None:
        return json.dumps({f"v{version}": {"static": body}})
    return json.dumps({f"v{version}": {"interactive": {
        "initialConfiguration": body, "commits": commits, "enableAutomergeFeature": False}}})


def s3_sink(node_id, upload):
    return computation(node_id, "Sink", "s3Sink", {
        "specificationId": "worker", "endpoint": "https://store", "region": "eu-west-1",
        "credentialsDependencyId": "r", "uploadDependencyId": upload, "s3Provider": "Aws"})
