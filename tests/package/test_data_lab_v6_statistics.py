"""The statistics of data lab compute versions v6 to v10 in the Spark package (edition
`data_lab_v6`), under Debian's Python: the limit checks, the distributions' arithmetic, the
result document, the run configuration, the Spark sizing, the timers and, over the pandas
stand-in for pyspark (fake_spark.py), `compute_statistics` end to end."""

import contextlib
import csv
import importlib
import io
import json
import os
import pathlib
import sys
import tempfile
import unittest
from unittest import mock

import fake_spark
from editions import BUILD
from runner import Sandbox
from spark_media_package import load_edition

GIB, MIB = 1024 ** 3, 1024 ** 2
SEGMENT_NAMES = [f"s{i}" for i in range(10)]




class PackageTestCase(unittest.TestCase):
    def setUp(self):
        self.lumq = load_edition("data_lab_v6")
        self.data_lab = self.lumq.data_lab
        self.lumq.timing._timers.clear()
        tmp = tempfile.TemporaryDirectory(prefix="tessel-data-lab-")
        self.addCleanup(tmp.cleanup)
        self.tmp = pathlib.Path(tmp.name)


class LimitChecksTest(PackageTestCase):
    def test_bounds_and_order(self):
        limits = self.data_lab.StatisticsConfig()
        at_most = "ERROR: At most {} distinct {} are supported, found {}."
        at_least = "ERROR: At least {} distinct {} are required, found {}."
        cases = [
            ({}, []),
            ({"num_segments": 10, "num_ages": 20, "num_genders": 5, "num_embeddings": 10}, []),
            ({"num_segments": 2000, "num_embeddings": 200}, []),
            ({"num_segments": 9}, [at_least.format(10, "segments", 9)]),
            ({"num_segments": 2001}, [at_most.format(2000, "segments", 2001)]),
            ({"num_ages": 21, "num_genders": 6},
             [at_most.format(20, "age values", 21), at_most.format(5, "gender values", 6)]),
            ({"num_embeddings": 9}, [at_least.format(10, "embeddings", 9)]),
            ({"num_embeddings": 201}, [at_most.format(200, "embeddings", 201)]),
            ({"num_embeddings": 201, "num_genders": 6, "has_matching": False, "num_segments": 1},
             [at_least.format(10, "segments", 1), "ERROR: Require Matching data.",
              at_most.format(5, "gender values", 6), at_most.format(200, "embeddings", 201)]),
        ]
        for arguments, expected in cases:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.data_lab.limit_errors(limits, **arguments), expected)

    def test_an_embeddings_dataset_without_embedding_columns_stops_the_run(self):
        with self.assertRaisesRegex(ValueError, "^The number of embeddings are required when an embeddings dataset "
                                                "is present$"):
            self.data_lab.limit_errors(self.data_lab.StatisticsConfig(), num_embeddings=0)


class DistributionsTest(PackageTestCase):
    def test_segments_per_user(self):
        # Four considered users: one with a single segment row, one with four, two with none;
        # only the first is matchable (of two matchable users).
        shares = self.data_lab.segments_per_user_shares({1: 1, 4: 1}, 4, {1: 1}, 2, 4)
        self.assertEqual(list(shares), ["1", "4", "0", "2", "3"])
        self.assertEqual(shares, {"1": [0.25, 0.5], "4": [0.25, 0.0], "0": [0.5, 0.5], "2": [0.0, 0.0],
                                  "3": [0.0, 0.0]})

    def test_shares_are_rounded_and_an_empty_dataset_is_the_whole_rest(self):
        self.assertEqual(self.data_lab.segments_per_user_shares({1: 1, 2: 2}, 3, {1: 1}, 3, 4),
                         {"1": [0.3333, 0.3333], "2": [0.6667, 0.0], "0": [0.0, 0.6667]})
        self.assertEqual(self.data_lab.segments_per_user_shares({}, 0, {}, 0, 4), {"0": [1, 1]})
        self.assertEqual(self.data_lab.segment_shares({"a": 1, "b": 2}, 3, 4), {"a": 0.3333, "b": 0.6667})

    def test_demographics_missing_bucket_is_the_rest_of_the_other_buckets(self):
        na = ("n/a", "n/a")
        # Ten considered users: three rows (25-34, f), one row without age and gender, six users
        # without a row; matchable (of four): one (25-34, f) and the row without values.
        shares = self.data_lab.demographics_shares({("25-34", "f"): 3, na: 1}, 10,
                                                   {("25-34", "f"): 1, na: 1}, 4, 4)
        self.assertEqual(shares, {("25-34", "f"): [0.3, 0.25], na: [0.7, 0.75]})
        self.assertEqual(self.data_lab.demographics_shares({}, 0, {}, 0, 4), {na: [1, 1]})

    def test_result_document(self):
        document = self.data_lab.result_document(["ERROR: Require Matching data."], {"matching": 2, "all": 2},
                                                 {"matching": 1, "all": 1}, {}, None,
                                                 {("n/a", "n/a"): [1, 1], ("18-24", "m"): [0.5, 0.0]})
        self.assertEqual(json.dumps(document), '{"errors": ["ERROR: Require Matching data."], '
                                               '"original_number_of_unique_users": {"matching": 2, "all": 2}, '
                                               '"filtered_number_of_unique_users": {"matching": 1, "all": 1}, '
                                               '"segments_per_user_distributions": null, '
                                               '"share_of_users_per_segment_distribution": null, '
                                               '"demographics_distributions": {"n/a||n/a": [1, 1], '
                                               '"18-24||m": [0.5, 0.0]}}')


class ConfigTest(PackageTestCase):
    def write(self, value):
        path = self.tmp / "datalab_config.json"
        path.write_text(json.dumps(value))
        return str(path)

    def test_load(self):
        config = self.data_lab.Config.load(self.write({"dataset_users": {"path": "/u"}, "dataset_segments": None,
                                                       "dataset_demographics": None,
                                                       "dataset_embeddings": {"path": "/e"}}))
        self.assertEqual((config.dataset_users, config.dataset_segments, config.dataset_embeddings),
                         ({"path": "/u"}, None, {"path": "/e"}))
        for wrong in ({"dataset_users": {"path": "/u"}, "dataset_other": None}, {"dataset_segments": None}):
            with self.subTest(wrong=wrong), self.assertRaises(TypeError):
                self.data_lab.Config.load(self.write(wrong))


class SparkSizingTest(PackageTestCase):
    def setUp(self):
        super().setUp()
        self.utils = self.lumq.utils

    def sized(self, limit_text, files=(), processors=8):
        memory = self.tmp / "memory.max"
        if limit_text is not None:
            memory.write_text(limit_text + "\n")
        output = io.StringIO()
        with mock.patch.object(self.utils, "CGROUP_MEMORY_FILES", (str(memory), str(self.tmp / "v1"))), \
                mock.patch.object(self.utils.multiprocessing, "cpu_count", return_value=processors), \
                contextlib.redirect_stdout(output):
            settings = self.utils.get_spark_config(list(files))
        return dict(settings), output.getvalue()

    def test_partition_count(self):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            self.assertEqual(self.utils.partition_count(GIB, 15 * GIB, 8), 26)
            self.assertEqual(self.utils.partition_count(0, 15 * GIB, 8), 200)
            self.assertEqual(self.utils.partition_count(1, 15 * GIB, 8), 1)
        self.assertEqual(output.getvalue().splitlines()[:3], ["File size: 1073741824",
                                                              f"Max target partition size: {320 * MIB}",
                                                              f"Target partition size: {40 * MIB}.0"])

    def test_settings_from_the_memory_limit(self):
        settings, printed = self.sized(str(16 * GIB + 4095))
        self.assertEqual(settings, {"spark.sql.shuffle.partitions": "200", "spark.default.parallelism": "200",
                                    "spark.driver.cores": "8", "spark.driver.memory": str(15 * GIB)})
        self.assertEqual(printed.splitlines()[0], "Spark settings:")
        self.assertIn("('spark.driver.cores', '8')", printed)

    def test_unknown_and_unlimited_memory(self):
        settings, printed = self.sized(None)
        self.assertEqual(settings["spark.driver.memory"], str(3 * GIB))
        self.assertTrue(printed.startswith("Unable to determine available memory from cgroup, assuming 4G\n"))
        with mock.patch.object(self.utils.psutil, "virtual_memory") as memory:
            memory.return_value.available = 2 * GIB
            self.assertEqual(self.sized("max")[0]["spark.driver.memory"], str(GIB))

    def test_too_little_memory_is_refused(self):
        with self.assertRaisesRegex(ValueError, "leaves no memory for the Spark driver"):
            self.sized(str(GIB))

    def test_input_sizes(self):
        plain = self.tmp / "table.csv"
        plain.write_bytes(b"x" * 100)
        folder = self.tmp / "folder.parquet"
        folder.mkdir()
        (folder / "_SUCCESS").write_text("")
        self.assertEqual(self.utils.input_size(str(plain)), 100)
        self.assertEqual(self.utils.input_size(str(self.tmp / "missing.parquet")), 0)
        self.assertEqual(self.utils.input_size(str(folder)), 0)
        with self.assertRaisesRegex(ValueError, r"^The path .*/missing is neither a file nor a directory\.$"):
            self.utils.input_size(str(self.tmp / "missing"))


class TimingTest(PackageTestCase):
    def test_report_rows_and_nested_scopes(self):
        timing = self.lumq.timing

        @timing.with_timer_report
        @timing.timed("outer")
        def run(output_dir, fail=False, timer_ref=None):
            for _ in range(2):
                with timer_ref.nested("step"):
                    pass
            if fail:
                raise RuntimeError("failed")

        run(str(self.tmp))
        with open(self.tmp / "timer_report.csv", newline="") as report:
            rows = list(csv.reader(report))
        self.assertEqual(rows[0], ["scope", "start_ts", "end_ts", "total_seconds", "nr", "error", "tags"])
        self.assertEqual([(r[0], r[4], r[5], r[6]) for r in rows[1:]],
                         [("outer", "0", "False", ""), ("outer/step", "0", "False", ""),
                          ("outer/step", "1", "False", "")])
        os.remove(self.tmp / "timer_report.csv")
        with self.assertRaises(RuntimeError):
            run(output_dir=str(self.tmp), fail=True)
        self.assertFalse((self.tmp / "timer_report.csv").exists())

    def test_safe_error(self):
        error = self.lumq.error.MediaDcrError.from_safe("Segments file did not have the expected column names")
        self.assertEqual((error.safe_str(), str(error)), ("Segments file did not have the expected column names",) * 2)
        self.assertIsInstance(error, importlib.import_module("quarlex_util.error").SafeError)


class ComputeStatisticsTest(PackageTestCase):
    """compute_statistics over the pandas stand-in for pyspark."""

    COLUMNS = {"users": ["user_id", "matching_id"], "segments": ["user_id", "segment"],
               "demographics": ["user_id", "age", "gender"]}

    def setUp(self):
        super().setUp()
        modules = mock.patch.dict(sys.modules, fake_spark.install())
        modules.start()
        self.addCleanup(modules.stop)
        (self.tmp / "output").mkdir()

    def run_statistics(self, **datasets):
        tables = {}
        paths = {}
        for kind, rows in datasets.items():
            columns = self.COLUMNS.get(kind) or ["user_id", "scope"] + [f"e{i}" for i in range(len(rows[0]) - 2)]
            paths[f"dataset_{kind}"] = {"path": f"/input/{kind}/dataset.parquet"}
            tables[f"/input/{kind}/dataset.parquet"] = (columns, rows)
        config = self.data_lab.Config(**paths)
        return self.data_lab.compute_statistics(str(self.tmp / "output"), fake_spark.Session(tables), config)

    def test_users_only(self):
        result = self.run_statistics(users=[("u1", "m1"), ("u1", "m2"), ("u2", "m3")])
        self.assertEqual(result, {"errors": [], "original_number_of_unique_users": {"matching": 2, "all": 2},
                                  "filtered_number_of_unique_users": {"matching": 2, "all": 2},
                                  "segments_per_user_distributions": None,
                                  "share_of_users_per_segment_distribution": None,
                                  "demographics_distributions": None})
        with open(self.tmp / "output" / "timer_report.csv", newline="") as report:
            scopes = [row[0] for row in csv.reader(report)][1:]
        self.assertEqual(scopes, ["compute_statistics"] + ["compute_statistics/" + s for s in (
            "read_matching", "compute_unique_users", "filter_users", "compute_filtered_unique_users", "check_errors",
            "compute_distributions", "uncache_dfs")])

    def test_segments_and_demographics(self):
        segments = [("u1", "s0"), ("u1", "s1"), ("u2", "s2")] + [("u3", name) for name in SEGMENT_NAMES[3:]]
        result = self.run_statistics(
            users=[("u1", "m1"), ("u1", "m1b"), ("u2", "m2"), ("x9", "m9")], segments=segments,
            demographics=[("u1", "25-34", "f"), ("u2", "", "m"), ("u3", None, None), ("x9", "18-24", "m")])
        self.assertEqual(result["errors"], [])
        self.assertEqual(result["original_number_of_unique_users"],
                         {"demographics": 4, "matching": 3, "segments": 3, "all": 4})
        self.assertEqual(result["filtered_number_of_unique_users"],
                         {"demographics": 3, "matching": 2, "segments": 3, "all": 3})
        third = 0.3333
        self.assertEqual(result["segments_per_user_distributions"],
                         {"2": [third, 0.5], "1": [third, 0.5], "7": [third, 0.0], "0": [0.0, 0.0],
                          "3": [0.0, 0.0], "4": [0.0, 0.0], "5": [0.0, 0.0], "6": [0.0, 0.0]})
        self.assertEqual(result["share_of_users_per_segment_distribution"], {name: third for name in SEGMENT_NAMES})
        self.assertEqual(result["demographics_distributions"],
                         {"25-34||f": [third, 0.5], "n/a||m": [third, 0.5], "n/a||n/a": [third, 0.0]})

    def test_failed_checks_keep_the_counts(self):
        result = self.run_statistics(users=[("u1", "m1")], segments=[("u1", "s0")],
                                     embeddings=[("u1", "web", 0.5), ("u2", "web", 0.1)])
        self.assertEqual(result["errors"], ["ERROR: At least 10 distinct segments are required, found 1.",
                                            "ERROR: At least 10 distinct embeddings are required, found 1."])
        self.assertEqual(result["original_number_of_unique_users"],
                         {"embeddings": 2, "matching": 1, "segments": 1, "all": 2})
        self.assertIsNone(result["segments_per_user_distributions"])

    def test_unexpected_columns_are_a_safe_error(self):
        error = self.lumq.error.MediaDcrError
        self.COLUMNS = dict(self.COLUMNS, segments=["user_id", "segments"])
        with self.assertRaises(error) as caught:
            self.run_statistics(users=[("u1", "m1")], segments=[("u1", "s0")])
        self.assertEqual(caught.exception.safe_str(), "Segments file did not have the expected column names")
        self.assertFalse((self.tmp / "output" / "timer_report.csv").exists())


class BuildSwitchesTest(ComputeStatisticsTest):
    """The statistics of the three package builds that carry them, on one dataset: a matchable
    user with two rows in the users dataset, and demographics rows with a missing value."""

    def test_each_build_counts_as_its_switches_say(self):
        segments = [("u1", "s0"), ("u1", "s1"), ("u2", "s2")] + [("u3", name) for name in SEGMENT_NAMES[3:]]
        datasets = dict(users=[("u1", "m1"), ("u1", "m1b"), ("u2", "m2"), ("x9", "m9")], segments=segments,
                        demographics=[("u1", "25-34", "f"), ("u2", None, "m"), ("u3", None, None)])
        third, zero = 0.3333, [0.0, 0.0]
        once = {"2": [third, 0.5], "1": [third, 0.5], "7": [third, 0.0], "0": [0.0, 0.0], **{str(k): zero
                                                                                               for k in range(3, 7)}}
        # Once per users row: u1's two segment rows count twice each (4 rows), among 3 users rows.
        per_row = {"2": [third, 0.0], "1": [third, third], "7": [third, 0.0], "0": [0.0, third],
                   **{str(k): zero for k in range(3, 7)}, "4": [0.0, third]}
        kept = {"25-34||f": [third, 0.5], "n/a||m": [third, 0.5], "n/a||n/a": [third, 0.0]}
        dropped = {"25-34||f": [third, 0.5], "n/a||n/a": [0.6667, 0.5]}
        cases = [("media_insights_v3", per_row, dropped), ("data_lab_v5", per_row, kept), ("data_lab_v6", once, kept)]
        for edition, segments_per_user, demographics in cases:
            with self.subTest(edition=edition):
                self.lumq = load_edition(edition)
                self.data_lab = self.lumq.data_lab
                result = self.run_statistics(**datasets)
                self.assertEqual(result["segments_per_user_distributions"], segments_per_user)
                self.assertEqual(result["demographics_distributions"], demographics)
        removed = self.data_lab.compute_statistics(
            str(self.tmp / "output"), fake_spark.Session({"/u": (self.COLUMNS["users"], datasets["users"]),
                                                          "/d": (self.COLUMNS["demographics"],
                                                                 datasets["demographics"])}),
            self.data_lab.Config(dataset_users={"path": "/u"}, dataset_demographics={"path": "/d"}),
            remove_na_values_in_demographics=True)
        # u2's row without an age is left out: the considered and matchable users are u1, u2 and x9.
        self.assertEqual(removed["demographics_distributions"], {"25-34||f": [third, third], "n/a||n/a": [0.6667] * 2})


# Runs the wrapper script as the statistics node's container does, with `spark_session` serving
# the pandas stand-in over the rows of TABLES.
LAUNCHER = """\
import contextlib, runpy, sys
import fake_spark
import quarlex_util.spark
sys.modules.update(fake_spark.install())
sessions = []

@contextlib.contextmanager
def spark_session(working_dir, name, config):
    sessions.append((working_dir, name, [key for key, _ in config]))
    yield fake_spark.Session({tables!r})

quarlex_util.spark.spark_session = spark_session
runpy.run_path("/input/publisher_data_statistics.py", run_name="__main__")
print(sessions)
"""


class WrapperScriptTest(unittest.TestCase):
    TABLES = {"/input/matching/dataset.parquet": (["user_id", "matching_id"], [("u1", "m1"), ("u2", "m2")]),
              "/input/segments/dataset.parquet": (["user_id", "segment"], [("u1", f"s{i}") for i in range(10)])}
    CONFIG = ('{"dataset_users":{"path":"/input/matching/dataset.parquet"},"dataset_segments":{"path":'
              '"/input/segments/dataset.parquet"},"dataset_demographics":null,"dataset_embeddings":null}')

    def run_wrapper(self, env=None):
        sandbox = Sandbox()
        self.addCleanup(sandbox.__exit__)
        sandbox.add_input("publisher_data_statistics.py",
                          (BUILD / "resources" / "data_lab" / "v5" / "publisher_data_statistics.py").read_bytes())
        sandbox.add_input("lumq_media_dcr.tar.gz", (BUILD / "resources" / "packages" / "data_lab_v6.tar.gz").read_bytes())
        sandbox.add_input("datalab_config.json", self.CONFIG)
        sandbox.add_module(pathlib.Path(__file__).resolve().with_name("fake_spark.py"))
        launcher = LAUNCHER.format(tables=self.TABLES)
        return sandbox, sandbox.run(launcher, env=env)

    def test_the_script_unpacks_the_package_and_writes_both_files(self):
        sandbox, run = self.run_wrapper()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("[('/scratch', 'DataLab', ['spark.sql.shuffle.partitions', 'spark.default.parallelism', "
                      "'spark.driver.cores', 'spark.driver.memory'])]", run.stdout)
        self.assertEqual(sorted(p.name for p in sandbox.output.iterdir()), ["statistics.json", "timer_report.csv"])
        statistics = json.loads((sandbox.output / "statistics.json").read_text())
        self.assertEqual(statistics["original_number_of_unique_users"], {"matching": 2, "segments": 1, "all": 2})
        self.assertEqual(statistics["segments_per_user_distributions"], {"10": [1.0, 1.0], "0": [0.0, 0.0],
                                                                         **{str(k): [0.0, 0.0] for k in range(1, 10)}})

    def test_the_result_path_can_be_moved(self):
        sandbox, run = self.run_wrapper({"PDS_RESULT_PATH": "/scratch/result.json"})
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual([p.name for p in sandbox.output.iterdir()], ["timer_report.csv"])
        self.assertEqual(json.loads((sandbox.scratch / "result.json").read_text())["errors"], [])


if __name__ == "__main__":
    unittest.main()
