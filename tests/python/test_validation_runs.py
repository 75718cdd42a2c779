"""The run scripts v2 to v6 run for real under the package environment's Python (with pandas), their absolute
paths moved into a test folder, against a stand-in validation program (validation_run_case.py).
Large inputs are simulated by a small chunk size."""

import unittest

from validation_run_case import TWO_COLUMNS, RunScriptCase

# These tests spend their time in the scripts they run, under another interpreter, none of it
# in our native code (whose compiles of the same documents other tests cover): the sanitizer
# tree leaves them out.
SANITIZER_TREE = False

# Blank lines, a quoted field with line breaks that is longer than a small chunk, quotes inside
# a quoted field, a record of the wrong width and a last record without a line end.
TABLE = (b'alpha,1\n\nbeta,2\n"gamma\nwith a long\nbroken field",3\nbad,4\n'
         b'"say ""bad""",5\n\n\ndelta,bad\nwide,6,7\nepsilon,8\nbad,9\nzeta,10')
PASSING_TABLE = b'alpha,1\n"gamma\nwith a long\nbroken field",3\n\nepsilon,8\nzeta,10'


def unique(*keys):
    return dict(TWO_COLUMNS, table={"uniqueness": {"uniqueKeys": [{"columns": list(key)} for key in keys]}})


class RunScriptTest(RunScriptCase):
    run_tests_apart = True  # each test runs the validation program several times (cmake/list_test_classes.py)

    def test_chunked_validation_equals_one_run(self):
        # v5 and v6 make no validated copy of a table that fails its validation.
        for version in ("v2", "v3", "v4", "v5", "v6"):
            for table in (TABLE, PASSING_TABLE):
                with self.subTest(version=version, passing=table is PASSING_TABLE):
                    expected = self.program_report(table)
                    self.assertEqual(expected["report"]["outcome"] == "PASSED", table is PASSING_TABLE)
                    if version == "v6":
                        self.set_memory_limit("memory.max", str(8 * 1024 ** 3))
                    result = self.run_script(version, table, chunk_size=24)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertIn("Parallelism is 3", result.stdout)
                    self.assertEqual(self.report(), expected)
                    calls = self.calls()
                    self.assertGreater(len(calls), 2)
                    self.assertEqual(sum(calls), len(list(expected_records(table))))
                    self.assertEqual((self.root / "output" / "types").read_text(), "2 columns")
                    output = self.root / "output" / "dataset.csv"
                    if version in ("v5", "v6") and table is TABLE:
                        self.assertFalse(output.exists())
                    else:
                        self.assertEqual(output.read_bytes(), table)
                    self.assertFalse((self.root / "scratch" / "dataset.csv").exists())
                    self.assertEqual([p.name for p in (self.root / "tmp").glob("*_[0-9]*")], [])

    def test_one_run_below_the_chunk_size(self):
        for version in ("v2", "v4"):
            with self.subTest(version):
                result = self.run_script(version, TABLE, chunk_size=10_000)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertNotIn("Parallelism", result.stdout)
                self.assertEqual(self.calls(), [len(list(expected_records(TABLE)))])
                self.assertEqual(self.report(), self.program_report(TABLE))
                self.assertEqual((self.root / "output" / "dataset.csv").read_bytes(), TABLE)
                self.assertFalse((self.root / "scratch" / "dataset.csv.temp").exists())

    def test_periodic_merge(self):
        table = b"".join(b"row%d,%s\n" % (n, b"bad" if n % 7 == 0 else b"1") for n in range(70))
        result = self.run_script("v2", table, chunk_size=1)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Merge high=64\n", result.stdout)
        self.assertEqual(len(self.calls()), 70)
        self.assertEqual(self.report(), self.program_report(table))

    def test_duplicate_keys(self):
        cases = [
            # table, key tuples, (total, [(row, columns)...]); the first occurrence of a key is no duplicate
            (b"a,1\nb,2\na,3\na,4\n", [[0]], (2, [(2, [0]), (3, [0])])),
            (b"a,1\n\nb,2\n\na,1\n", [[0], [0, 1]], (4, [(3, [0]), (4, [0]), (3, [0, 1]), (4, [0, 1])])),
            (b'"x\ny",1\nz,2\n"x\ny",3\n', [[0]], (1, [(2, [0])])),
            (b"".join(b"k,%d\n" % n for n in range(26)), [[1], [0]], (25, [(n, [0]) for n in range(1, 11)])),
            (b"1,a\n01,b\n1.0,c\n", [[0]], (0, [])),
        ]
        for table, keys, expected in cases:
            with self.subTest(table=table, keys=keys):
                result = self.run_script("v2", table, config=unique(*keys))
                self.assertEqual(result.returncode, 0, result.stderr)
                report = self.report()["report"]
                total, errors = expected
                self.assertEqual(report["uniqueness"], {
                    "recordedErrors": [{"code": "DUPLICATE_KEY", "location": {"row": row, "columns": columns}}
                                       for row, columns in errors],
                    "numErrorsTotal": total})
                self.assertEqual(report["outcome"], "FAILED" if total else "PASSED")
                self.assertEqual((self.root / "output" / "dataset.csv").read_bytes(), table)

    def test_empty_input(self):
        cases = [
            ("v2", unique([0]), {"recordedErrors": [], "numErrorsTotal": 0}),
            ("v3", unique([0]), None),
            ("v4", TWO_COLUMNS, None),
            ("v5", unique([0]), None),
            ("v6", unique([0]), None),
        ]
        for version, config, uniqueness in cases:
            with self.subTest(version):
                result = self.run_script(version, b"", config=config)
                self.assertEqual(result.returncode, 0, result.stderr)
                report = self.report()["report"]
                self.assertEqual(report.get("uniqueness"), uniqueness)
                self.assertEqual(report["outcome"], "PASSED")
                self.assertEqual((self.root / "output" / "dataset.csv").read_bytes(), b"")

    def test_failures(self):
        crash = b"alpha,1\nbeta,2\ncrash,3\ngamma,4\n" + b"delta,5\n" * 20
        cases = [
            ("program fails, one run", "v2", crash, None, "Validation command error"),
            ("chunk fails", "v2", crash, 10, "Validation command error"),
            ("chunk fails, numbered input", "v5", crash, 10, "Validation command error"),
            ("input missing", "v2", None, None, "Validation command error"),
            ("input missing, v4", "v4", None, None, "Failed to add line numbers"),
            ("input missing, v5", "v5", None, None, "Input file does not exist"),
        ]
        for name, version, table, chunk_size, error in cases:
            with self.subTest(name):
                (self.root / "input" / "input_data").unlink(missing_ok=True)
                result = self.run_script(version, table, chunk_size=chunk_size)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(error, result.stderr)
                self.assertFalse((self.root / "output" / "dataset.csv").exists())
                self.assertFalse((self.root / "scratch" / "dataset.csv").exists())

    def test_parallelism(self):
        gib = 1024 ** 3
        cases = [
            # CPUs, memory limit file and its text, parallelism or None for a failure
            (8, "memory.max", str(2 * gib), 7),
            (64, "memory.max", str(64 * gib), 12),
            (4, "memory.max", str(gib), 3),
            (4, "memory/memory.limit_in_bytes", str(gib), 3),
            (8, "memory.max", str(200 * 1024 * 1024), 1),
            (1, "memory.max", "max", 1),
            (16, "memory.max", "max", 12),
            (4, "memory/memory.limit_in_bytes", "9223372036854771712", 3),
            (4, "memory.max", "99999999999999999999999", 3),
            (4, "memory.max", "a[$(touch hacked)]", None),
            (4, None, "", None),
        ]
        for cpus, name, text, parallelism in cases:
            with self.subTest(cpus=cpus, name=name, text=text):
                self.set_memory_limit(name, text)
                result = self.run_script("v2", PASSING_TABLE, chunk_size=10, cpus=cpus)
                if parallelism is None:
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("Cannot determine available memory", result.stdout)
                else:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertIn(f"Parallelism is {parallelism}\n", result.stdout)
                    self.assertEqual(self.report(), self.program_report(PASSING_TABLE))
        self.assertFalse((self.root / "hacked").exists())


def expected_records(table):
    """The CSV records of a table, counted the way the run scripts count them."""
    quoted = False
    record = b""
    for line in table.splitlines(keepends=True):
        record += line
        quoted ^= line.count(b'"') % 2 == 1
        if not quoted:
            yield record
            record = b""
    if record:
        yield record


if __name__ == "__main__":
    unittest.main()
