"""The merge of chunk reports and the record handling shared by the run scripts v2 to v6,
called as functions of the assembled scripts."""

import json
import os
import pathlib
import tempfile
import unittest

from validation_scripts import DRIVING_VERSIONS, load_script


def chunk_report(cells=(), schema=(), table=(), outcome="PASSED", invalid=0, totals=None):
    """A chunk report: `cells` maps a column to the rows of its recorded errors."""
    totals = totals or {}
    columns = [{"column": column, "recordedErrors": [{"code": "X", "location": {"row": row}} for row in rows],
                "numErrorsTotal": totals.get(column, len(rows))} for column, rows in dict(cells).items()]
    return {"version": "v0", "report": {
        "columns": columns,
        "schema": {"recordedErrors": [{"row": row} for row in schema], "numErrorsTotal": len(schema)},
        "table": {"recordedErrors": [{"code": "T", "detail": text} for text in table], "numErrorsTotal": len(table)},
        "outcome": outcome,
        "numInvalidRowsTotal": invalid}}


def cell_rows(report, column):
    entry = next(entry for entry in report["report"]["columns"] if entry["column"] == column)
    return [error["location"]["row"] for error in entry["recordedErrors"]]


class MergeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.script = load_script("v2", cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def merged(self, *chunks_with_offsets):
        merged = self.script.initial_report()
        for chunk, offset in chunks_with_offsets:
            self.script.merge_single(merged, chunk, offset)
        return merged

    def test_rows_are_shifted_by_the_offset(self):
        merged = self.merged((chunk_report({0: [3]}, schema=[1], table=["a"]), 0),
                             (chunk_report({0: [5], 2: [0]}, schema=[5], table=["b"]), 1000))
        self.assertEqual(cell_rows(merged, 0), [3, 1005])
        self.assertEqual(cell_rows(merged, 2), [1000])
        self.assertEqual([entry["column"] for entry in merged["report"]["columns"]], [0, 2])
        self.assertEqual(merged["report"]["schema"], {"recordedErrors": [{"row": 1}, {"row": 1005}], "numErrorsTotal": 2})
        self.assertEqual(merged["report"]["table"]["recordedErrors"],
                         [{"code": "T", "detail": "a"}, {"code": "T", "detail": "b"}])

    def test_recorded_errors_are_capped_and_totals_are_not(self):
        # Three chunks with 300 recorded cell errors each, in columns 0, 1 and 2, of 400 each.
        merged = self.merged(*[(chunk_report({column: range(300)}, totals={column: 400}), 0) for column in range(3)])
        self.assertEqual([len(cell_rows(merged, column)) for column in range(3)], [300, 199, 0])
        self.assertEqual([entry["numErrorsTotal"] for entry in merged["report"]["columns"]], [400, 400, 400])
        merged = self.merged(*[(chunk_report(schema=range(300), table=["t"] * 300), 0) for _ in range(2)])
        for kind in ("schema", "table"):
            self.assertEqual(len(merged["report"][kind]["recordedErrors"]), 499, kind)
            self.assertEqual(merged["report"][kind]["numErrorsTotal"], 600, kind)

    def test_outcome_and_invalid_rows(self):
        for first, second, expected in [("PASSED", "PASSED", "PASSED"), ("PASSED", "FAILED", "FAILED"),
                                        ("FAILED", "PASSED", "FAILED")]:
            merged = self.merged((chunk_report(outcome=first, invalid=2), 0), (chunk_report(outcome=second, invalid=3), 9))
            self.assertEqual(merged["report"]["outcome"], expected)
            self.assertEqual(merged["report"]["numInvalidRowsTotal"], 5)

    def test_merge_result_merges_in_chunk_order(self):
        with tempfile.TemporaryDirectory() as tmp:
            self.script.TMP_DIR = tmp
            folder = pathlib.Path(tmp)

            def finish(chunk, rows, error_row):
                (folder / f"output_{chunk}.json").write_text(json.dumps(chunk_report({0: [error_row]})))
                (folder / f"row_count_{chunk}").write_text(f"{rows}\n")
                (folder / f"types_{chunk}").write_text(f"types of {chunk}")

            for chunk in (1, 2, 4):
                finish(chunk, 10 * chunk, 1)
            self.script.merge_result("4")
            self.assertEqual((folder / "merge_low_watermark").read_text(), "2")
            self.assertEqual((folder / "merge_row_offset").read_text(), "30")
            self.assertEqual((folder / "merge_types").read_text(), "types of 2")
            self.assertTrue((folder / "output_4.json").exists())
            self.assertFalse((folder / "output_1.json").exists() or (folder / "row_count_2").exists())

            finish(3, 30, 2)
            self.script.merge_result(4)
            merged = json.loads((folder / "merge_current").read_text())
            self.assertEqual(cell_rows(merged, 0), [1, 11, 32, 61])
            self.assertEqual((folder / "merge_low_watermark").read_text(), "4")
            self.assertEqual((folder / "merge_types").read_text(), "types of 4")
            self.assertEqual(sorted(os.listdir(tmp)), ["merge_current", "merge_low_watermark", "merge_row_offset",
                                                       "merge_types"])


class RecordsTest(unittest.TestCase):
    """A CSV record ends at a line end outside quotes; chunks and numbers follow records."""

    TEXT = b'a,1\n\n"two\nlines",2\r\n"say ""hi""\n",3\nlast,"no line end'

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.scripts = {version: load_script(version, cls.folder.name) for version in DRIVING_VERSIONS}
        cls.input = pathlib.Path(cls.folder.name) / "input.csv"
        cls.input.write_bytes(cls.TEXT)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_records(self):
        expected = [b"a,1\n", b"\n", b'"two\nlines",2\r\n', b'"say ""hi""\n",3\n', b'last,"no line end']
        for version, script in self.scripts.items():
            self.assertEqual(list(script._records(self.input)), expected, version)

    def test_chunks_hold_whole_records(self):
        script = self.scripts["v2"]
        records = list(script._records(self.input))
        for size in (1, 5, 16, 20, 1000):
            with self.subTest(size=size):
                chunks = list(script._chunks(records, size))
                self.assertEqual(b"".join(chunk for chunk, _ in chunks), self.TEXT)
                self.assertEqual(sum(count for _, count in chunks), len(records))
                for chunk, count in chunks:
                    self.assertTrue(len(chunk) <= size or count == 1, (size, chunk))
        self.assertEqual([count for _, count in script._chunks(records, 16)], [2, 1, 1, 1])

    def test_numbers_in_front_of_records_and_back(self):
        numbered = pathlib.Path(self.folder.name) / "numbered.csv"
        restored = pathlib.Path(self.folder.name) / "restored.csv"
        for version in ("v4", "v5", "v6"):
            script = self.scripts[version]
            script.add_line_numbers(self.input, numbered)
            self.assertEqual(numbered.read_bytes(),
                             b'0,a,1\n1,\n2,"two\nlines",2\r\n3,"say ""hi""\n",3\n4,last,"no line end')
            script.remove_line_numbers_from_file_and_write_file(numbered, restored)
            self.assertEqual(restored.read_bytes(), self.TEXT, version)
        with self.assertRaisesRegex(Exception, "Failed to remove line numbers"):
            script.remove_line_numbers_from_file_and_write_file(self.input.with_name("missing"), restored)


if __name__ == "__main__":
    unittest.main()
