"""The insights of the SQLite media package: segments.json, its thresholds and noise, the
attribute decoding with and without demographics, the CSV files, and the pandas reference."""

import csv
import json
import re

from sqlite_media_package import PackageTestCase, Pipeline
from sqlite_insights_example import EXAMPLE, without_ids

VALUES = ["affinity_ratio", "share_in_overlap", "share_in_addressable_audience", "addressable_audience_size",
          "count_users_overlap"]


def population(num_users, segment_of, demographics_of=None):
    """Each user matched into audience "all", half of them also into "even"; every user has an
    embedding, so that users without segment belong to the population."""
    users = [f"u{i:03d}" for i in range(num_users)]
    audiences = [(f"m{u}", "all") for u in users] + [(f"m{u}", "even") for u in users[::2]]
    segments = [(u, segment_of(i)) for i, u in enumerate(users) if segment_of(i)]
    demographics = [(u, *demographics_of(i)) for i, u in enumerate(users)] if demographics_of else None
    return dict(audiences=audiences, matching=[(u, f"m{u}") for u in users], segments=segments,
                demographics=demographics, embeddings=[(u, "scope", 0.5) for u in users])


class InsightsTest(PackageTestCase):
    def run_insights(self, data, folder="run", **options):
        pipeline = Pipeline(self.lumq, self.tmp / folder)
        pipeline.root.mkdir()
        pipeline.ingest(**data).relevant_users()
        pipeline.overlap()
        return pipeline.insights(**options)

    def test_example_without_noise_or_thresholds(self):
        segments, csv_paths = self.run_insights(EXAMPLE)
        self.assertEqual(csv_paths, {})
        ids = [a["id"] for audience in segments["audiences"] for a in audience["aggregations"]]
        self.assertTrue(all(re.fullmatch("[0-9a-f]{64}", i) for i in ids) and len(set(ids)) == 3)
        columns = ["interest", *VALUES]

        def audience(name, rows):
            return {"audience_type": name, "aggregations": [{
                "aggregation": [{"column": "interest", "possible_values": ["N/A", "S1", "S2"]}],
                "audience_type": name, "rows": rows, "columns": columns}]}

        self.assertEqual(without_ids(segments), {"total_publisher": 3, "audiences": [
            audience("A1", [["S1", 1.5, 1.0, 0.667, 2, 1], ["S2", 0.0, 0.0, 0.333, 1, 0]]),
            audience("A2", [["S1", 0.75, 0.5, 0.667, 2, 1], ["S2", 1.5, 0.5, 0.333, 1, 1]]),
            audience("A3", [["S1", 0.0, 0.0, 0.667, 2, 0], ["S2", 0.0, 0.0, 0.333, 1, 0]])]})
        text = (self.tmp / "run" / "compute_insights" / "segments.json").read_text()
        self.assertTrue(text.startswith('{"total_publisher": 3, "audiences": [{"audience_type": "A1", '))
        with open(self.tmp / "run" / "compute_insights" / "timer_report.csv", newline="") as f:
            report = [(r["scope"], r["tags"]) for r in csv.DictReader(f) if r["scope"].startswith("data_insights")]
        tag = '{"aggregation": ["interest"]}'
        self.assertEqual(report, [("data_insights", "")] + [(f"data_insights/{scope}", tags) for scope, tags in (
            ("publisher_base", ""), ("matching", ""), ("count_audience", ""), ("count_total_publisher", ""),
            ("publisher_segment_count", tag), ("share_in_overlap", tag), ("affinity_ratio", tag), ("cleanup", tag),
            ("write_segments", ""))])

    def test_thresholds_on_row_counts_and_on_exact_audience_sizes(self):
        cases = [({"min_postmatch_postround_segment_size": 1}, {"A1": ["S1"], "A2": ["S1", "S2"]}),
                 ({"min_overlap_size_in_statistics": 2}, {"A1": [], "A2": ["S1", "S2"]}),
                 ({"min_postmatch_postround_segment_size": 2}, {"A1": [], "A2": []})]
        for i, (thresholds, expected) in enumerate(cases):
            with self.subTest(thresholds):
                segments, _ = self.run_insights(EXAMPLE, folder=f"run{i}", **thresholds)
                shown = {a["audience_type"]: [r[0] for r in a["aggregations"][0]["rows"]]
                         for a in segments["audiences"]}
                self.assertEqual(shown, dict(expected, A3=[]))

    def test_noise_repeats_for_the_same_task_and_moves_the_counts(self):
        data = population(300, lambda i: f"s{i % 3}")
        first, _ = self.run_insights(data, folder="first", add_noise=True)
        second, _ = self.run_insights(data, folder="second", add_noise=True)
        exact, _ = self.run_insights(data, folder="exact", add_noise=False)
        self.assertEqual(without_ids(first), without_ids(second))
        self.assertEqual(exact["total_publisher"], 300)
        self.assertNotEqual(first, exact)
        counts = [row[-2:] for audience in first["audiences"] for row in audience["aggregations"][0]["rows"]]
        self.assertTrue(all(isinstance(c, int) and c >= 0 for pair in counts for c in pair))

    def test_users_without_segment(self):
        data = population(8, lambda i: "s" if i < 6 else None, lambda i: ("young" if i % 2 else "old", "f"))
        segments, _ = self.run_insights(data, folder="dropped")
        self.assertEqual(segments["total_publisher"], 8)
        aggregations = {tuple(a["aggregation"][i]["column"] for i in range(len(a["aggregation"]))): a
                        for a in segments["audiences"][0]["aggregations"]}
        self.assertEqual(list(aggregations), [("interest",), ("age",), ("gender",), ("interest", "age"),
                                              ("interest", "gender"), ("age", "gender")])
        self.assertEqual(aggregations[("interest",)]["aggregation"][0]["possible_values"], ["N/A", "s"])
        self.assertEqual(aggregations[("interest",)]["rows"], [["s", 1.0, 0.75, 0.75, 6, 6]])
        self.assertEqual(aggregations[("age",)]["rows"], [["old", 1.0, 0.5, 0.5, 4, 4], ["young", 1.0, 0.5, 0.5, 4, 4]])
        self.assertEqual(aggregations[("age", "gender")]["aggregation"][1]["possible_values"], ["N/A", "f"])

        kept, _ = self.run_insights(data, folder="kept", drop_na_segments=False)
        interest_rows = kept["audiences"][0]["aggregations"][0]["rows"]
        self.assertEqual(interest_rows, [["N/A", 1.0, 0.25, 0.25, 2, 2], ["s", 1.0, 0.75, 0.75, 6, 6]])
        self.assertEqual([r[:2] for r in kept["audiences"][0]["aggregations"][3]["rows"]],
                         [["N/A", "old"], ["N/A", "young"], ["s", "old"], ["s", "young"]])

        without_demographics = dict(data, demographics=None)
        for drop_na_segments in (True, False):
            segments, _ = self.run_insights(without_demographics, folder=f"plain{drop_na_segments}",
                                            drop_na_segments=drop_na_segments)
            self.assertEqual(segments["total_publisher"], 8)
            self.assertEqual(segments["audiences"][0]["aggregations"][0]["rows"], [["s", 1.0, 0.75, 0.75, 6, 6]])

    def test_reach_and_csv_files(self):
        data = dict(EXAMPLE, audiences=[("m1", "credit card/x@@22"), ("m2", "credit card/x@@22"), ("m3", "A2")])
        segments, csv_paths = self.run_insights(data, store_results_as_csv=True, min_overlap_size_in_statistics=2)
        audience = segments["audiences"][1]
        self.assertEqual((audience["audience_type"], audience["reach"]), ("credit card/x", 22.0))
        self.assertEqual(list(audience), ["audience_type", "aggregations", "reach"])
        self.assertEqual(audience["aggregations"][0]["audience_type"], "credit card/x")
        self.assertNotIn("reach", segments["audiences"][0])
        folder = self.tmp / "run" / "compute_insights"
        self.assertEqual(csv_paths, {
            "A2": {("interest",): str(folder / "A2_interest.csv")},
            "credit card/x@@22": {("interest",): str(folder / "credit-card-x@@22_interest.csv")}})
        with open(csv_paths["credit card/x@@22"][("interest",)], newline="") as f:
            self.assertEqual(list(csv.reader(f)), [["interest", *VALUES], ["S1", "1.5", "1.0", "0.667", "2", "2"]])
        with open(csv_paths["A2"][("interest",)], newline="") as f:
            self.assertEqual(list(csv.reader(f)), [["interest", *VALUES]])


class ReferenceInsightsTest(PackageTestCase):
    def test_reference_matches_the_example(self):
        pandas_insights = self.module("insights_pandas")
        pipeline = Pipeline(self.lumq, self.tmp)
        advertiser = pandas_insights.read_advertiser_data(pipeline.csv("audiences", EXAMPLE["audiences"]))
        result = pandas_insights.compute_data_insights(
            advertiser, pipeline.csv("segments", EXAMPLE["segments"]),
            matching_path=pipeline.csv("matching", EXAMPLE["matching"]), round_floats_to=3,
            output_dir=str(self.tmp / "out"))
        self.assertEqual(list(result), ["A1", "A2", "A3"])
        with open(result["A2"][("interest",)], newline="") as f:
            self.assertEqual(list(csv.reader(f)), [["interest", *VALUES], ["S1", "0.75", "0.5", "0.667", "2", "1"],
                                                   ["S2", "1.5", "0.5", "0.333", "1", "1"]])

    def test_rounded_counts_and_created_audiences(self):
        pandas_insights = self.module("insights_pandas")
        pipeline = Pipeline(self.lumq, self.tmp)
        users = [f"u{i}" for i in range(400)]
        (self.tmp / "lists").mkdir()
        sizes = {"users_0.csv": 149, "users_1.csv": 150, "users_2.csv": 250, "users_3.csv": 251}
        for name, size in sizes.items():
            pipeline.csv(f"lists/{name[:-4]}", [(u,) for u in users[:size]])
        entries = [{"audience_type": "a", "reach": i + 1, "users_file": name} for i, name in enumerate(sizes)]
        (self.tmp / "lists.json").write_text(json.dumps({"activated_audiences": entries}))
        advertiser = pandas_insights.read_advertiser_data_from_created_audiences(str(self.tmp / "lists"),
                                                                                  str(self.tmp / "lists.json"))
        result = pandas_insights.compute_data_insights(advertiser, pipeline.csv("segments", [(u, "s") for u in users]),
                                                       round_counts_to=100, output_dir=str(self.tmp / "out"))
        self.assertEqual(list(result), ["a@@1", "a@@2", "a@@3", "a@@4"])
        counts = []
        for name in result:
            with open(result[name][("interest",)], newline="") as f:
                counts.append(int(list(csv.DictReader(f))[0]["count_users_overlap"]))
        self.assertEqual(counts, [100, 200, 200, 300])
