"""The media insights package on a real local Spark, from ingestion to the audience insights and
the retargeting and exclusion-targeting user lists, over the fixture of
`media_insights_spark_fixture` (written and ingested once per process)."""

import collections
import importlib
import json
import os
import re
import unittest

import pandas as pd

import media_insights_spark_fixture as fixture
from spark_media_case import SparkMediaCase, null_first


def pathlib_text(folder, name):
    with open(os.path.join(folder, name)) as f:
        return f.read()


class DatasetsTest(SparkMediaCase):
    """One process: its session and the ingested fixture serve every test."""
    expected_seconds = 70

    def test_ingestion_keeps_every_value(self):
        tables = fixture.rows()
        p = self.paths
        self.assertEqual(self.rows(p["matching"], "user_id", "matching_id"), sorted(tables["matching"]))
        self.assertEqual(self.rows(p["segments"], "user_id", "segment"), sorted(tables["segments"], key=null_first))
        self.assertIn((fixture.NULL_SEGMENT_USER, None), self.rows(p["segments"], "user_id", "segment"))
        demographics = self.rows(p["demographics"], "user_id", "age", "gender")
        # an empty field is null, a blank stays a blank
        self.assertEqual(demographics, sorted(tables["demographics"], key=null_first))
        self.assertTrue({None, " "} <= {age for _, age, _ in demographics})
        embeddings = self.ss.read.parquet(p["embeddings"])
        self.assertEqual(embeddings.columns, ["user_id", "scope", "e0", "e1", "e2", "e3"])
        self.assertEqual({t for _, t in embeddings.dtypes[2:]}, {"double"})
        self.assertEqual(embeddings.count(), len(tables["embeddings"]))
        for name in ("matching", "segments", "demographics", "embeddings"):
            with self.subTest(name=name):
                self.assertTimerScopes(os.path.dirname(p[name]), [f"ingest_{name}", f"ingest_{name}/import_data"])

    def test_the_size_of_a_parquet_dataset_is_its_uncompressed_column_data(self):
        import shutil

        import pyarrow.parquet as pq

        path = self.paths["embeddings"]
        expected = 0
        for name in os.listdir(path):
            if name.endswith(".parquet"):
                metadata = pq.ParquetFile(os.path.join(path, name)).metadata
                expected += sum(metadata.row_group(g).column(c).total_uncompressed_size
                                for g in range(metadata.num_row_groups) for c in range(metadata.num_columns))
        utils = self.lumq.utils
        self.assertGreater(expected, 0)
        self.assertEqual(utils.input_size(path), expected)
        # Under another name the same folder counts the bytes of all its files.
        copy = os.path.join(self.folder("copy"), "embeddings")
        shutil.copytree(path, copy)
        self.assertEqual(utils.input_size(copy), sum(os.path.getsize(os.path.join(copy, n)) for n in os.listdir(copy)))
        self.assertEqual(utils.input_size(os.path.join(self.tmp, "gone.parquet")), 0)

    def test_audiences_lose_exact_duplicates(self):
        audiences = fixture.rows()["audiences"]
        folder = os.path.dirname(self.paths["audiences"])
        self.assertEqual(self.rows(self.paths["audiences"], "matching_id", "audience_type"), sorted(set(audiences)))
        self.assertEqual((pathlib_text(folder, "report.json")),
                         '{"audiences": {"num_ingested_rows": %d, "num_deduplicated_rows": %d}}'
                         % (len(audiences), fixture.DUPLICATE_AUDIENCE_ROWS))
        # the validated parquet form that the room's audiences node hands on
        validated = str(self.tmp / "dataset.parquet")
        self.ss.read.parquet(self.paths["audiences"]).union(
            self.ss.read.parquet(self.paths["audiences"]).limit(4)).write.parquet(validated)
        output = self.folder("ingest_audiences")
        self.lumq.ingest_audiences(output_dir=output, ss=self.ss, path=validated, temp_dir=self.folder("scratch"))
        self.assertEqual(self.rows(os.path.join(output, "audiences.parquet"), "matching_id", "audience_type"),
                         sorted(set(audiences)))
        self.assertEqual(json.loads(pathlib_text(output, "report.json"))["audiences"],
                         {"num_ingested_rows": len(set(audiences)) + 4, "num_deduplicated_rows": 4})
        self.assertTimerScopes(output, ["ingest_audiences", "ingest_audiences/import_data"])

    def test_relevant_users(self):
        tables = fixture.rows()
        self.assertEqual(self.rows(self.paths["relevant_users"], "user_id", "scope"),
                         sorted({(u, s) for u, s, *_ in tables["embeddings"]}))
        self.assertEqual(self.rows(self.paths["relevant_users_segments_only"], "user_id", "scope"),
                         sorted({(u, "NO_SCOPE") for u, _ in tables["segments"]}))
        self.assertSafeError("Computing the population of publisher users requires either segments or embeddings "
                             "information", self.lumq.compute_relevant_users, output_dir=self.folder("out"), ss=self.ss,
                             segments_path=None, embeddings_path=None, temp_dir=self.folder("scratch"))

    def test_overlap_users_and_statistics(self):
        expected = fixture.expected_overlap()
        self.assertEqual(self.rows(self.paths["overlap"], "user_id", "audience_type", "matching_id"),
                         sorted((u, t, m) for (u, t), m in expected.items()))
        self.assertTrue(any(m.endswith(".second@mail.example") for (_, t), m in expected.items() if t == "beta"))
        sizes = collections.Counter(t for _, t in expected)
        advertiser = collections.Counter(t for _, t in set(fixture.rows()["audiences"]))
        folder = os.path.dirname(self.paths["overlap"])
        noisy = self.rows(os.path.join(folder, "overlap_statistics.parquet"),
                          "audience_type", "advertiser_size", "overlap_size")
        self.assertEqual([t for t, _, _ in noisy], ["alpha", "beta", "tiny"])
        for audience_type, advertiser_size, overlap_size in noisy:
            with self.subTest(audience_type=audience_type):
                self.assertLess(abs(advertiser_size - advertiser[audience_type]), 100)
                if sizes[audience_type] < fixture.MIN_OVERLAP_SIZE:
                    self.assertEqual(overlap_size, 0)
                else:
                    self.assertLess(abs(overlap_size - sizes[audience_type]), 100)
        shown = json.loads(pathlib_text(folder, "overlap.json"))["overlap_statistics"]
        self.assertEqual(shown, [{"audience_type": t, "advertiser_size": a, "overlap_size": min(a, o)}
                                 for t, a, o in noisy])
        self.assertTimerScopes(folder, ["overlap_basic", "overlap_basic/matching", "overlap_basic/overlap_statistics"])

        # the same task draws the same noise; without noise the sizes are exact; hidden absolute values
        # leave the audience types alone in the document
        for name, noise, hide in (("again", True, False), ("exact", False, True)):
            output = self.folder(name)
            self.lumq.overlap_basic(ss=self.ss, matching_path=self.paths["matching"],
                                    audiences_path=self.paths["audiences"], min_overlap_size_in_statistics=150,
                                    output_dir=output, temp_dir=self.folder(name + "-scratch"), add_noise=noise,
                                    hide_absolute_values_from_insights=hide)
            statistics = self.rows(os.path.join(output, "overlap_statistics.parquet"),
                                   "audience_type", "advertiser_size", "overlap_size")
            if noise:
                self.assertEqual(statistics, noisy)
            else:
                self.assertEqual(statistics, [(t, advertiser[t], sizes[t] if sizes[t] >= 150 else 0)
                                              for t in ("alpha", "beta", "tiny")])
                self.assertEqual(json.loads(pathlib_text(output, "overlap.json")),
                                 {"overlap_statistics": [{"audience_type": t} for t in ("alpha", "beta", "tiny")]})

    def spark_insights(self, name, **changes):
        output = self.folder(name)
        arguments = dict(segments_path=self.paths["segments"], relevant_users_path=self.paths["relevant_users"],
                         overlap_path=self.paths["overlap"], matching_path=self.paths["matching"],
                         audiences_path=self.paths["audiences"], min_postmatch_postround_segment_size=None,
                         min_overlap_size_in_statistics=None, ss=self.ss,
                         demographics_path=self.paths["demographics"], output_dir=output, add_noise=False)
        arguments.update(changes)
        self.lumq.compute_data_insights(**arguments)
        self.assertTimerScopes(output, ["data_insights", "data_insights/publisher_base"])
        with open(os.path.join(output, "segments.json")) as f:
            return json.load(f)

    def test_spark_agrees_with_the_pandas_insights_without_noise(self):
        for demographics, aggregations in ((True, 6), (False, 1)):
            with self.subTest(demographics=demographics):
                document = self.compare_with_pandas(demographics)
                self.assertEqual({len(a["aggregations"]) for a in document["audiences"]}, {aggregations})
        by_column = {a["column"]: a["possible_values"] for a in self.compared["audiences"][0]["aggregations"][5]["aggregation"]}
        self.assertEqual(by_column, {"age": [" ", *fixture.AGES, "N/A"], "gender": [" ", *fixture.GENDERS, "N/A"]})
        # the null segment is no value of the interest column
        self.assertEqual(self.compared["audiences"][0]["aggregations"][0]["aggregation"],
                         [{"column": "interest", "possible_values": fixture.SEGMENTS}])

    def compare_with_pandas(self, demographics):
        """The Spark insights (with or without demographics), each row checked against the pandas
        insights of the same inputs; the document with demographics is kept as `compared`."""
        document = self.spark_insights(f"spark-{demographics}",
                                       demographics_path=self.paths["demographics"] if demographics else None)
        source = fixture.inputs()
        pandas_insights = self.lumq.insights_pandas
        output = self.folder(f"pandas-{demographics}")
        paths = pandas_insights.compute_data_insights(
            pandas_insights.read_advertiser_data(str(source / "audiences.csv")), str(source / "segments.csv"),
            demographics_path=str(source / "demographics.csv") if demographics else None,
            matching_path=str(source / "matching.csv"), embeddings_path=str(source / "embeddings.csv"),
            num_embeddings=fixture.NUM_EMBEDDINGS, round_floats_to=3, output_dir=output)
        self.assertEqual(document["total_publisher"], fixture.NUM_USERS)
        self.assertEqual(sorted(a["audience_type"] for a in document["audiences"]), list(fixture.AUDIENCE_TYPES))
        compared = 0
        for audience in document["audiences"]:
            for entry in audience["aggregations"]:
                aggregation = [a["column"] for a in entry["aggregation"]]
                with self.subTest(audience=audience["audience_type"], aggregation=aggregation):
                    expected = pd.read_csv(paths[audience["audience_type"]][tuple(aggregation)], keep_default_na=False,
                                           dtype={c: str for c in aggregation})
                    self.assertEqual(entry["columns"], list(expected.columns))
                    self.assertEqual([row[:len(aggregation)] for row in entry["rows"]],
                                     expected[aggregation].values.tolist())
                    for row, reference in zip(entry["rows"], expected.values.tolist()):
                        n = len(aggregation)
                        self.assertEqual(row[-2:], reference[-2:])  # the two counts
                        for value, reference_value in zip(row[n:-2], reference[n:-2]):
                            self.assertAlmostEqual(value, reference_value, delta=0.0011)  # half up / to even
                    compared += len(entry["rows"])
        self.assertGreater(compared, 400 if demographics else 10)
        if demographics:
            self.compared = document
        else:
            for audience in document["audiences"]:
                self.assertEqual([e["aggregation"] for e in audience["aggregations"]],
                                 [[{"column": "interest", "possible_values": fixture.SEGMENTS}]])
        return document

    def test_noise_thresholds_and_hidden_values(self):
        hidden = self.spark_insights("hidden", add_noise=True, min_postmatch_postround_segment_size=50,
                                     min_overlap_size_in_statistics=150, hide_absolute_values_from_insights=True)
        self.assertEqual(list(hidden), ["audiences"])
        entries = {a["audience_type"]: a["aggregations"] for a in hidden["audiences"]}
        self.assertEqual(len(entries["alpha"]), 6)
        self.assertEqual([e["rows"] for e in entries["tiny"]], [[]] * 6)
        interest = entries["alpha"][0]
        self.assertRegex(interest["id"], "^[0-9a-f]{64}$")
        self.assertEqual(interest["columns"], ["interest", "affinity_ratio", "share_in_overlap",
                                               "share_in_addressable_audience"])
        self.assertTrue(interest["rows"])
        self.assertNotIn("N/A", [row[0] for row in interest["rows"]])
        # the same task draws the same noise: the shares of a second run agree, the ids do not
        shown = self.spark_insights("shown", add_noise=True, min_postmatch_postround_segment_size=50,
                                    min_overlap_size_in_statistics=150, aggregations_override=[["interest"]])
        self.assertLess(abs(shown["total_publisher"] - fixture.NUM_USERS), 100)
        again = {a["audience_type"]: a["aggregations"][0] for a in shown["audiences"]}["alpha"]
        self.assertEqual([row[:4] for row in again["rows"]], interest["rows"])
        self.assertNotEqual(again["id"], interest["id"])
        self.assertTrue(all(row[5] >= 50 for row in again["rows"]))

    def test_retargeting_and_exclusion_targeting(self):
        all_users = sorted({u for u, _ in fixture.rows()["matching"]})
        for audience_type in ("alpha", "tiny"):
            with self.subTest(audience_type=audience_type):
                retarget = str(self.tmp / f"retarget-{audience_type}.csv")
                self.lumq.retarget.retargeting(self.paths["overlap"], retarget, audience_type, self.ss,
                                               temp_dir=self.folder(f"r-{audience_type}"))
                self.assertEqual(fixture.read_csv_column(retarget), fixture.matched_users(audience_type))
                excluded = str(self.tmp / f"exclusion-{audience_type}.csv")
                importlib.import_module("lumq_media_dcr.exclusion_targeting").exclusion_targeting(
                    self.paths["overlap"], self.paths["matching"], excluded, audience_type, self.ss,
                    temp_dir=self.folder(f"e-{audience_type}"))
                self.assertEqual(fixture.read_csv_column(excluded),
                                 sorted(set(all_users) - set(fixture.matched_users(audience_type))))
        self.assertSafeError("Audience type 'nobody' does not exist", self.lumq.retarget.retargeting,
                             self.paths["overlap"], str(self.tmp / "x.csv"), "nobody", self.ss, self.folder("x"))
        self.assertFalse((self.tmp / "x.csv").exists())

    def test_single_file_csv(self):
        frame = self.ss.createDataFrame([(f"u{i}", i) for i in range(50)], "user_id string, n int").repartition(4)
        path = str(self.tmp / "users.csv")
        scratch = self.folder("scratch")
        self.lumq.utils.write_df_as_single_file(frame, path, scratch)
        with open(path) as f:
            lines = f.read().splitlines()
        self.assertEqual(sorted(lines), sorted(f"u{i},{i}" for i in range(50)))
        self.assertEqual(os.listdir(scratch), [])
        self.assertFalse(re.search("user_id", lines[0]))


if __name__ == "__main__":
    unittest.main()
