"""Data science rooms of versions v10 and v11 through the module functions: v10 compiles as v9
does, v11 differs only in its table validation and S3 sinks, both verify and chain commits."""

import json
import unittest

import _tessel_py as m
from data_science_rooms import VerifiedRoomCases, commit_body, elements_by_id, failure, initial_pin, raw_leaf, sql
from data_science_v9_nodes import (AZURE, RAW, SNOWFLAKE, environment, every_kind, exporter, importer, room, s3_sink,
                                   script, table)


class V10SameAsV9Test(unittest.TestCase):
    def test_every_kind_and_a_commit_compile_to_the_v9_bytes(self):
        nodes = [raw_leaf("r", "Raw"), environment("e")]
        added = commit_body("c1", script("s", "S", {"python": {"customVirtualEnvironmentId": "e"}}), initial_pin())
        outputs = {}
        for version in (9, 10):
            static = m.compile_data_science_data_room(room(version, every_kind()))
            start = m.compile_data_science_data_room(room(version, nodes, commits=[]))
            first = m.compile_data_science_commit(json.dumps({f"v{version}": added}), start.commit_context)
            outputs[version] = (static.data_room, static.commits, first.commit)
        self.assertEqual(outputs[10], outputs[9])


class V11DifferencesTest(unittest.TestCase):
    def test_only_the_table_validation_and_the_s3_sink_differ_from_v10(self):
        nodes = every_kind() + [table("t", "static", "python"), s3_sink("k", "t")]
        v10, v11 = (elements_by_id(m.compile_data_science_data_room(room(v, nodes))) for v in (10, 11))
        differing = sorted(i for i in v10.keys() | v11.keys() if v10.get(i) != v11.get(i))
        self.assertEqual([i for i in differing if not i.startswith("t_") and "validation" not in i], ["k"])
        self.assertIn("t_validation", differing)
        # After its source, v10's upload entry selects all files, zipped (field 2); v11's has no selection.
        self.assertEqual([v["k"].split(b"t_validation")[1][:1] == b"\x12" for v in (v10, v11)], [True, False])

    def test_dropping_invalid_rows_is_passed_on(self):
        for version, expected in ((10, "Failed to compile: Validation for table node within a V9 DCR does not support "
                                        "dropping invalid rows"), (11, None)):
            document = room(version, [raw_leaf("r", "Raw"), table("t", "static", "python", drop=True)])
            with self.subTest(version=version):
                if expected is None:
                    self.assertIn("t_validation", elements_by_id(m.compile_data_science_data_room(document)))
                else:
                    self.assertEqual(failure(self, m.compile_data_science_data_room, document), expected)

    def test_a_snowflake_import_is_refused_naming_v11(self):
        document = room(11, [raw_leaf("r", "Raw"), importer("i", SNOWFLAKE)])
        self.assertEqual(failure(self, m.compile_data_science_data_room, document),
                         "Failed to compile: Snowflake import connector nodes are not supported in v11")


class V10VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 10
    nodes = [raw_leaf("r", "Raw"), sql("q", "Query", "r")]
    added = [environment("e"), exporter("x", AZURE, RAW, "r", "r")]


class V11VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 11
    nodes = [raw_leaf("r", "Raw"), table("t", "static", "python", drop=True)]
    added = [s3_sink("k", "t"), table("u", "static", "python")]


if __name__ == "__main__":
    unittest.main()
