"""Data science rooms of versions v7 and v8: the V6 node family compiled as in v6 except the
table leaf (validation generators v4 and v6 with their log node, driver nodes on the static
content specification's protocol, v8's force-Spark switch), verification, commits chained
and rebased, and the error texts."""

import copy
import json
import unittest

import _tessel_py as m
from data_science_rooms import (PARTICIPANTS, VerifiedRoomCases, branch, commit, elements_by_id, every_kind, failure,
                                initial_pin, next_pin, preview, raw_leaf, room, sql, table_leaf, v6_kinds, wire,
                                worker_config)

SPECIFICATION_PROTOCOLS = {"static": 1, "python": 2}


def element_ids(output):
    return [wire.describe_element(e)[0] for e in wire.element_messages(output.data_room)]


def protocol(element):
    return wire.field(wire.field(branch(element), 4), 1)


def command(element):
    return [argument.decode() for argument in wire.repeated(wire.field(worker_config(element), 1), 1)]


def with_force_spark(document_text, value):
    document = json.loads(document_text)
    version, body = next(iter(document.items()))
    configuration = body["static"] if "static" in body else body["interactive"]["initialConfiguration"]
    configuration["enableForceSparkValidation"] = value
    return json.dumps(document)


class TableLeafTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.nodes = every_kind() + v6_kinds()
        cls.outputs = {v: m.compile_data_science_data_room(room(v, cls.nodes, PARTICIPANTS)) for v in (6, 7, 8)}

    def test_the_log_node_follows_the_validation_node(self):
        v6 = element_ids(self.outputs[6])
        at = v6.index("t_validation") + 1
        for version in (7, 8):
            with self.subTest(version=version):
                self.assertEqual(element_ids(self.outputs[version]), v6[:at] + ["t_validation_log"] + v6[at:])

    def test_every_other_element_is_as_in_v6(self):
        v6 = elements_by_id(self.outputs[6])
        validation = {"__validation_script", "__validation_check", "t_validation_config", "t_validation",
                      "t_validation_report", "t_validation_check", "t_validation_log"}
        for version in (7, 8):
            with self.subTest(version=version):
                elements = elements_by_id(self.outputs[version])
                self.assertEqual({k: e for k, e in elements.items() if k not in validation},
                                 {k: e for k, e in v6.items() if k not in validation})

    def test_driver_nodes_run_with_the_static_content_protocol(self):
        for version, driver in ((6, SPECIFICATION_PROTOCOLS["python"]), (7, SPECIFICATION_PROTOCOLS["static"]),
                                (8, SPECIFICATION_PROTOCOLS["static"])):
            with self.subTest(version=version):
                elements = elements_by_id(self.outputs[version])
                self.assertEqual(wire.field(branch(elements["t_validation_config"]), 5), b"static")
                self.assertEqual(protocol(elements["t_validation_config"]), driver)
                self.assertEqual(protocol(elements["t_validation"]), SPECIFICATION_PROTOCOLS["python"])

    def test_force_spark_comes_from_the_configuration_and_not_from_commits(self):
        leaf = [table_leaf("t", "Table")]
        for version, value, forced in ((7, True, False), (8, False, False), (8, True, True)):
            with self.subTest(version=version, value=value):
                text = room(version, leaf)
                if version == 8:
                    text = with_force_spark(text, value)
                output = m.compile_data_science_data_room(text)
                self.assertEqual(command(elements_by_id(output)["t_validation"])[-1] == "--force-spark", forced)
        start = m.compile_data_science_data_room(with_force_spark(room(8, [], commits=[]), True))
        added = m.compile_data_science_commit(commit(8, "c1", table_leaf("t2", "T2"), initial_pin(), analysts=()),
                                              start.commit_context)
        modifications = wire.repeated(wire.unframe(added.commit), 5)
        commands = [command(wire.field(wire.field(mod, 1), 1)) for mod in modifications
                    if wire.describe_element(wire.field(wire.field(mod, 1), 1))[0] == "t2_validation"]
        self.assertEqual(len(commands), 1)
        self.assertNotIn("--force-spark", commands[0])

    def test_error_texts(self):
        def leaf_with(**validation_node):
            leaf = copy.deepcopy(table_leaf("t", "Table"))
            leaf["kind"]["leaf"]["kind"]["table"]["validationNode"].update(validation_node)
            return leaf

        cases = [
            (leaf_with(staticContentSpecificationId="nope"), "No driver enclave specification found for 'nope'"),
            (leaf_with(staticContentSpecificationId="nope", pythonSpecificationId="gone"),
             "No python enclave specification found for 'gone'"),
            (preview("v", "V", "zz"), "No node found for 'zz'"),
            (sql("q", "Q", "zz"), "No node found for 'zz'"),
        ]
        for version in (7, 8):
            for node, expected in cases:
                with self.subTest(version=version, expected=expected):
                    self.assertEqual(failure(self, m.compile_data_science_data_room, room(version, [node])),
                                     "Failed to compile: " + expected)
        # v6 does not look the driver's specification up.
        m.compile_data_science_data_room(room(6, [leaf_with(staticContentSpecificationId="nope")]))


class V7VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 7
    nodes = [raw_leaf("r", "Raw"), sql("q", "Query", "r")]
    added = [raw_leaf("u", "Other"), preview("v", "Preview", "u")]


class V8VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 8
    nodes = [raw_leaf("r", "Raw"), sql("q", "Query", "r")]
    added = [raw_leaf("u", "Other"), preview("v", "Preview", "u")]


class TableVerifyTest(unittest.TestCase):
    def test_tables_verify_and_a_changed_log_node_fails(self):
        for version in (7, 8):
            with self.subTest(version=version):
                text = room(version, [table_leaf("t", "Table")], commits=[])
                if version == 8:
                    text = with_force_spark(text, True)
                output = m.compile_data_science_data_room(text)
                self.assertEqual(m.verify_data_room(output.data_room, [], output.high_level),
                                 output.high_level.decode())
                changed = output.data_room.replace(b"t_validation_log", b"t_validation_log"[:-1] + b"x")
                self.assertTrue(failure(self, m.verify_data_room, changed, [], output.high_level)
                                .startswith("Failed to verify: Expected: (DataRoom {"))


class RebaseTest(unittest.TestCase):
    def test_commits_chain_and_rebase(self):
        for version in (7, 8):
            with self.subTest(version=version):
                start = m.compile_data_science_data_room(room(version, [raw_leaf("r", "R")], commits=[]))
                first = m.compile_data_science_commit(commit(version, "c1", sql("q1", "Q1", "r"), initial_pin()),
                                                      start.commit_context)
                rebased = m.compile_data_science_commit(commit(version, "c2", sql("q2", "Q2", "r"), initial_pin()),
                                                        first.commit_context)
                self.assertEqual(wire.field(wire.unframe(rebased.commit), 4), initial_pin())
                self.assertEqual(failure(self, m.compile_data_science_commit,
                                         commit(version, "c3", sql("q1", "Q1", "r"), initial_pin()),
                                         rebased.commit_context),
                                 "Failed to compile: Merge conflict: Trying to add node that was added previously")
                after = m.compile_data_science_commit(
                    commit(version, "c3", sql("q3", "Q3", "r"), next_pin([first.commit, rebased.commit])),
                    rebased.commit_context)
                replayed = m.compile_data_science_data_room(room(version, [raw_leaf("r", "R")], commits=[
                    json.loads(commit(version, "c1", sql("q1", "Q1", "r"), initial_pin()))[f"v{version}"],
                    json.loads(commit(version, "c2", sql("q2", "Q2", "r"), initial_pin()))[f"v{version}"],
                    json.loads(commit(version, "c3", sql("q3", "Q3", "r"),
                                      next_pin([first.commit, rebased.commit])))[f"v{version}"]]))
                self.assertEqual(replayed.commits, [first.commit, rebased.commit, after.commit])


if __name__ == "__main__":
    unittest.main()
