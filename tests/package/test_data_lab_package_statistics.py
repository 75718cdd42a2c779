"""Data lab compute versions v3 to v5: the statistics launchers run in the namespace over a stand-in
package and Spark session (pyspark is not on this machine), and, from the built archive
media_insights_v3, the data lab module's configuration and limit checks and the exclusion targeting
export on the SQLite databases."""

import importlib
import json
import os
import sys
import tarfile
import tempfile
import unittest

from unittest import mock

from editions import BUILD
from result_hash import RESULT_HASH_HASH
from runner import HARNESS, Sandbox
from sqlite_media_package import Pipeline, rows
from data_lab_launchers import STAND_IN_PACKAGE, launcher, tar_gz

_EXTRACTED = tempfile.TemporaryDirectory(prefix="tessel-data-lab-v3-")
with tarfile.open(BUILD / "resources" / "packages" / "media_insights_v3.tar.gz") as _archive:
    _archive.extractall(_EXTRACTED.name, **({"filter": "data"} if hasattr(tarfile, "data_filter") else {}))
sys.path[:0] = [str(HARNESS), _EXTRACTED.name]
lumq = importlib.import_module("lumq_media_dcr")
data_lab = importlib.import_module("lumq_media_dcr.data_lab")
exclusion_targeting = importlib.import_module("lumq_media_dcr.exclusion_targeting").exclusion_targeting

# Stand-ins for the worker's Spark session (yields what it was opened with) and for the package,
# whose statistics report the session, the output folder and the configured users path. The
# package's own Config reads the configuration.
STAND_IN_SPARK = '''
import contextlib


@contextlib.contextmanager
def spark_session(working_dir, name="", config=None, input_files=None):
    yield {"working_dir": working_dir, "name": name, "config": config, "input_files": input_files}
'''


class LauncherRunTest(unittest.TestCase):
    CONFIG = {"dataset_users": {"path": "/input/dataset_users/dataset.parquet"}, "dataset_segments": None,
              "dataset_demographics": {"path": "/input/dataset_demographics/dataset.parquet"},
              "dataset_embeddings": {"path": "/input/dataset_embeddings/dataset.parquet"}}
    FILES = ["/input/dataset_users/dataset.parquet", "/input/dataset_embeddings/dataset.parquet",
             "/input/dataset_demographics/dataset.parquet"]

    def run_launcher(self, version, env=None):
        with Sandbox() as sandbox:
            sandbox.add_input("lumq_media_dcr.tar.gz", tar_gz(STAND_IN_PACKAGE))
            sandbox.add_input("datalab_config.json", json.dumps(self.CONFIG))
            sandbox.add_input("stand_in/quarlex_util/__init__.py", "")
            sandbox.add_input("stand_in/quarlex_util/spark.py", STAND_IN_SPARK)
            sandbox.add_input("stand_in/quarlex_util/error.py", (HARNESS / "quarlex_util" / "error.py").read_text())
            run = sandbox.run(launcher(version), env={"PYTHONPATH": "/input/stand_in", **(env or {})})
            self.assertEqual(run.returncode, 0, run.stderr)
            return {path.name: json.loads(path.read_text()) for path in sandbox.output.iterdir()}

    def test_v3_opens_the_session_with_the_input_files(self):
        outputs = self.run_launcher("v3")
        self.assertEqual(outputs, {"statistics.json": {
            "output_dir": "/output", "users": "/input/dataset_users/dataset.parquet",
            "session": {"working_dir": "/scratch", "name": "DataLab", "config": None, "input_files": self.FILES}}})

    def test_v5_opens_the_session_with_the_package_settings(self):
        session = self.run_launcher("v5")["statistics.json"]["session"]
        self.assertEqual(session, {"working_dir": "/scratch", "name": "DataLab",
                                   "config": [["spark.inputs", ",".join(self.FILES)]], "input_files": None})

    def test_the_result_path_comes_from_the_environment(self):
        outputs = self.run_launcher("v3", env={"PDS_RESULT_PATH": "/output/moved.json"})
        self.assertEqual(list(outputs), ["moved.json"])


class FakeFrame:
    """The column selections and distinct counts of a Spark data frame, on rows in memory."""

    def __init__(self, columns, rows):
        self.columns, self.rows = list(columns), list(rows)

    def select(self, column):
        index = self.columns.index(column)
        return FakeFrame([column], [(row[index],) for row in self.rows])

    def distinct(self):
        return FakeFrame(self.columns, dict.fromkeys(self.rows))

    def count(self):
        return len(self.rows)


def segments(count):
    return FakeFrame(["user_id", "segment"], [("u", f"s{i}") for i in range(count)])


def demographics(ages, genders):
    return FakeFrame(["user_id", "age", "gender"], [("u", f"a{i}", f"g{i % genders}") for i in range(ages)])


MATCHING = FakeFrame(["user_id", "matching_id"], [("u", "m")])


class DataLabModuleTest(unittest.TestCase):
    def test_configuration_keys(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = f"{tmp}/config.json"
            users = {"path": "/input/dataset_users/dataset.parquet"}
            with open(path, "w") as file:
                json.dump({"dataset_users": users, "dataset_segments": None}, file)
            config = data_lab.Config.load(path)
            self.assertEqual((config.dataset_users, config.dataset_segments, config.dataset_embeddings),
                             (users, None, None))
            for document in ({"dataset_users": users, "dataset_other": None}, {"dataset_segments": users}):
                with self.subTest(document=document):
                    with open(path, "w") as file:
                        json.dump(document, file)
                    with self.assertRaises(TypeError):
                        data_lab.Config.load(path)

    def test_limit_checks(self):
        limits = data_lab.StatisticsConfig()
        cases = [
            ({"segments": segments(10), "matching": MATCHING}, None, []),
            ({"segments": segments(2000), "matching": MATCHING}, None, []),
            ({"segments": segments(9), "matching": MATCHING}, None,
             ["ERROR: At least 10 distinct segments are required, found 9."]),
            ({"segments": segments(2001)}, None, ["ERROR: At most 2000 distinct segments are supported, found 2001.",
                                                  "ERROR: Require Matching data."]),
            ({"demographics": demographics(21, 6), "matching": MATCHING}, None,
             ["ERROR: At most 20 distinct age values are supported, found 21.",
              "ERROR: At most 5 distinct gender values are supported, found 6."]),
            ({"demographics": demographics(20, 5), "embeddings": MATCHING, "matching": MATCHING}, 9,
             ["ERROR: At least 10 distinct embeddings are required, found 9."]),
            ({"embeddings": MATCHING, "matching": MATCHING}, 201,
             ["ERROR: At most 200 distinct embeddings are supported, found 201."]),
        ]
        for frames, num_embeddings, errors in cases:
            with self.subTest(frames=list(frames), num_embeddings=num_embeddings):
                self.assertEqual(data_lab.check_errors(frames, num_embeddings, limits), errors)
        with self.assertRaisesRegex(ValueError, "The number of embeddings are required"):
            data_lab.check_errors({"embeddings": MATCHING, "matching": MATCHING}, 0, limits)

    def test_a_file_with_other_columns_is_refused(self):
        class Reader:
            def __init__(self, columns):
                self.read = self
                self.columns = columns

            def parquet(self, path):
                return self

            def persist(self, *_):
                return self

        store = data_lab.FrameStore(on_disk=False)
        self.assertEqual(data_lab.read_embeddings(Reader(["user_id", "scope", "e0", "e1"]), "x", store)[1], 2)
        cases = [(data_lab.read_matching, ["matching_id", "user_id"], "Matching file"),
                 (data_lab.read_segments, ["user_id", "segment", "x"], "Segments file"),
                 (data_lab.read_demographics, ["user_id", "gender", "age"], "Demographics file"),
                 (data_lab.read_embeddings, ["user_id", "scope", "e1"], "Embeddings file")]
        for read, columns, message in cases:
            with self.subTest(columns=columns):
                with self.assertRaises(lumq.MediaDcrError) as caught:
                    read(Reader(columns), "x", store)
                self.assertEqual(caught.exception.safe_str(), message + " did not have the expected column names")


class DistributionArithmeticTest(unittest.TestCase):
    """The shares the distributions are made of, from the counts Spark collects."""

    def test_segment_counts_take_the_rest_and_fill_the_gaps(self):
        shares = data_lab.with_missing_segment_counts(data_lab.shares_with_rest({1: 1, 4: 2}, 4, 0))
        self.assertEqual(list(shares), [1, 4, 0, 2, 3])
        self.assertEqual(data_lab.paired_shares(shares, {1: 0.5, 0: 0.5}, 4),
                         {1: [0.25, 0.5], 4: [0.5, 0.0], 0: [0.25, 0.5], 2: [0.0, 0.0], 3: [0.0, 0.0]})
        self.assertEqual(data_lab.with_missing_segment_counts(data_lab.shares_with_rest({}, 0, 0)), {0: 1})

    def test_the_missing_value_bucket_takes_the_rest_in_its_place(self):
        # Its own rows (age and gender both empty) are among the users it covers, not taken from them.
        na = (data_lab.NA, data_lab.NA)
        shares = data_lab.shares_with_rest({("18-24", "f"): 1, na: 1, ("25-34", data_lab.NA): 1}, 6, na)
        self.assertEqual(list(shares), [("18-24", "f"), na, ("25-34", data_lab.NA)])
        self.assertEqual(data_lab.paired_shares(shares, {}, 4),
                         {("18-24", "f"): [0.1667, 0.0], na: [0.6667, 0.0], ("25-34", data_lab.NA): [0.1667, 0.0]})
        self.assertEqual(data_lab.shares_with_rest({}, 0, na), {na: 1})


class ExclusionTargetingTest(unittest.TestCase):
    @mock.patch.dict(os.environ, {"RESULT_HASH_HASH": RESULT_HASH_HASH})
    def test_the_users_not_matched_to_the_audience(self):
        with tempfile.TemporaryDirectory() as tmp:
            audiences = [("m1", "shoes"), ("m2", "shoes"), ("m3", "hats")]
            matching = [("u1", "m1"), ("u2", "m2"), ("u3", "m3"), ("u4", "m4"), ("u1", "m1b")]
            pipeline = Pipeline(lumq, tmp).ingest(audiences, matching, segments=[("u1", "s")])
            pipeline.overlap()
            for audience, expected in (("shoes", ["u3", "u4"]), ("hats", ["u1", "u2", "u4"])):
                with self.subTest(audience=audience):
                    output = pipeline.folder("exclusion_" + audience)
                    exclusion_targeting(output, pipeline.path("overlap"), pipeline.path("matching"),
                                             f"{output}/users.csv", audience)
                    with open(f"{output}/users.csv") as listed:
                        self.assertEqual(sorted(listed.read().split()), expected)
                    self.assertEqual(rows(f"{output}/exclusion_targeting.db",
                                          "SELECT name FROM sqlite_master WHERE type = 'table'"), [])
            with self.assertRaises(lumq.MediaDcrError) as caught:
                exclusion_targeting(tmp, pipeline.path("overlap"), pipeline.path("matching"), f"{tmp}/x.csv",
                                         "it's")
            self.assertEqual(caught.exception.safe_str(), "Audience type 'it's' does not exist")


if __name__ == "__main__":
    unittest.main()
