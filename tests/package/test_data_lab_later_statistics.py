"""The statistics of data lab compute versions v11 to v15 (editions data_lab_v11 for v11 and v12,
data_lab_v13 for v13 to v15) over the pandas stand-in for pyspark (fake_spark.py): the counts of
the user-id frames and of the filtered datasets with their key orders, the empty-dataset errors,
the timers, the storage of the frames, the API package that the later build imports, and the
wrapper scripts run over the built archives."""

import csv
import json
import pathlib
import subprocess
import sys
import tempfile
import types
import unittest
from unittest import mock

import fake_spark
import kd_package
from editions import BUILD
from runner import Sandbox

SEGMENTS = [("u1", "s0"), ("u1", "s1"), ("u2", "s2")] + [("u3", f"s{i}") for i in range(3, 10)]
# u1 holds two matching ids; x9 is no considered user when segments or embeddings are considered.
MATCHING = [("u1", "m1"), ("u1", "m1b"), ("u2", "m2"), ("x9", "m9")]
DEMOGRAPHICS = [("u1", "25-34", "f"), ("u2", "", "m"), ("u3", None, None), ("x9", "18-24", "m")]
EMBEDDING_COLUMNS = ["user_id", "scope"] + [f"e{i}" for i in range(10)]
COLUMNS = {"matching": ["user_id", "matching_id"], "segments": ["user_id", "segment"],
           "demographics": ["user_id", "age", "gender"], "embeddings": EMBEDDING_COLUMNS}
CONFIG_KEYS = {"matching": "dataset_users", "segments": "dataset_segments", "demographics": "dataset_demographics",
               "embeddings": "dataset_embeddings"}
THIRD = 0.3333


def embeddings(*users):
    return [(user, "web") + (0.5,) * 10 for user in users]


class LaterStatisticsTest(unittest.TestCase):
    def setUp(self):
        modules = fake_spark.install()
        modules["pyspark"].StorageLevel = types.SimpleNamespace(DISK_ONLY="DISK_ONLY")
        patched = mock.patch.dict(sys.modules, modules)
        patched.start()
        self.addCleanup(patched.stop)
        tmp = tempfile.TemporaryDirectory(prefix="tessel-data-lab-later-")
        self.addCleanup(tmp.cleanup)
        self.output = pathlib.Path(tmp.name)

    def run_statistics(self, edition, **datasets):
        lumq = kd_package.import_edition(edition)
        lumq.timing._timers.clear()
        tables = {f"/input/{kind}/dataset.parquet": (COLUMNS[kind], rows) for kind, rows in datasets.items()}
        config = lumq.data_lab.Config(**{CONFIG_KEYS[kind]: {"path": f"/input/{kind}/dataset.parquet"}
                                         for kind in datasets})
        return lumq.data_lab.compute_statistics(str(self.output), fake_spark.Session(tables), config)

    def timer_scopes(self):
        with open(self.output / "timer_report.csv", newline="") as report:
            return [row[0].removeprefix("compute_statistics/") for row in csv.reader(report)][2:]

    def test_only_matching(self):
        for edition in ("data_lab_v11", "data_lab_v13"):
            with self.subTest(edition=edition):
                result = self.run_statistics(edition, matching=MATCHING)
                self.assertEqual((result["errors"], result["original_number_of_unique_users"],
                                  result["filtered_number_of_unique_users"]),
                                 ([], {"matching": 3, "all": 3}, {"matching": 3, "all": 3}))
                self.assertEqual(self.timer_scopes(), ["matching_user_ids", "all_user_ids", "check_errors",
                                                       "compute_distributions"])
                empty = self.run_statistics(edition, matching=[])
                self.assertEqual(empty["errors"], ["ERROR: There were no users in the dataset Matching."])
                self.assertEqual(empty["filtered_number_of_unique_users"], {"matching": 0, "all": 0})

    def test_empty_datasets_come_first_and_stop_the_distributions(self):
        segments_error = "ERROR: At least 10 distinct segments are required, found 1."
        cases = [
            (dict(matching=MATCHING, embeddings=[]), ["ERROR: There were no users in the dataset Embeddings."]),
            (dict(matching=[], embeddings=[], segments=[("u1", "s0")]),
             ["ERROR: There were no users in the dataset Matching.",
              "ERROR: There were no users in the dataset Embeddings.", segments_error]),
            (dict(matching=[], segments=[("u1", "s0")]),
             ["ERROR: There were no users in the dataset Matching.", segments_error]),
            (dict(matching=MATCHING, segments=[]),
             ["ERROR: There were no users in the dataset Segments.",
              "ERROR: At least 10 distinct segments are required, found 0."]),
        ]
        for datasets, errors in cases:
            with self.subTest(datasets=list(datasets)):
                result = self.run_statistics("data_lab_v13", **datasets)
                self.assertEqual(result["errors"], errors)
                self.assertIsNone(result["segments_per_user_distributions"])

    def test_a_user_with_two_matching_ids_among_the_considered_users(self):
        # Segments are considered: the later build counts users, the earlier one rows of matching.
        for edition, filtered_matching in (("data_lab_v11", 3), ("data_lab_v13", 2)):
            with self.subTest(edition=edition):
                result = self.run_statistics(edition, matching=MATCHING, segments=SEGMENTS, demographics=DEMOGRAPHICS)
                self.assertEqual(result["errors"], [])
                self.assertEqual(list(result["original_number_of_unique_users"].items()),
                                 [("matching", 3), ("segments", 3), ("demographics", 4), ("all", 4)])
                self.assertEqual(list(result["filtered_number_of_unique_users"].items()),
                                 [("matching", filtered_matching), ("segments", 3), ("demographics", 3), ("all", 3)])
                # The distributions of the filtered frames, with each matchable user once.
                self.assertEqual(result["segments_per_user_distributions"],
                                 {"2": [THIRD, 0.5], "1": [THIRD, 0.5], "7": [THIRD, 0.0],
                                  **{str(k): [0.0, 0.0] for k in (0, 3, 4, 5, 6)}})
                self.assertEqual(result["share_of_users_per_segment_distribution"],
                                 {f"s{i}": THIRD for i in range(10)})
                self.assertEqual(result["demographics_distributions"],
                                 {"25-34||f": [THIRD, 0.5], "n/a||m": [THIRD, 0.5], "n/a||n/a": [THIRD, 0.0]})
                self.assertEqual(self.timer_scopes(), [
                    "matching_user_ids", "segments_user_ids", "demographics_user_ids", "all_user_ids",
                    "matching_filtered", "demographics_filtered", "check_errors", "compute_distributions"])

    def test_all_four_datasets_and_their_key_orders(self):
        # Embeddings are considered: u1 and u2; the demographics keep their rows, u2's twice.
        result = self.run_statistics("data_lab_v11", matching=MATCHING, segments=SEGMENTS,
                                     demographics=DEMOGRAPHICS + [("u2", "18-24", "m")],
                                     embeddings=embeddings("u1", "u2", "u2"))
        self.assertEqual(result["errors"], [])
        self.assertEqual(list(result["original_number_of_unique_users"].items()),
                         [("matching", 3), ("segments", 3), ("embeddings", 2), ("demographics", 4), ("all", 4)])
        self.assertEqual(list(result["filtered_number_of_unique_users"].items()),
                         [("matching", 3), ("segments", 2), ("demographics", 3), ("embeddings", 2), ("all", 2)])
        self.assertEqual(self.timer_scopes(), [
            "matching_user_ids", "segments_user_ids", "embeddings_user_ids", "demographics_user_ids",
            "all_user_ids", "matching_filtered", "segments_filtered", "demographics_filtered", "check_errors",
            "compute_distributions"])

    def test_frames_are_kept_on_disk_to_the_end(self):
        levels = []

        def persist(frame, *level):
            levels.append(level)
            return frame

        with mock.patch.object(fake_spark.DataFrame, "persist", persist), \
                mock.patch.object(fake_spark.DataFrame, "unpersist") as unpersist:
            self.run_statistics("data_lab_v13", matching=MATCHING, segments=SEGMENTS)
        # Two datasets, their user-id frames, their union and the restricted matching frame.
        self.assertEqual(levels, [("DISK_ONLY",)] * 6)
        unpersist.assert_not_called()

    def test_earlier_builds_keep_their_statistics(self):
        # The v6 to v10 build: every frame cached and released, counts in its reading order.
        with mock.patch.object(fake_spark.DataFrame, "unpersist", autospec=True) as unpersist:
            result = self.run_statistics("data_lab_v6", matching=MATCHING, segments=SEGMENTS)
        self.assertEqual(list(result["filtered_number_of_unique_users"].items()),
                         [("matching", 2), ("segments", 3), ("all", 3)])
        self.assertEqual(self.timer_scopes()[-1], "uncache_dfs")
        self.assertEqual(unpersist.call_count, 8)


class ApiPackageImportTest(unittest.TestCase):
    def test_the_later_build_imports_the_result_models_of_the_api_package(self):
        program = "import lumq_media_dcr as lumq\nprint(lumq.OverlapStatisticsResult.__module__)"
        self.assertEqual(kd_package.run_in_edition("data_lab_v15", program.split("\n", 1)[1]).strip(),
                         "lumq_media_dcr_api")
        self.assertEqual(kd_package.run_in_edition("data_lab_v11", "print(hasattr(lumq, 'ComputeInsightsResult'))")
                         .strip(), "False")
        # Without the API package beside it, the later build does not import.
        run = subprocess.run([sys.executable, "-c", f"import sys\nsys.path[:0] = "
                              f"{[p for p in kd_package.module_path('data_lab_v13') if 'data_lab_api' not in p]!r}\n" + program],
                             capture_output=True, text=True)
        self.assertIn("No module named 'lumq_media_dcr_api'", run.stderr)


# Runs the wrapper script as the statistics node's container does, over the built archives, with
# pyspark's session builder serving the pandas stand-in over the rows of TABLES.
LAUNCHER = """\
import runpy, sys, types
import fake_spark
modules = fake_spark.install()
modules["pyspark"].StorageLevel = types.SimpleNamespace(DISK_ONLY="DISK_ONLY")


class Builder:
    def __init__(self):
        self.keys = []

    def appName(self, name):
        self.name = name
        return self

    def master(self, master):
        self.master_url = master
        return self

    def config(self, key, value):
        self.keys.append(key)
        return self

    def getOrCreate(self):
        print("session", self.name, self.master_url, self.keys)
        session = fake_spark.Session({tables!r})
        session.stop = lambda: print("stopped")
        return session


modules["pyspark.sql"].SparkSession = types.SimpleNamespace(builder=Builder())
sys.modules.update(modules)
runpy.run_path("/input/publisher_data_statistics.py", run_name="__main__")
"""


class WrapperScriptTest(unittest.TestCase):
    TABLES = {"/input/matching/dataset.parquet": (COLUMNS["matching"], MATCHING),
              "/input/segments/dataset.parquet": (COLUMNS["segments"], SEGMENTS)}
    CONFIG = {"dataset_users": {"path": "/input/matching/dataset.parquet"},
              "dataset_segments": {"path": "/input/segments/dataset.parquet"}, "dataset_demographics": None,
              "dataset_embeddings": None}

    def test_the_scripts_run_the_statistics_of_their_archives(self):
        packages = BUILD / "resources" / "packages"
        for script, edition, api, filtered_matching in (("v11", "data_lab_v11", None, 3),
                                                         ("v13", "data_lab_v13", "data_lab_api_v13", 2)):
            with self.subTest(script=script), Sandbox() as sandbox:
                sandbox.add_input("publisher_data_statistics.py",
                                  (BUILD / "resources" / "data_lab" / script / "publisher_data_statistics.py").read_bytes())
                sandbox.add_input("lumq_media_dcr.tar.gz", (packages / f"{edition}.tar.gz").read_bytes())
                if api:
                    sandbox.add_input("lumq_media_dcr_api.tar.gz", (packages / f"{api}.tar.gz").read_bytes())
                sandbox.add_input("datalab_config.json", json.dumps(self.CONFIG))
                sandbox.add_module(pathlib.Path(fake_spark.__file__))
                run = sandbox.run(LAUNCHER.format(tables=self.TABLES), env={"SPARK_MEMORY": str(4 * 1024 ** 3)})
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn("session Spark local[8] ['spark.sql.files.maxPartitionBytes', 'spark.driver.cores', "
                              "'spark.driver.memory', 'spark.memory.fraction', "
                              "'spark.sql.adaptive.coalescePartitions.parallelismFirst', 'spark.local.dir']\n",
                              run.stdout)
                self.assertTrue(run.stdout.endswith("stopped\n"), run.stdout)
                self.assertIn(" - lumq-media-dcr - INFO: Spark settings:", run.stdout)
                self.assertEqual(sorted(p.name for p in sandbox.output.iterdir()), ["statistics.json", "timer_report.csv"])
                statistics = json.loads((sandbox.output / "statistics.json").read_text())
                self.assertEqual(statistics["errors"], [])
                self.assertEqual(statistics["filtered_number_of_unique_users"],
                                 {"matching": filtered_matching, "segments": 3, "all": 3})


if __name__ == "__main__":
    unittest.main()
