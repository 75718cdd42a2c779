"""The Spark paths of the run scripts v4 to v6 (v7 runs v6's text) on a real local Spark, the
harness's `quarlex_util.spark`, over a table of every column type and format the generators
emit: the duplicate search and the parquet copy with Spark give the report, the CSV copy byte for
byte and the parquet rows that the pandas path of the same script gives (v4, which has no
pandas path, against v5's). Tables that fail their validation (invalid values, nulls where none
is allowed) and empty tables end before any Spark work, alike on both paths. A run's JVM keeps its
temporary files in the run's /tmp, which goes with the test's folder: one that is killed leaves its
spark-* folders there, not in the machine's /tmp."""

import contextlib
import json
import os
import pathlib
import signal
import subprocess
import threading
import unittest

from validation_run_case import PYTHON, RunScriptCase

# These tests spend their time in the scripts they run, under another interpreter, none of it
# in our native code (whose compiles of the same documents other tests cover): the sanitizer
# tree leaves them out.
SANITIZER_TREE = False

HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "package", "harness")
# The harness's Spark, on the Java that CTest names (the package environment's), whose launcher
# writes no performance data file to /tmp (CTest's setting too).
SPARK = {"PYTHONPATH": HARNESS, "JAVA_HOME": os.environ["JAVA_HOME"],
         "SPARK_LAUNCHER_OPTS": os.environ["SPARK_LAUNCHER_OPTS"]}

# One column of every format; the last has no name ("c7"). Only the user id allows no null.
COLUMNS = [{"name": "user_id", "formatType": "STRING", "allowNull": False},
           {"name": "email", "formatType": "EMAIL", "allowNull": True},
           {"name": "n", "formatType": "INTEGER", "allowNull": True},
           {"name": "x", "formatType": "FLOAT", "allowNull": True},
           {"name": "day", "formatType": "DATE_ISO8601", "allowNull": True},
           {"name": "phone", "formatType": "PHONE_NUMBER_E164", "allowNull": True},
           {"name": "hash", "formatType": "HASH_SHA256_HEX", "allowNull": True},
           {"formatType": "STRING"}]
PLAIN = {"columns": COLUMNS}
# Each user id unique, and each (e-mail, n) pair.
UNIQUE = {"columns": COLUMNS, "table": {"uniqueness": {"uniqueKeys": [{"columns": [0]}, {"columns": [1, 2]}]}}}
HASH = "a" * 64
# Nulls where allowed, a quoted field with a comma and a line break, leading zeros in text formats,
# a last record without a line end.
VALID = (b"u1,a@x.org,1,0.5,2024-01-31,+4915100,%s,first\n"
         b'u2,,-7,,2024-02-29,,,"two, with\na break"\n'
         b"u3,b@x.org,,1e3,,+0012,00%s,\n"
         b"u4,a@x.org,2,-0.25,2023-12-01,+1,%s,last" % (HASH.encode(), HASH[2:].encode(), HASH.encode()))
# u1 twice, and the pair (a@x.org, 1) twice: three rows found by the first key, two by the second.
DUPLICATES = VALID + b"\nu1,c@x.org,3,1,2024-01-01,+2,,\nu5,a@x.org,1,2,,,,\nu1,d@x.org,4,,,,,\n"
INVALID = b"u1,a@x.org,1,0.5,,,,\nu2,bad,2,,,,,\n"
NULL_USER = b"u1,a@x.org,1,0.5,,,,\n,b@x.org,2,,,,,\n"


def run_processes(folder):
    """(pid, command line) of each process whose environment names `folder`: a run's there."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and str(folder).encode() in (entry / "environ").read_bytes():
                found.append((int(entry.name), (entry / "cmdline").read_bytes().decode().split("\0")))
        except OSError:  # ended since, or another user's
            pass
    return found


def spark_jvms(folder):
    """(pid, command line) of each Spark JVM of a run in `folder`."""
    return [(pid, line) for pid, line in run_processes(folder) if "org.apache.spark.deploy.SparkSubmit" in line]


def parquet_rows(path):
    """(column names and types, rows) of a parquet file or of Spark's folder of part files."""
    program = ("import sys, pyarrow.parquet as pq\nt = pq.read_table(sys.argv[1])\n"
               "rows = sorted((tuple(r.values()) for r in t.to_pylist()), key=repr)\n"
               "print(repr(([(f.name, str(f.type)) for f in t.schema], rows)))")
    result = subprocess.run([PYTHON, "-I", "-c", program, str(path)], check=True, capture_output=True, text=True)
    return result.stdout


class SparkRunTest(RunScriptCase):
    run_tests_apart = True  # each test starts Sparks (cmake/list_test_classes.py)
    expected_seconds = 20  # each test, one of them 50

    def spark_run(self, version, table, config, output, options=()):
        """One run of a run script on the harness's Spark, in a container of 4 GiB."""
        self.set_memory_limit("memory.max", str(4 * 1024 ** 3))
        return self.run_script(version, table, config=config, output=output, options=options, env=SPARK)

    def outputs(self, version, table, config, output, options=()):
        """The report text and the copy (bytes of a CSV, rows of a parquet output, None when
        there is none) of one run."""
        result = self.spark_run(version, table, config, output, options)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr[-3000:])
        report = (self.root / "output" / "validation-report.json").read_text()
        copy = self.root / "output" / output
        if not copy.exists():
            return report, None
        return report, parquet_rows(copy) if output.endswith(".parquet") else copy.read_bytes()

    def assert_paths_agree(self, spark_version, table, config, output):
        spark = self.outputs(spark_version, table, config, output,
                             () if spark_version == "v4" else ("--force-spark",))
        pandas = self.outputs("v5" if spark_version == "v4" else spark_version, table, config, output)
        self.assertEqual(spark, pandas)
        return json.loads(spark[0])["report"], spark[1]

    def test_duplicates_and_the_parquet_copy(self):
        for version in ("v4", "v5", "v6"):
            with self.subTest(version=version):
                report, rows = self.assert_paths_agree(version, DUPLICATES, UNIQUE, "dataset.parquet")
                self.assertEqual(report["uniqueness"], {"numErrorsTotal": 5, "recordedErrors": [
                    {"code": "DUPLICATE_KEY", "location": {"row": row, "columns": columns}}
                    for row, columns in ((0, [0]), (4, [0]), (6, [0]), (0, [1, 2]), (5, [1, 2]))]})
                self.assertEqual(report["outcome"], "FAILED")
                self.assertIn("('n', 'int64'), ('x', 'double')", rows)
                self.assertIn("('c7', 'string')", rows)
                self.assertIn("'two, with\\na break'", rows)

    def test_the_parquet_copy_without_a_search(self):
        # v5's Spark reading and writing are those of its search (above).
        report, rows = self.assert_paths_agree("v6", VALID, PLAIN, "dataset.parquet")
        self.assertEqual((report["outcome"], "uniqueness" in report), ("PASSED", False))
        self.assertIn("('u3', 'b@x.org', None, 1000.0, None, '+0012', '00" + HASH[2:], rows)

    def test_a_search_with_a_csv_copy(self):
        report, copy = self.assert_paths_agree("v6", VALID, UNIQUE, "dataset.csv")
        self.assertEqual(report["uniqueness"], {"recordedErrors": [], "numErrorsTotal": 0})
        self.assertEqual(copy, VALID)

    def test_tables_that_end_before_spark(self):
        # Failed validations leave no copy and get no search; an empty table an empty copy.
        cases = [(INVALID, "dataset.parquet", "BAD"), (NULL_USER, "dataset.csv", "NULL"),
                 (b"", "dataset.parquet", None)]
        for table, output, code in cases:
            for version in ("v5", "v6"):
                with self.subTest(table=table, version=version):
                    report, copy = self.assert_paths_agree(version, table, UNIQUE, output)
                    self.assertNotIn("uniqueness", report)
                    if code:
                        self.assertEqual((report["outcome"], copy), ("FAILED", None))
                        self.assertEqual(report["columns"][0]["recordedErrors"][0]["code"], code)
                    else:
                        self.assertEqual(report["outcome"], "PASSED")
                        self.assertIn("('c7', 'string')], [])", copy)

    def test_a_killed_jvm_leaves_its_folders_in_the_run(self):
        killed, ended = [], threading.Event()

        def kill_once_it_has_a_folder():
            while not ended.wait(0.1):
                jvms = spark_jvms(self.root)
                if jvms and list((self.root / "tmp").glob("spark-*")):
                    for pid, _ in jvms:
                        os.kill(pid, signal.SIGKILL)
                    killed.extend(line for _, line in jvms)
                    break
            # Where the JVM dies at a moment the run's Python does not notice (on a loaded machine,
            # say), the run would wait out its time: the rest of it ends too.
            if not ended.wait(20):
                for pid, _ in run_processes(self.root):
                    with contextlib.suppress(ProcessLookupError):
                        os.kill(pid, signal.SIGKILL)

        killer = threading.Thread(target=kill_once_it_has_a_folder)
        killer.start()
        try:
            result = self.spark_run("v6", VALID, UNIQUE, "dataset.csv", ("--force-spark",))
        finally:
            ended.set()
            killer.join()
        self.assertNotEqual(killed, [], "no JVM of the run made a folder in its /tmp\n" + result.stderr[-3000:])
        self.assertNotEqual(result.returncode, 0)
        for line in killed:
            self.assertEqual([option for option in line if option.startswith("-Djava.io.tmpdir=")],
                             [f"-Djava.io.tmpdir={self.root / 'tmp'}"])
        self.assertNotEqual(list((self.root / "tmp").glob("spark-*")), [])

    def test_an_empty_table_with_spark_alone(self):
        # v4 writes the empty parquet copy with Spark: the columns of v5's pyarrow copy.
        spark = self.outputs("v4", b"", UNIQUE, "dataset.parquet")
        pandas = self.outputs("v5", b"", UNIQUE, "dataset.parquet")
        self.assertEqual(spark[1], pandas[1])


if __name__ == "__main__":
    unittest.main()
