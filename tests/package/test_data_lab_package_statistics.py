"""Data lab compute versions v3 and v4, from the built archive media_insights_v3: the data lab
module's configuration and arithmetic without Spark, and the exclusion targeting export on the
SQLite databases. The module's runs on Spark are test_data_lab_spark_statistics.py, the rooms'
statistics nodes tests/python/test_data_lab_statistics_rooms.py."""

import importlib
import json
import os
import sys
import tempfile
import unittest

from unittest import mock

from editions import extracted
from result_hash import RESULT_HASH_HASH
from runner import HARNESS
from sqlite_media_package import Pipeline, rows

sys.path[:0] = [str(HARNESS), extracted("media_insights_v3")]
lumq = importlib.import_module("lumq_media_dcr")
data_lab = importlib.import_module("lumq_media_dcr.data_lab")
exclusion_targeting = importlib.import_module("lumq_media_dcr.exclusion_targeting").exclusion_targeting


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
