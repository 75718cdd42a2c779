"""Data science rooms of versions v15 and v16 through the module functions: v15 is v14 with the
table validation of generator v14, whose static nodes run on the static content enclave's own
protocol; v16 is v15 with generator v15. Both verify and chain commits, and rooms of older
versions compile as v16 once upgraded."""

import json
import unittest

import _tessel_py as m
from data_science_rooms import (PARTICIPANTS, VerifiedRoomCases, branch, commit_body, elements_by_id, every_kind,
                                failure, initial_pin, next_pin, raw_leaf, room, sql, wire)
from data_science_v9_nodes import AZURE, RAW, environment, exporter, script, table
from data_science_v9_nodes import every_kind as v9_kinds
from versions import DATA_SCIENCE_LATEST, tag

upgrade = m.upgrade_data_science_data_room_to_latest


def compiled(document):
    return elements_by_id(m.compile_data_science_data_room(document))


def nodes_with_a_table():
    return v9_kinds() + [table("t", "static", "python")]


def protocol(element):
    """(enclave specification id, worker protocol) of a branch element."""
    found = branch(element)
    return wire.field(found, 5).decode(), wire.field(wire.field(found, 4), 1)


def differing(a, b):
    return sorted(i for i in a.keys() | b.keys() if a.get(i) != b.get(i))


class V15TableValidationTest(unittest.TestCase):
    def test_only_the_static_validation_nodes_differ_from_v14(self):
        v14, v15 = (compiled(room(v, nodes_with_a_table(), PARTICIPANTS)) for v in (14, 15))
        statics = sorted(i for i in v15 if "validation" in i and protocol(v15[i])[0] == "static")
        self.assertEqual(differing(v14, v15), statics)
        # They run on the static content enclave's protocol (1) in v15, on the Python enclave's
        # (2) in v14; the containers run on the Python enclave's in both.
        for version, elements, expected in ((14, v14, ("static", 2)), (15, v15, ("static", 1))):
            with self.subTest(version=version):
                self.assertEqual({protocol(elements[i]) for i in statics}, {expected})
                self.assertEqual(protocol(elements["t_validation"]), ("python", 2))

    def test_the_enclaves_of_a_table_are_looked_up_python_first(self):
        cases = [
            (15, "unknown", "python", "No driver enclave specification found for 'unknown'"),
            (16, "unknown", "python", "No driver enclave specification found for 'unknown'"),
            (15, "unknown", "missing", "No python enclave specification found for 'missing'"),
            (16, "static", "missing", "No python enclave specification found for 'missing'"),
        ]
        for version, static, python, expected in cases:
            with self.subTest(version=version, static=static, python=python):
                document = room(version, [table("t", static, python)])
                self.assertEqual(failure(self, m.compile_data_science_data_room, document),
                                 "Failed to compile: " + expected)
        self.assertIn("t_validation", compiled(room(14, [table("t", "unknown", "python")])))


class V16Test(unittest.TestCase):
    def test_only_the_validation_requirements_differ_from_v15(self):
        v15, v16 = (compiled(room(v, nodes_with_a_table(), PARTICIPANTS)) for v in (15, 16))
        self.assertEqual(differing(v15, v16), ["__validation_python_env_env_requirements"])
        self.assertEqual(list(v15), list(v16))

    def test_a_commit_compiles_only_against_a_context_of_its_version(self):
        start = m.compile_data_science_data_room(room(15, [raw_leaf("r", "Raw")], commits=[]))
        added = json.dumps({"v16": commit_body("c1", sql("q", "Query", "r"), initial_pin())})
        self.assertEqual(failure(self, m.compile_data_science_commit, added, start.commit_context),
                         "Failed to compile: Incompatible compile context")


class UpgradeTest(unittest.TestCase):
    def test_a_v4_room_with_a_commit_compiles_as_the_latest_once_upgraded(self):
        added = commit_body("c1", sql("s", "Second", "t"), initial_pin())
        v4 = room(4, every_kind(), PARTICIPANTS, commits=[added])
        upgraded = upgrade(v4)
        self.assertEqual(list(json.loads(upgraded)), [tag(DATA_SCIENCE_LATEST)])
        output, before = (m.compile_data_science_data_room(document) for document in (upgraded, v4))
        latest = elements_by_id(output)
        # The nodes compile as in v4 but for the table's validation, of generator v15, and the data
        # owner's validation permissions, which follow each owner role from v9 on; so does the commit.
        self.assertEqual([i for i in differing(elements_by_id(before), latest) if "validation" not in i],
                         ["participant_owner@x.org"])
        self.assertEqual(output.commits, before.commits)
        self.assertEqual([i for i in latest if i.startswith("t_")], [
            "t_leaf", "t_validation_args", "t_validation_config", "t_validation", "t_validation_log",
            "t_validation_report", "t_validation_check"])
        self.assertEqual(m.verify_data_room(output.data_room, output.commits, output.high_level),
                         output.high_level.decode())
        second = commit_body("c2", sql("u", "Third", "s"), next_pin(output.commits))
        self.assertTrue(m.compile_data_science_commit(json.dumps({tag(DATA_SCIENCE_LATEST): second}),
                                                      output.commit_context).commit)

    def test_a_v15_room_compiles_as_the_latest_once_upgraded(self):
        added = [commit_body("c1", sql("s", "Second", "t"), initial_pin())]
        v15 = room(15, nodes_with_a_table(), PARTICIPANTS, commits=added)
        upgraded = upgrade(v15)
        self.assertEqual(upgraded, json.dumps(json.loads(v15.replace('"v15"', f'"{tag(DATA_SCIENCE_LATEST)}"')),
                                              separators=(",", ":")))
        outputs = [m.compile_data_science_data_room(document)
                   for document in (upgraded, room(DATA_SCIENCE_LATEST, nodes_with_a_table(), PARTICIPANTS,
                                                   commits=added))]
        self.assertEqual(*[(output.data_room, output.commits) for output in outputs])


class V15VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 15
    nodes = [raw_leaf("r", "Raw"), table("t", "static", "python", drop=True)]
    added = [environment("e"), script("p", "Py", {"python": {"customVirtualEnvironmentId": "e"}}, ("t",))]


class V16VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 16
    nodes = [raw_leaf("r", "Raw"), sql("q", "Query", "r")]
    added = [table("u", "static", "python"), exporter("x", AZURE, RAW, "r", "q")]


if __name__ == "__main__":
    unittest.main()
