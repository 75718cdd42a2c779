"""Build 0.2.0 of the lookalike package, imported from the archive that v1 rooms carry: empty
demographics read as missing, the basic overlap without statistics, and the insights with rounded
shares, suppressed small overlaps and the groups below the thresholds left out."""

import os
import pathlib
import unittest

from sqlite_lookalike_package import PackageTestCase, Pipeline, module, read_json, rows, use_built_edition

use_built_edition("lookalike_media_v1", "0.2.0")


def users(count, prefix="u"):
    return [f"{prefix}{i}" for i in range(count)]


class Build(PackageTestCase):
    def test_package_is_build_0_2_0(self):
        self.assertIn("lumq_media_dcr-0.2.0", module("insights").__file__)

    def test_an_empty_demographic_value_is_missing(self):
        out = self.folder("demographics")
        self.lumq.ingest_demographics(str(out), self.csv("d.csv", [("u1", "", "f"), ("u2", "18-24", "")]))
        self.assertEqual(rows(out / "demographics.db", 'SELECT * FROM "demographics" ORDER BY 1'),
                         [("u1", -1, 2), ("u2", 2, -1)])
        self.assertEqual(rows(out / "demographics.db", 'SELECT * FROM "age_mapping" ORDER BY 1'),
                         [(-1, "N/A"), (2, "18-24")])

    def test_the_basic_overlap_writes_no_statistics(self):
        pipeline = Pipeline(self, [("u1", "m1")], [("m1", "shoes")], [("u1", "sports")])
        self.lumq.overlap.compute_overlap(pipeline.db("overlap_basic", "overlap.db"),
                                          pipeline.db("compute_relevant_users", "relevant_users.db"),
                                          pipeline.db("ingest_matching_info", "matching.db"),
                                          output_dir=str(pipeline.out["overlap_basic"]))
        self.assertEqual(os.listdir(pipeline.out["overlap_basic"]), ["overlap.db"])
        self.assertEqual(rows(pipeline.db("overlap_basic", "overlap.db"),
                              "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY 1"),
                         [("audience_type_map",), ("merged",)])


class Insights(PackageTestCase):
    def insights(self, pipeline, **options):
        out = pipeline.out["consentless_overlap_insights"]
        matching = pipeline.db("ingest_matching_info", "matching.db")
        self.lumq.prepare_advertiser_data(db_path=str(out / "db.db"), output_dir=str(out), matching_path=matching)
        options = {"min_postmatch_postround_segment_size": 100, "min_overlap_size_in_statistics": 150,
                   "round_counts_to": 100, **options}
        self.lumq.compute_data_insights(str(out / "db.db"), pipeline.db("ingest_segments", "segments.db"),
                                        pipeline.db("compute_relevant_users", "relevant_users.db"),
                                        matching_path=matching, output_dir=str(out), **options)
        return read_json(out / "overlap.json"), read_json(out / "segments.json")

    def test_small_overlaps_are_suppressed_and_small_groups_left_out(self):
        publisher = users(400)
        matching = [(user, "m" + user) for user in publisher]
        audiences = [("m" + user, "big") for user in publisher[:150]] + [("m" + user, "small") for user in
                                                                         publisher[:140]]
        segments = ([(user, "sports") for user in publisher[:250]] + [(user, "news") for user in publisher[250:]])
        pipeline = Pipeline(self, matching, audiences, segments)
        statistics, insights = self.insights(pipeline)
        self.assertEqual(statistics["overlap_statistics"], [
            {"audience_type": "big", "advertiser_size": 200, "overlap_size": 200},
            {"audience_type": "small", "advertiser_size": 100, "overlap_size": 0}])
        by_type = {audience["audience_type"]: audience["aggregations"][0]["rows"] for audience in insights["audiences"]}
        self.assertEqual(by_type["small"], [])
        # 150 matched users, all with sports: rounded to 200 of the rounded 200 matched, over 300 of the
        # publisher's 400 (P stays 400); "news" has no matched user and is left out.
        self.assertEqual(by_type["big"], [["sports", round(1.0 / 0.75, 3), 1.0, 0.75, 300, 200]])

    def test_the_publisher_count_rounds_halves_to_even(self):
        publisher = users(250)
        matching = [(user, "m" + user) for user in publisher]
        audiences = [("m" + user, "big") for user in publisher[:200]]
        pipeline = Pipeline(self, matching, audiences, [(user, "sports") for user in publisher])
        _, insights = self.insights(pipeline)
        self.assertEqual(insights["audiences"][0]["aggregations"][0]["rows"], [["sports", 0.667, 1.0, 1.5, 300, 200]])

    def test_a_minimum_below_the_bucket_is_refused(self):
        with self.assertRaises(AssertionError) as raised:
            self.lumq.compute_data_insights(str(self.tmp / "none.db"), "s", "r", 100, 50, 100)
        self.assertEqual(str(raised.exception), "Min overlap by audience size must be at least the bucket size")
        self.assertFalse((self.tmp / "none.db").exists())

    def test_the_dataframe_form_leaves_out_small_audiences(self):
        frames = module("insights_pandas")
        self.assertFalse(hasattr(frames, "load_advertiser_data"))
        audiences = self.csv("audiences.csv", [("m1", "shoes"), ("m2", "shoes"), ("m3", "bags")])
        segments = self.csv("segments.csv", [("u1", "sports"), ("u2", "news"), ("u3", "sports")])
        matching = self.csv("matching.csv", [("u1", "m1"), ("u2", "m2"), ("u3", "m3")])
        paths = frames.compute_data_insights(frames.read_advertiser_data(audiences), segments, matching_path=matching,
                                             output_dir=str(self.tmp / "frames"), min_overlap_size_in_statistics=2)
        self.assertEqual(len(pathlib.Path(paths["shoes"]["interest"]).read_text().splitlines()), 3)
        self.assertEqual(len(pathlib.Path(paths["bags"]["interest"]).read_text().splitlines()), 1)


if __name__ == "__main__":
    unittest.main()
