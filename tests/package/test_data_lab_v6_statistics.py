"""The statistics of data lab compute versions v6 to v10 in the Spark package (edition
`data_lab_v6`), without Spark: the limit checks, the distributions' arithmetic, the result
document, the run configuration, the Spark sizing and the timers. `compute_statistics` runs on
Spark in test_data_lab_spark_statistics.py."""

import contextlib
import csv
import importlib
import io
import json
import os
import pathlib
import tempfile
import unittest
from unittest import mock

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


if __name__ == "__main__":
    unittest.main()
