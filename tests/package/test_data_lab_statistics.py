"""The statistics programs of data lab compute versions v0 to v2, as the build embeds them, run
under the package environment's Python with pandas on small CSV tables: their distributions, the
v0/v1 difference in counting matchable users, the optional segments of v2, the limit errors and the
failures that end a run."""

import json
import os
import pathlib
import subprocess
import tempfile
import unittest

import datasets
from runner import PYTHON, Sandbox
from variables import required

BUILD = pathlib.Path(required("TESSEL_BUILD_DIR"))
SEGMENT_NAMES = [f"s{i}" for i in range(10)]
NO_DISTRIBUTIONS = {"segments_per_user_distributions": None, "share_of_users_per_segment_distribution": None,
                    "demographics_distributions": None}

# u1 has two matching ids, u3 none; x9 is no considered user (no segments). u1 to u3 have 2, 1
# and 7 segment rows over ten distinct segments.
MATCHING = [("u1", "m1"), ("u1", "m1b"), ("u2", "m2"), ("x9", "m9")]
SEGMENTS = [("u1", "s0"), ("u1", "s1"), ("u2", "s2")] + [("u3", f"s{i}") for i in range(3, 10)]
DEMOGRAPHICS = [("u1", "25-34", "f"), ("u2", "", "m"), ("u3", "", ""), ("x9", "18-24", "m")]
THIRD = 0.3333


def script(version):
    return (BUILD / "resources" / "data_lab" / version / "publisher_data_statistics.py").read_text(encoding="utf-8")


def segments_per_user(matchable):
    """The buckets of the fixture, with the given matchable shares of buckets 0, 1 and 2."""
    buckets = {"0": [0.0, matchable[0]], "1": [THIRD, matchable[1]], "2": [THIRD, matchable[2]]}
    buckets.update({str(k): [0.0, 0.0] for k in range(3, 7)})
    buckets["7"] = [THIRD, 0.0]
    return buckets


class StatisticsRun(unittest.TestCase):
    def run_statistics(self, version, tables, with_config=True):
        """Runs the program on the tables {config key: rows} with paths passed in; returns the
        process and the result (None when no file was written)."""
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        config = {}
        for key, rows in tables.items():
            datasets.write_csv(folder / f"{key}.csv", rows)
            config[key] = {"path": str(folder / f"{key}.csv")}
        if with_config:
            (folder / "config.json").write_text(json.dumps(config))
        (folder / "statistics.py").write_text(script(version))
        result_path = folder / "statistics.json"
        run = subprocess.run([PYTHON, str(folder / "statistics.py")], capture_output=True, text=True,
                             env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PYTHONDONTWRITEBYTECODE": "1",
                                  "PDS_CONFIG_PATH": str(folder / "config.json"),
                                  "PDS_RESULT_PATH": str(result_path)})
        result = json.loads(result_path.read_text()) if result_path.exists() else None
        return run, result

    def statistics(self, version, tables):
        run, result = self.run_statistics(version, tables)
        self.assertEqual(run.returncode, 0, run.stderr)
        return result


class DistributionsTest(StatisticsRun):
    TABLES = {"dataset_users": MATCHING, "dataset_segments": SEGMENTS, "dataset_demographics": DEMOGRAPHICS}

    def test_distributions_and_the_matchable_count_of_each_version(self):
        # v0 counts the distinct matchable users (M = 2), v1 and v2 one per matching row (M = 3).
        cases = {"v0": ([0.0, 0.5, 0.5], ["segments", "matching", "demographics", "all"]),
                 "v1": ([THIRD, THIRD, THIRD], ["segments", "matching", "demographics", "all"]),
                 "v2": ([THIRD, THIRD, THIRD], ["matching", "segments", "demographics", "all"])}
        for version, (matchable, order) in cases.items():
            with self.subTest(version=version):
                result = self.statistics(version, self.TABLES)
                self.assertEqual(result, {
                    "errors": [],
                    "original_number_of_unique_users": {"segments": 3, "matching": 3, "demographics": 4, "all": 4},
                    "filtered_number_of_unique_users": {"segments": 3, "matching": 2, "demographics": 3, "all": 3},
                    "segments_per_user_distributions": segments_per_user(matchable),
                    "share_of_users_per_segment_distribution": {name: THIRD for name in SEGMENT_NAMES},
                    # Empty values read as "n/a" among all and among the matchable users (u1, u2:
                    # distinct, M = 2 in every version); ("n/a", "n/a") takes the rest.
                    "demographics_distributions": {"25-34||f": [THIRD, 0.5], "n/a||m": [THIRD, 0.5],
                                                   "n/a||n/a": [THIRD, 0.0]}})
                self.assertEqual(list(result["original_number_of_unique_users"]), order)

    def test_v2_without_segments_considers_the_users_table(self):
        result = self.statistics("v2", {"dataset_users": MATCHING, "dataset_demographics": DEMOGRAPHICS})
        self.assertEqual(result["errors"], [])
        self.assertEqual(result["filtered_number_of_unique_users"], {"matching": 3, "demographics": 3, "all": 3})
        self.assertIsNone(result["segments_per_user_distributions"])
        self.assertIsNone(result["share_of_users_per_segment_distribution"])
        self.assertEqual(result["demographics_distributions"], {
            "25-34||f": [THIRD, THIRD], "n/a||m": [THIRD, THIRD], "18-24||m": [THIRD, THIRD], "n/a||n/a": [0.0, 0.0]})

    def test_embeddings_users_are_the_considered_users(self):
        embeddings = datasets.embeddings(["u1", "u2"], 12, scopes=("a", "b"))
        result = self.statistics("v1", {**self.TABLES, "dataset_embeddings": embeddings})
        self.assertEqual(result["filtered_number_of_unique_users"],
                         {"segments": 2, "matching": 2, "demographics": 2, "embeddings": 2, "all": 2})
        # The limits apply to the filtered tables: u1 and u2 have three segments.
        self.assertEqual(result["errors"], ["ERROR: At least 10 distinct segments are required, found 3."])

    def test_default_paths_and_validated_folders(self):
        """Run as the room runs it: the configuration and the result at their fixed paths, each
        table the folder of its validation output."""
        with Sandbox() as sandbox:
            tables = {"dataset_users": MATCHING, "dataset_segments": SEGMENTS}
            for key, rows in tables.items():
                datasets.write_csv(sandbox.add_input(f"{key}/dataset.csv", b""), rows)
            sandbox.add_input("datalab_config.json", json.dumps({key: {"path": f"/input/{key}"} for key in tables}))
            run = sandbox.run(script("v2"))
            self.assertEqual(run.returncode, 0, run.stderr)
            result = json.loads((sandbox.output / "statistics.json").read_text())
        self.assertEqual(result["segments_per_user_distributions"], segments_per_user([THIRD, THIRD, THIRD]))


class LimitsTest(StatisticsRun):
    def errors(self, version, **tables):
        result = self.statistics(version, {"dataset_users": MATCHING, "dataset_segments": SEGMENTS, **tables})
        if result["errors"]:
            self.assertEqual({key: result[key] for key in NO_DISTRIBUTIONS}, NO_DISTRIBUTIONS)
        return result["errors"]

    def test_limit_errors(self):
        users = ["u1", "u2", "u3"]
        cases = {
            "five segments": ({"dataset_segments": [(u, f"s{i}") for u in users for i in range(5)]},
                              ["ERROR: At least 10 distinct segments are required, found 5."]),
            "2001 segments": ({"dataset_segments": [("u1", f"s{i}") for i in range(2001)]},
                              ["ERROR: At most 2000 distinct segments are supported, found 2001."]),
            "21 ages and 6 genders": ({"dataset_demographics": [(u, str(i), f"g{i % 6}") for i, u in enumerate(
                [users[i % 3] for i in range(21)])]}, [
                "ERROR: At most 20 distinct age values are supported, found 21.",
                "ERROR: At most 5 distinct gender values are supported, found 6."]),
            "20 ages and 5 genders": ({"dataset_demographics": [("u1", str(i), f"g{i % 5}") for i in range(20)]}, []),
            "9 embeddings": ({"dataset_embeddings": datasets.embeddings(users, 9)},
                             ["ERROR: At least 10 distinct embeddings are required, found 9."]),
            "201 embeddings": ({"dataset_embeddings": datasets.embeddings(users, 201)},
                               ["ERROR: At most 200 distinct embeddings are supported, found 201."]),
            "10 embeddings": ({"dataset_embeddings": datasets.embeddings(users, 10)}, []),
        }
        for case, (tables, expected) in cases.items():
            for version in ("v0", "v2"):
                with self.subTest(case=case, version=version):
                    self.assertEqual(self.errors(version, **tables), expected)
        self.assertEqual(self.errors("v1", dataset_embeddings=datasets.embeddings(users, 200)), [])


class FailuresTest(StatisticsRun):
    def test_runs_that_end_without_result(self):
        tables = {"dataset_users": MATCHING, "dataset_segments": SEGMENTS}
        cases = {
            "no configuration file": ("v2", tables, False, "FileNotFoundError: No data lab config provided"),
            "v1 without segments": ("v1", {"dataset_users": MATCHING}, True, "KeyError: 'dataset_segments'"),
            "v2 without users": ("v2", {"dataset_segments": SEGMENTS}, True, "KeyError: 'dataset_users'"),
        }
        for case, (version, tables, with_config, error) in cases.items():
            with self.subTest(case=case):
                run, result = self.run_statistics(version, tables, with_config)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn(error, run.stderr)
                self.assertIsNone(result)


if __name__ == "__main__":
    unittest.main()
