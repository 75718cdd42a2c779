"""Data science room, commit and node documents for the module tests of every version, and
the pins and failure texts the tests compare with."""

import base64
import hashlib
import json
import os
import sys

import _tessel_py as m

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
import wire  # noqa: E402

# A length-delimited AttestationSpecification of the Intel DCAP kind (mrenclave "abc").
ATTESTATION = base64.b64encode(bytes([7, 0x12, 5, 0x0A, 3]) + b"abc").decode()
SPECIFICATIONS = [{"id": spec, "attestationProtoBase64": ATTESTATION, "workerProtocol": protocol}
                  for spec, protocol in (("static", 1), ("python", 2), ("sql", 3), ("worker", 4))]
# With the enclave whose static content nodes serve a Snowflake import's files (v14 on).
SNOWFLAKE_SPECIFICATIONS = SPECIFICATIONS + [
    {"id": "quarlex.driver", "attestationProtoBase64": ATTESTATION, "workerProtocol": 5}]
ROOM_ID = "0123abcd"


def node(node_id, name, kind):
    return {"id": node_id, "name": name, "kind": kind}


def computation(node_id, name, kind, payload):
    return node(node_id, name, {"computation": {"kind": {kind: payload}}})


def table_leaf(node_id, name):
    return node(node_id, name, {"leaf": {"isRequired": True, "kind": {"table": {
        "columns": [{"name": "email", "dataFormat": {"isNullable": False, "dataType": "string"},
                     "validation": {"name": "email", "formatType": "EMAIL", "allowNull": False}}],
        "validationNode": {"staticContentSpecificationId": "static", "pythonSpecificationId": "python",
                           "validation": {"numRows": {"atLeast": 1}}}}}}})


def raw_leaf(node_id, name):
    return node(node_id, name, {"leaf": {"isRequired": False, "kind": {"raw": {}}}})


def sql(node_id, name, table_node="t"):
    return computation(node_id, name, "sql", {"specificationId": "sql", "statement": "SELECT * FROM t",
                                              "privacyFilter": {"minimumRowsCount": 5},
                                              "dependencies": [{"tableName": "t", "nodeId": table_node}]})


def script(node_id, name, language, main):
    return computation(node_id, name, "scripting", {
        "staticContentSpecificationId": "static", "scriptingSpecificationId": "python",
        "scriptingLanguage": language, "output": "/output", "mainScript": {"name": main, "content": "print(1)"},
        "additionalScripts": [], "dependencies": ["t"], "enableLogsOnError": True, "enableLogsOnSuccess": False})


def every_kind():
    return [
        table_leaf("t", "Table"),
        raw_leaf("r", "Raw"),
        sql("q", "Query"),
        computation("l", "Lite", "sqlite", {
            "staticContentSpecificationId": "static", "sqliteSpecificationId": "worker", "statement": "SELECT 1",
            "dependencies": [{"tableName": "r", "nodeId": "r"}], "enableLogsOnError": False,
            "enableLogsOnSuccess": False}),
        script("p", "Py", "python", "main.py"),
        script("rs", "R", "r", "main.R"),
        computation("y", "Synth", "syntheticData", {
            "staticContentSpecificationId": "static", "synthSpecificationId": "worker", "columns": [],
            "dependency": "r", "outputOriginalDataStatistics": False, "epsilon": 1.0, "enableLogsOnError": False,
            "enableLogsOnSuccess": False}),
        computation("k", "Sink", "s3Sink", {
            "specificationId": "worker", "endpoint": "https://store", "region": "eu-west-1",
            "credentialsDependencyId": "r", "uploadDependencyId": "q", "s3Provider": "Aws"}),
        computation("m", "Match", "match", {
            "staticContentSpecificationId": "static", "specificationId": "python", "output": "/output",
            "dependencies": ["t", "r"], "config": json.dumps({"query": {"==": [{"var": "t.email"}, {"var": "r.email"}]}}),
            "enableLogsOnError": True, "enableLogsOnSuccess": True}),
    ]


# (id, kind, compute node name, shape) of every element the nodes of every_kind() compile to.
EVERY_KIND_ELEMENTS = [
    ("t_leaf", "compute node", "Table_leaf", "leaf"),
    ("__validation_script", "compute node", "__validation_script", "branch"),
    ("__validation_check", "compute node", "__validation_check", "branch"),
    ("t_validation_config", "compute node", "t_validation_config", "branch"),
    ("t_validation", "compute node", "t_validation", "branch"),
    ("t_validation_report", "compute node", "t_validation_report", "branch"),
    ("t_validation_check", "compute node", "t_validation_check", "branch"),
    ("r", "compute node", "Raw", "leaf"),
    ("q", "compute node", "Query", "branch"),
    ("l_configuration", "compute node", "Lite_configuration", "branch"),
    ("l_container", "compute node", "Lite", "branch"),
    ("p_main_script", "compute node", "main.py", "branch"),
    ("p_main_script_wrapped", "compute node", "main.py_wrapped", "branch"),
    ("p_container", "compute node", "Py", "branch"),
    ("rs_main_script", "compute node", "main.R", "branch"),
    ("rs_container", "compute node", "R", "branch"),
    ("y_configuration", "compute node", "Synth_configuration", "branch"),
    ("y_container", "compute node", "Synth", "branch"),
    ("k", "compute node", "Sink", "branch"),
    ("m_matching_config", "compute node", "m_matching_config", "branch"),
    ("m_script", "compute node", "m_script", "branch"),
    ("m_match_node", "compute node", "m_match_node", "branch"),
    ("m_match_filter_script", "compute node", "m_match_filter_script", "branch"),
    ("m_match_filter_node", "compute node", "Match", "branch"),
]


# The flags each version adds to the configuration, by the first version that has them.
LATER_FLAGS = {5: "enableAllowEmptyFilesInValidation", 6: "enableAirlock", 8: "enableForceSparkValidation"}


def configuration(version, nodes, participants, specifications=SPECIFICATIONS):
    document = {
        "id": "room", "title": "Room", "description": "A room", "participants": participants, "nodes": nodes,
        "enableDevelopment": False, "enclaveRootCertificatePem": "PEM", "enclaveSpecifications": specifications,
        "dcrSecretIdBase64": None, "enableServersideWasmValidation": False, "enableTestDatasets": False,
        "enablePostWorker": False, "enableSqliteWorker": False, "enableSafePythonWorkerStacktrace": False,
    }
    document.update({flag: False for since, flag in LATER_FLAGS.items() if since <= version})
    return document


PARTICIPANTS = [
    {"user": "owner@x.org", "permissions": [{"dataOwner": {"nodeId": "t"}}, {"dataOwner": {"nodeId": "r"}}]},
    {"user": "analyst@x.org", "permissions": [{"analyst": {"nodeId": "q"}}, {"manager": {}}]},
]


def room(version, nodes, participants=(), commits=None, specifications=SPECIFICATIONS):
    """A static room, or an interactive one when `commits` is a list."""
    body = configuration(version, nodes, list(participants), specifications)
    if commits is None:
        return json.dumps({f"v{version}": {"static": body}})
    return json.dumps({f"v{version}": {"interactive": {
        "initialConfiguration": body, "commits": commits, "enableAutomergeFeature": False}}})


def pin_text(pin):
    return pin.hex()


def initial_pin(room_id=ROOM_ID):
    return hashlib.sha256(bytes.fromhex(room_id)).digest()


def next_pin(commits, room_id=ROOM_ID):
    """The pin after the length-delimited commits: SHA-256 of the id bytes and the SHA-256
    of each commit's plain encoding."""
    digests = b"".join(hashlib.sha256(wire.unframe(c)).digest() for c in commits)
    return hashlib.sha256(bytes.fromhex(room_id) + digests).digest()


def commit_body(commit_id, new_node, pin, analysts=("analyst@x.org",), room_id=ROOM_ID):
    return {"id": commit_id, "name": commit_id.upper(), "enclaveDataRoomId": room_id, "historyPin": pin_text(pin),
            "kind": {"addComputation": {"node": new_node, "analysts": list(analysts), "enclaveSpecifications": []}}}


def commit(version, *args, **kwargs):
    return json.dumps({f"v{version}": commit_body(*args, **kwargs)})


def failure(test, function, *args):
    """The OSError text of a call; texts among the arguments are passed as UTF-8 bytes to
    the verifiers, which take byte sequences."""
    if function in (m.verify_data_room, m.verify_configuration_commit):
        args = [a.encode() if isinstance(a, str) else a for a in args]
    with test.assertRaises(OSError) as caught:
        function(*args)
    return str(caught.exception)


# The sanitizer tree, where a verify costs many times more, changes every BYTE_STRIDE-th byte
# and the first and last 16; the normal tree changes every byte.
BYTE_STRIDE = int(os.environ.get("TESSEL_CHANGED_BYTE_STRIDE", "1"))


def mutations(data, half=None):
    """`data` with one byte changed, for every position (of the first or second half only,
    when `half` is 0 or 1; a sample of them under TESSEL_CHANGED_BYTE_STRIDE)."""
    positions = range(len(data))
    if half is not None:
        middle = len(data) // 2
        positions = positions[:middle] if half == 0 else positions[middle:]
    edges = set(range(16)) | set(range(len(data) - 16, len(data)))
    positions = [p for p in positions if p % BYTE_STRIDE == 0 or p in edges]
    for position in positions:
        changed = bytearray(data)
        changed[position] ^= 0x01
        yield position, bytes(changed)


def preview(node_id, name, dependency, quota=1024):
    return computation(node_id, name, "preview", {"dependency": dependency, "quotaBytes": quota})


def aws(object_key="data.csv", bucket="my.bucket", region="eu-west-1"):
    return {"aws": {"objectKey": object_key, "bucket": bucket, "region": region}}


def import_connector(node_id, name, credentials, kind=None, specification="worker"):
    return computation(node_id, name, "importConnector", {
        "kind": kind or aws(), "credentialsDependency": credentials, "specificationId": specification})


def export_connector(node_id, name, credentials, exported, export_type, kind=None, specification="worker"):
    return computation(node_id, name, "exportConnector", {
        "kind": kind or aws(), "credentialsDependency": credentials, "specificationId": specification,
        "dependency": {"name": exported, "exportType": export_type}})


def dataset_sink(node_id, name, key, source, input_type, import_id=None, specification="worker"):
    return computation(node_id, name, "datasetSink", {
        "input": {"dependency": source, "datasetName": "Stored", "inputDataType": input_type},
        "encryptionKeyDependency": {"dependency": key, "isKeyHexEncoded": True},
        "specificationId": specification, "datasetImportId": import_id})


def v6_kinds():
    return [
        preview("v", "Preview", "m", quota=2**64 - 1),
        import_connector("i", "Import", "t"),
        export_connector("e", "Export", "r", "t", {"zipSingleFile": "a.csv"}),
        dataset_sink("d", "Sink", "r", "t", {"zip": {"files": ["b.csv", "a.csv"]}}, import_id="import-1"),
    ]


V6_KIND_ELEMENTS = [("v", "compute node", "Preview", "airlock"), ("i", "compute node", "Import", "branch"),
                    ("e", "compute node", "Export", "branch"), ("d", "compute node", "Sink", "branch")]


def compute_node(element):
    return wire.field(element, 2)


def branch(element):
    return wire.field(compute_node(element), 3)


def worker_config(element):
    return wire.unframe(wire.field(branch(element), 1))


def dependencies(element):
    return [d.decode() for d in wire.repeated(branch(element), 2)]


def elements_by_id(output):
    return {wire.describe_element(e)[0]: e for e in wire.element_messages(output.data_room)}


def permission_list(element):
    """(permission number, node id or None) of a user permission element, in order."""
    listed = []
    for permission in wire.repeated(wire.field(element, 4), 2):
        number, content = next(wire.fields(permission))
        target = wire.field(content, 1)
        listed.append((number, target.decode() if target is not None else None))
    return listed


EXECUTE, LEAF_CRUD, RETRIEVE_RESULT, UPDATE_STATUS = 1, 2, 12, 6
# The base list of a static room without development.
BASE = [(5, None), (4, None), (3, None), (7, None), (8, None), (13, None), (14, None)]


class VerifiedRoomCases:
    """Tests of a room of `version` with the nodes `nodes` and two commits adding `added`:
    its compile outputs verify, and fail with one byte changed anywhere. Mixed into a
    TestCase that sets the three (and the room's enclave specifications, where it needs others)."""

    version = None
    nodes = ()
    added = ()
    specifications = SPECIFICATIONS
    run_tests_apart = True  # each byte-change test verifies thousands of rooms (cmake/list_test_classes.py)

    @classmethod
    def setUpClass(cls):
        tag = f"v{cls.version}"
        start = m.compile_data_science_data_room(room(cls.version, cls.nodes, commits=[],
                                                      specifications=cls.specifications))
        cls.first = commit_body("c1", cls.added[0], initial_pin())
        first = m.compile_data_science_commit(json.dumps({tag: cls.first}), start.commit_context)
        cls.second = commit_body("c2", cls.added[1], next_pin([first.commit]))
        cls.second_text = json.dumps({tag: cls.second})
        cls.output = m.compile_data_science_data_room(room(cls.version, cls.nodes, commits=[cls.first, cls.second],
                                                           specifications=cls.specifications))
        cls.context_after_first = first.commit_context

    def assert_fails_as_changed(self, function, *args):
        text = failure(self, function, *args)
        self.assertTrue(text.startswith("Failed to verify: failed to decode ") or
                        (text.startswith("Failed to verify: Expected: ") and " but got: " in text), text)

    def test_outputs_verify(self):
        self.assertEqual(m.verify_data_room(self.output.data_room, self.output.commits, self.output.high_level),
                         self.output.high_level.decode())
        self.assertEqual(m.verify_configuration_commit(self.output.commits[1], self.second_text.encode(),
                                                       self.context_after_first),
                         json.dumps(json.loads(self.second_text), separators=(",", ":")))

    # Each half of the bytes is a test of its own, so that ctest -j runs them side by side.
    def check_changed_bytes_of_the_room(self, half):
        for position, changed in mutations(self.output.data_room, half):
            with self.subTest(position=position):
                self.assert_fails_as_changed(m.verify_data_room, changed, self.output.commits, self.output.high_level)

    def check_changed_bytes_of_a_commit(self, half):
        for position, changed in mutations(self.output.commits[1], half):
            with self.subTest(position=position):
                self.assert_fails_as_changed(m.verify_data_room, self.output.data_room,
                                             [self.output.commits[0], changed], self.output.high_level)
                self.assert_fails_as_changed(m.verify_configuration_commit, changed, self.second_text.encode(),
                                             self.context_after_first)

    def test_any_changed_byte_of_the_room_fails_in_its_first_half(self):
        self.check_changed_bytes_of_the_room(0)

    def test_any_changed_byte_of_the_room_fails_in_its_second_half(self):
        self.check_changed_bytes_of_the_room(1)

    def test_any_changed_byte_of_a_commit_fails_in_its_first_half(self):
        self.check_changed_bytes_of_a_commit(0)

    def test_any_changed_byte_of_a_commit_fails_in_its_second_half(self):
        self.check_changed_bytes_of_a_commit(1)
