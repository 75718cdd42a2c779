"""Data science rooms of versions v12 and v13 through the module functions: every node kind
compiles to its element list, v12 differs from v11 only in its table validation, its S3 sinks
and its Snowflake refusal, v13 from v12 only in its table validation and its Snowflake refusal,
and the rooms of both verify and chain commits."""

import json
import unittest

import _tessel_py as m
import data_science_rooms
from data_science_rooms import (ROOM_ID, VerifiedRoomCases, commit_body, dependencies, elements_by_id, failure,
                                initial_pin, next_pin, raw_leaf, sql, wire)
from data_science_v9_nodes import AWS, AZURE, GCS, SNOWFLAKE, decoded, importer, room, s3_sink, table
from data_science_v9_nodes import EVERY_KIND_NODES as V9_EVERY_KIND_NODES
from data_science_v9_nodes import every_kind as v9_kinds


def every_kind():
    """Every node kind: the V9 kinds of the v9 tests, then a table leaf, an SQLite, a synthetic
    data, an S3 sink and a match computation."""
    return v9_kinds() + [n for n in data_science_rooms.every_kind() if n["id"] in ("t", "l", "y", "k", "m")]


# (id, compute node name, shape, dependencies) of the compute nodes that every_kind() adds
# to those of the v9 tests: the table leaf with the shared validation environment, then the
# other kinds.
ADDED_NODES = [
    ("t_leaf", "Table_leaf", "leaf", None),
    ("__validation_python_env_env_creation_script", "__validation_python_env_env_creation_script", "branch", []),
    ("__validation_python_env_env_requirements", "__validation_python_env_env_requirements", "branch", []),
    ("__validation_python_env_env_create", "__validation_python_env_env_create", "branch",
     ["__validation_python_env_env_creation_script", "__validation_python_env_env_requirements"]),
    ("__validation_python_env_env_report", "__validation_python_env_env_report", "branch",
     ["__validation_python_env_env_create"]),
    ("__validation_python_env_env_activation_script", "__validation_python_env_env_activation_script", "branch", []),
    ("__validation_script", "__validation_script", "branch", []),
    ("__validation_check", "__validation_check", "branch", []),
    ("t_validation_args", "t_validation_config", "branch", []),
    ("t_validation_config", "t_validation_config", "branch", []),
    ("t_validation", "t_validation", "branch",
     ["t_leaf", "__validation_script", "t_validation_config", "t_validation_args",
      "__validation_python_env_env_create", "__validation_python_env_env_activation_script"]),
    ("t_validation_log", "t_validation_log", "branch", ["t_validation"]),
    ("t_validation_report", "t_validation_report", "branch", ["t_validation"]),
    ("t_validation_check", "t_validation_check", "branch", ["t_validation", "__validation_check"]),
    ("l_configuration", "Lite_configuration", "branch", []),
    ("l_container", "Lite", "branch", ["r", "l_configuration"]),
    ("y_configuration", "Synth_configuration", "branch", []),
    ("y_container", "Synth", "branch", ["y_configuration", "r"]),
    ("k", "Sink", "branch", ["r", "q"]),
    ("m_matching_config", "m_matching_config", "branch", []),
    ("m_script", "m_script", "branch", []),
    ("m_match_node", "m_match_node", "branch", ["t_validation", "t_validation_check", "r", "m_matching_config",
                                                "m_script"]),
    ("m_match_filter_script", "m_match_filter_script", "branch", []),
    ("m_match_filter_node", "Match", "branch", ["m_match_node", "m_match_filter_script"]),
]
EVERY_KIND_NODES = [(i, name, "airlock" if i == "v" else "leaf" if deps is None else "branch", deps)
                    for i, name, deps in V9_EVERY_KIND_NODES] + ADDED_NODES


def compute_node_list(output):
    """(id, name, shape, dependencies) of every compute node element, in order."""
    listed = []
    for element in wire.element_messages(output.data_room):
        element_id, kind, name, shape = wire.describe_element(element)
        if kind == "compute node":
            listed.append((element_id, name, shape, dependencies(element) if shape == "branch" else None))
    return listed


# The refusal of a Snowflake import, by version.
SNOWFLAKE_REFUSALS = {12: "Snowflake import connector nodes are not supported in v12",
                      13: "Snowflake connector nodes can only be added to Brevant DCR >= v14"}


def requirements(elements):
    return wire.static_file(elements["__validation_python_env_env_requirements"])


class ElementsTest(unittest.TestCase):
    def test_every_kind_compiles_to_its_elements(self):
        for version in (12, 13):
            with self.subTest(version=version):
                self.assertEqual(compute_node_list(m.compile_data_science_data_room(room(version, every_kind()))),
                                 EVERY_KIND_NODES)

    def test_imports_of_every_store_compile_and_snowflake_is_refused_with_the_version_text(self):
        nodes = [raw_leaf("r", "Raw"), importer("ia", AWS), importer("ig", GCS), importer("iz", AZURE)]
        for version, text in SNOWFLAKE_REFUSALS.items():
            with self.subTest(version=version):
                compiled = elements_by_id(m.compile_data_science_data_room(room(version, nodes)))
                self.assertEqual([dependencies(compiled[i]) for i in ("ia", "ig", "iz")], [["r"]] * 3)
                self.assertEqual(failure(self, m.compile_data_science_data_room,
                                         room(version, nodes + [importer("is", SNOWFLAKE)])),
                                 "Failed to compile: " + text)
                # The refusal comes after the lookups of the credentials and the enclave specification.
                self.assertEqual(failure(self, m.compile_data_science_data_room,
                                         room(version, nodes + [importer("is", SNOWFLAKE, specification="none")])),
                                 "Failed to compile: No enclave specification found for 'none'")


class V12DifferencesTest(unittest.TestCase):
    def test_only_the_validation_requirements_and_the_s3_sink_differ_from_v11(self):
        nodes = every_kind() + [s3_sink("u", "t")]
        v11, v12 = (elements_by_id(m.compile_data_science_data_room(room(v, nodes))) for v in (11, 12))
        differing = sorted(i for i in v11.keys() | v12.keys() if v11.get(i) != v12.get(i))
        self.assertEqual(differing, ["__validation_python_env_env_requirements", "k", "u"])
        self.assertEqual([requirements(v) for v in (v11, v12)],
                         [b"lumq_validation==0.1.2\n", b"lumq_validation==0.1.3"])
        # After its source, v12's upload entry selects all files, zipped (field 2), as before v11.
        self.assertEqual([v["u"].split(b"t_validation")[1][:1] == b"\x12" for v in (v11, v12)], [False, True])
        self.assertEqual(decoded("ObjectUploadConfiguration", wire.field(v12["u"], 2)),
                         'endpoint: "https://store" region: "eu-west-1" '
                         'uploads { source: "t_validation" zip { all_files { } } } '
                         'credentials_dependency { dependency: "r" }')

    def test_dropping_invalid_rows_reaches_the_validation_arguments(self):
        for drop in (False, True):
            document = room(12, [raw_leaf("r", "Raw"), table("t", "static", "python", drop=drop)])
            with self.subTest(drop=drop):
                arguments = json.loads(wire.static_file(elements_by_id(
                    m.compile_data_science_data_room(document))["t_validation_args"]))
                self.assertEqual(arguments["should_drop_invalid_rows"], drop)


class V13DifferencesTest(unittest.TestCase):
    def test_one_room_as_v12_and_as_v13_differs_only_in_the_validation_requirements(self):
        v12, v13 = (elements_by_id(m.compile_data_science_data_room(room(v, every_kind()))) for v in (12, 13))
        self.assertEqual(list(v13), list(v12))
        self.assertEqual([i for i in v12 if v12[i] != v13[i]], ["__validation_python_env_env_requirements"])
        self.assertEqual([requirements(v) for v in (v12, v13)], [b"lumq_validation==0.1.3", b"lumq_validation==0.1.4"])

    def test_one_commit_as_v12_and_as_v13_compiles_to_the_same_bytes(self):
        outputs = []
        for version in (12, 13):
            start = m.compile_data_science_data_room(room(version, every_kind(), commits=[]))
            added = commit_body("c1", s3_sink("u", "t"), initial_pin(), analysts=("owner@x.org", "new@x.org"))
            compiled = m.compile_data_science_commit(json.dumps({f"v{version}": added}), start.commit_context)
            outputs.append(compiled.commit)
        self.assertEqual(outputs[1], outputs[0])


class V13CommitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start = m.compile_data_science_data_room(room(13, [raw_leaf("r", "Raw")], commits=[]))
        cls.start = start.commit_context
        first = m.compile_data_science_commit(
            json.dumps({"v13": commit_body("c1", sql("q", "Q", "r"), initial_pin())}), cls.start)
        cls.after_first = first.commit_context
        cls.latest = next_pin([first.commit])

    def compile(self, context, node_id="s", pin=None, room_id=ROOM_ID):
        """Compiles a commit adding an SQL node; `pin` is the pin's bytes or its text."""
        body = commit_body("c2", sql(node_id, "S", "r"), initial_pin(), room_id=room_id)
        if pin is not None:
            body["historyPin"] = pin if isinstance(pin, str) else pin.hex()
        return m.compile_data_science_commit(json.dumps({"v13": body}), context)

    def test_the_pin_of_any_point_is_accepted_in_either_case(self):
        for pin in (initial_pin().hex().upper(), self.latest.hex(), self.latest.hex().upper()):
            with self.subTest(pin=pin):
                self.assertEqual(wire.field(wire.unframe(self.compile(self.after_first, pin=pin).commit), 4),
                                 bytes.fromhex(pin))

    def test_refusals(self):
        unknown = "Failed to compile: History pin does not refer to an existing history"
        cases = [
            (self.start, {"pin": initial_pin().hex()[:63]},
             "Failed to compile: Failed to decode history_pin: Odd number of digits"),
            (self.start, {"pin": initial_pin().hex()[:62]}, unknown),
            (self.start, {"pin": initial_pin().hex() + "00"}, unknown),
            (self.start, {"pin": self.latest}, unknown),
            (self.start, {"room_id": "0g"},
             "Failed to compile: Failed to decode enclave_data_room_id: Invalid character 'g' at position 1"),
            (self.after_first, {"node_id": "q", "pin": self.latest},
             "Failed to compile: Node with id q already exists"),
            (self.after_first, {"node_id": "q"},
             "Failed to compile: Merge conflict: Trying to add node that was added previously"),
        ]
        for context, arguments, expected in cases:
            with self.subTest(**{k: str(v) for k, v in arguments.items()}):
                with self.assertRaises(OSError) as caught:
                    self.compile(context, **arguments)
                self.assertEqual(str(caught.exception), expected)


class V12VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 12
    nodes = [raw_leaf("r", "Raw"), table("t", "static", "python", drop=True)]
    added = [s3_sink("k", "t"), importer("i", AZURE)]


class CommitTest(unittest.TestCase):
    def test_a_commit_of_a_snowflake_import_is_refused(self):
        for version, text in SNOWFLAKE_REFUSALS.items():
            start = m.compile_data_science_data_room(room(version, [raw_leaf("r", "Raw")], commits=[]))
            added = json.dumps({f"v{version}": commit_body("c1", importer("i", SNOWFLAKE), initial_pin())})
            with self.subTest(version=version):
                self.assertEqual(failure(self, m.compile_data_science_commit, added, start.commit_context),
                                 "Failed to compile: " + text)



class V13VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 13
    nodes = [raw_leaf("r", "Raw"), table("t", "static", "python")]
    added = [importer("i", GCS, credentials="t"), table("u", "static", "python", drop=True)]


if __name__ == "__main__":
    unittest.main()
