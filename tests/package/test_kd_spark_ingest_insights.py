"""The KD media package (edition kd_media_v4, whose functions write a dataset metadata file beside
every Parquet dataset; kd_media_v0 for the ingest metadata of the first builds) on the test
layer's local Spark: ingestion and its metadata, relevant users, overlap and its statistics, the
insights against the package's pandas reference, data attributes, Spark rounding and the partition
sizing that reads the recorded input sizes."""

import csv
import os
import unittest

import kd_spark_fixture as fixture
import spark_layer
from kd_package import import_edition

lumq = fixture.edition()
read_json = fixture.read_json


def rows_of(ss, path, *columns):
    return sorted(tuple(r) for r in ss.read.parquet(path).select(*columns).collect())


class DataStepsTest(unittest.TestCase):
    """One class, so that one process (one session, one prepared fixture) runs them all."""
    expected_seconds = 35

    def test_tables_and_their_dataset_metadata(self):
        ss, prepared, source = spark_layer.session(), fixture.prepare(lumq), fixture.inputs()
        cases = [  # dataset, input, columns with types
            ("matching", "matching", [("user_id", "string"), ("matching_id", "string")]),
            ("segments", "segments", [("user_id", "string"), ("segment", "string")]),
            ("demographics", "demographics", [("user_id", "string"), ("age", "string"), ("gender", "string")]),
            ("embeddings", "embeddings", [("user_id", "string"), ("scope", "string")]
             + [(f"e{i}", "double") for i in range(fixture.DIMENSIONS)]),
            ("audiences", "audiences", [("matching_id", "string"), ("audience_type", "string")]),
        ]
        for name, leaf, columns in cases:
            with self.subTest(dataset=name):
                folder = prepared.folder / f"ingest_{name}"
                expected_rows = fixture.ROWS[name]()
                if name == "audiences":
                    expected_rows = sorted(set(expected_rows))
                metadata = read_json(folder / f"{name}.dataset-metadata.json")
                self.assertEqual(metadata, {
                    "dataset": name, "row_count": len(expected_rows),
                    "columns": [{"name": c, "type": t} for c, t in columns],
                    "source": {"original_file_type": "csv",
                               "orginal_file_size_bytes": os.path.getsize(source / leaf)}})
                self.assertFalse((folder / f"{name}.ingest-metadata.json").exists())
                self.assertIn("timer_report.csv", os.listdir(folder))
                table = ss.read.parquet(str(folder / f"{name}.parquet"))
                self.assertEqual(table.count(), len(expected_rows))
        # Spark reads an empty CSV field as null; the duplicate audience row is counted once.
        self.assertEqual(read_json(prepared.folder / "ingest_audiences" / "report.json"),
                         {"audiences": {"num_ingested_rows": len(fixture.audience_rows()),
                                        "num_deduplicated_rows": 1}})
        demographics = rows_of(ss, prepared.path("ingest_demographics", "demographics.parquet"), "user_id", "age",
                               "gender")
        self.assertEqual(demographics, sorted((u, a or None, g or None) for u, a, g in fixture.demographic_rows()))
        # The partition sizing of a later session reads the input's size from the metadata.
        self.assertEqual(lumq.utils.input_size(prepared.path("ingest_embeddings", "embeddings.parquet")),
                         os.path.getsize(source / "embeddings"))

    def test_the_first_builds_write_ingest_metadata(self):
        first = import_edition("kd_media_v0")
        try:
            ss, source = spark_layer.session(), fixture.inputs()
            folder = spark_layer.scratch() / "v0_ingest"
            folder.mkdir()
            first.ingest_audiences(output_dir=str(folder), ss=ss, path=str(source / "audiences"),
                                   temp_dir=str(spark_layer.scratch()))
            self.assertEqual(sorted(os.listdir(folder)), ["audiences.ingest-metadata.json", "audiences.parquet",
                                                          "report.json", "timer_report.csv"])
            self.assertEqual(read_json(folder / "audiences.ingest-metadata.json"),
                             {"original_file_type": "csv",
                              "orginal_file_size_bytes": os.path.getsize(source / "audiences")})
            table = str(folder / "audiences.parquet")
            self.assertEqual(first.FileMetadata.try_load_for_dataset(table).orginal_file_size_bytes,
                             os.path.getsize(source / "audiences"))
            self.assertEqual(first.utils.input_size(table), os.path.getsize(source / "audiences"))
        finally:
            import_edition("kd_media_v4").get_logger().disabled = True

    def test_an_input_that_is_not_there_fails_before_spark_reads_it(self):
        ss, scratch = spark_layer.session(), spark_layer.scratch()
        missing = str(scratch / "no_such_input")
        functions = [("ingest_matching", "csv_path"), ("ingest_segments", "csv_path"),
                     ("ingest_demographics", "csv_path"), ("ingest_embeddings", "csv_path"), ("ingest_audiences", "path")]
        try:
            for name in ("kd_media_v0", "kd_media_v4"):
                edition = import_edition(name)
                for function, argument in functions:
                    with self.subTest(edition=name, function=function):
                        out = scratch / f"missing_{name}_{function}"
                        out.mkdir()
                        with self.assertRaises(ValueError) as caught:
                            getattr(edition, function)(output_dir=str(out), ss=ss, temp_dir=str(scratch),
                                                       **{argument: missing})
                        self.assertEqual(str(caught.exception), f"The path {missing} is neither a file nor a directory.")
                        self.assertEqual(os.listdir(out), [])
        finally:
            import_edition("kd_media_v4").get_logger().disabled = True

    def test_relevant_users_overlap_and_statistics(self):
        ss, prepared = spark_layer.session(), fixture.prepare(lumq)
        with_embeddings = rows_of(ss, prepared.path("compute_relevant_users", "relevant_users.parquet"), "user_id",
                                  "scope")
        self.assertEqual(with_embeddings, sorted((u, s) for u in fixture.USERS for s in fixture.SCOPES))
        without = rows_of(ss, prepared.path("relevant_users_without_embeddings", "relevant_users.parquet"),
                          "user_id", "scope")
        self.assertEqual(without, sorted((u, "NO_SCOPE") for u in fixture.segments_of()))
        metadata = read_json(prepared.folder / "compute_relevant_users" / "relevant_users.dataset-metadata.json")
        self.assertEqual((metadata["row_count"], "source" in metadata), (len(with_embeddings), False))

        overlap = prepared.path("compute_overlap", "overlap.parquet")
        matched = rows_of(ss, overlap, "user_id", "audience_type")
        self.assertEqual(matched, sorted((u, t) for t in ("bags", "shoes") for u in fixture.overlap_users(t)))
        counts = read_json(prepared.folder / "compute_overlap" / "overlap.metadata.json")["audiences"]
        advertiser = {t: len({m for m, k in fixture.audience_rows() if k == t}) for t in ("bags", "shoes")}
        self.assertEqual({t: (c["advertiser_count"], c["overlap_count"], c["overlap_count_noised"])
                          for t, c in counts.items()},
                         {t: (advertiser[t], len(fixture.overlap_users(t)), len(fixture.overlap_users(t)))
                          for t in ("bags", "shoes")})
        self.assertEqual(read_json(prepared.folder / "compute_overlap" / "overlap.dataset-metadata.json")["row_count"],
                         len(matched))

        out = spark_layer.scratch() / "overlap_statistics"
        out.mkdir()
        for hide in (False, True):
            lumq.overlap_statistics(output_dir=str(out), overlap_dir=str(prepared.folder / "compute_overlap"),
                                    hide_absolute_values_from_insights=hide)
            shown = read_json(out / "overlap.json")["overlap_statistics"]
            self.assertEqual(shown, [{"audience_type": t,
                                      "overlap_size": None if hide else lumq.round_audience_size(
                                          len(fixture.overlap_users(t))),
                                      "advertiser_size": None if hide else lumq.round_audience_size(advertiser[t])}
                                     for t in ("bags", "shoes")])

    def test_noised_overlap_is_seeded_by_the_task(self):
        ss, prepared = spark_layer.session(), fixture.prepare(lumq)
        runs = []
        for run in ("first", "second"):
            out = spark_layer.scratch() / f"noised_{run}"
            out.mkdir()
            lumq.overlap_basic(ss=ss, matching_path=prepared.path("ingest_matching", "matching.parquet"),
                               audiences_path=prepared.path("ingest_audiences", "audiences.parquet"),
                               output_dir=str(out), temp_dir=str(spark_layer.scratch()))
            runs.append(read_json(out / "overlap.metadata.json"))
        self.assertEqual(runs[0], runs[1])
        for counts in runs[0]["audiences"].values():
            self.assertLessEqual(counts["overlap_count_noised_rounded"], counts["advertiser_count_noised_rounded"])
            self.assertEqual(counts["advertiser_count_noised_rounded"],
                             lumq.round_audience_size(counts["advertiser_count_noised"]))

    def pandas_rows(self, audience_factor, segment_factor, demographics):
        source, out = fixture.inputs(), spark_layer.scratch() / f"pandas_{audience_factor}_{demographics}"
        advertiser = lumq.insights_pandas.read_advertiser_data(str(source / "audiences"))
        paths = lumq.insights_pandas.compute_data_insights(
            advertiser, str(source / "segments"), demographics_path=str(source / "demographics") if demographics else None,
            matching_path=str(source / "matching"), round_audience_counts_to=audience_factor,
            round_segment_counts_to=segment_factor, round_floats_to=3, output_dir=str(out))
        found = {}
        for audience_type, by_aggregation in paths.items():
            for aggregation, path in by_aggregation.items():
                with open(path) as f:
                    rows = list(csv.reader(f))[1:]
                found[(audience_type, aggregation)] = sorted(
                    [tuple(r[:len(aggregation)]) + tuple(round(float(v), 3) for v in r[len(aggregation):-1])
                     + (int(float(r[-1])),) for r in rows])
        return found

    def spark_rows(self, audience_factor, segment_factor, demographics, hide=False):
        ss, prepared = spark_layer.session(), fixture.prepare(lumq)
        out = spark_layer.scratch() / f"spark_{audience_factor}_{demographics}_{hide}"
        out.mkdir()
        lumq.compute_data_insights(
            segments_path=prepared.path("ingest_segments", "segments.parquet"),
            relevant_users_path=prepared.path("relevant_users_without_embeddings", "relevant_users.parquet"),
            overlap_path=prepared.path("compute_overlap", "overlap.parquet"),
            matching_path=prepared.path("ingest_matching", "matching.parquet"), ss=ss,
            audience_rounding_factor=audience_factor, segment_rounding_factor=segment_factor,
            demographics_path=prepared.path("ingest_demographics", "demographics.parquet") if demographics else None,
            output_dir=str(out), temp_dir=str(spark_layer.scratch()), add_noise=False,
            hide_absolute_values_from_insights=hide)
        document = read_json(out / "segments.json")
        found = {(a["audience_type"], tuple(c["column"] for c in g["aggregation"])): sorted(tuple(r) for r in g["rows"])
                 for a in document["audiences"] for g in a["aggregations"]}
        return document, found

    def test_insights_agree_with_the_pandas_reference(self):
        for audience_factor, segment_factor, demographics in ((1, 1, True), (100, 50, False)):
            with self.subTest(factors=(audience_factor, segment_factor), demographics=demographics):
                document, spark = self.spark_rows(audience_factor, segment_factor, demographics)
                reference = self.pandas_rows(audience_factor, segment_factor, demographics)
                self.assertEqual(sorted(spark), sorted(reference))
                self.assertTrue(any(spark.values()))
                for key in reference:
                    self.assertEqual(spark[key], reference[key], key)
                self.assertEqual(document["total_publisher"],
                                 lumq.round_audience_size(len(fixture.segments_of()), audience_factor))

    def test_insights_worked_out_by_hand(self):
        # Twelve relevant users, u01 to u08 matchable (8). shoes: u01-u04 (and an id of nobody's);
        # bags: u05, u06. cars: u01 u02 u03 u05 u07 u09, 5 of them matchable; pets: u02 u04 u06 u10
        # u11, 3 matchable; u08 and u12 have none ("N/A", dropped).
        #   cars in shoes: 3 of 4 = 0.75, in the matchable 5 / 8 = 0.625, affinity 0.75 / 0.625 = 1.2
        #   pets in shoes: 2 of 4 = 0.5, in the matchable 3 / 8 = 0.375, affinity 1.333
        #   cars in bags: 1 of 2 = 0.5, affinity 0.5 / 0.625 = 0.8; pets in bags: 0.5, affinity 1.333
        ss, folder = spark_layer.session(), spark_layer.scratch() / "insights_by_hand"
        users = [f"u{i:02d}" for i in range(1, 13)]
        segments = [(u, "cars") for u in ("u01", "u02", "u03", "u05", "u07", "u09")]
        segments += [(u, "pets") for u in ("u02", "u04", "u06", "u10", "u11")]
        tables = {
            "relevant_users": ([(u, "NO_SCOPE") for u in users], "user_id string, scope string"),
            "matching": ([(u, "m" + u[1:]) for u in users[:8]], "user_id string, matching_id string"),
            "audiences": ([(f"m0{i}", "shoes") for i in range(1, 5)] + [("m99", "shoes"), ("m05", "bags"),
                                                                       ("m06", "bags")],
                          "matching_id string, audience_type string"),
            "segments": (segments, "user_id string, segment string"),
        }
        paths = {}
        for name, (rows, schema) in tables.items():
            paths[name] = str(folder / f"{name}.parquet")
            ss.createDataFrame(rows, schema).write.parquet(paths[name])
        (folder / "overlap").mkdir()
        (folder / "insights").mkdir()
        lumq.overlap_basic(ss=ss, matching_path=paths["matching"], audiences_path=paths["audiences"],
                           output_dir=str(folder / "overlap"), temp_dir=str(spark_layer.scratch()), add_noise=False)
        lumq.compute_data_insights(
            segments_path=paths["segments"], relevant_users_path=paths["relevant_users"],
            overlap_path=str(folder / "overlap" / "overlap.parquet"), matching_path=paths["matching"], ss=ss,
            audience_rounding_factor=1, segment_rounding_factor=1, output_dir=str(folder / "insights"),
            temp_dir=str(spark_layer.scratch()), add_noise=False)
        document = read_json(folder / "insights" / "segments.json")
        self.assertEqual(document["total_publisher"], 12)
        found = {a["audience_type"]: [(g["columns"], g["aggregation"], g["rows"]) for g in a["aggregations"]]
                 for a in document["audiences"]}
        columns = ["interest", "affinity_ratio", "share_in_overlap", "share_in_matchable_audience",
                   "addressable_audience_size"]
        interest = [{"column": "interest", "possible_values": ["cars", "pets"]}]
        self.assertEqual(found, {
            "shoes": [(columns, interest, [["cars", 1.2, 0.75, 0.625, 6], ["pets", 1.333, 0.5, 0.375, 5]])],
            "bags": [(columns, interest, [["cars", 0.8, 0.5, 0.625, 6], ["pets", 1.333, 0.5, 0.375, 5]])]})

    def test_hidden_sizes_leave_the_size_column_out(self):
        document, found = self.spark_rows(100, 50, False, hide=True)
        self.assertNotIn("total_publisher", document)
        columns = document["audiences"][0]["aggregations"][0]["columns"]
        self.assertEqual(columns, ["interest", "affinity_ratio", "share_in_overlap", "share_in_matchable_audience"])
        self.assertTrue(all(len(row) == 4 for rows in found.values() for row in rows))

    def test_data_attributes(self):
        ss, prepared = spark_layer.session(), fixture.prepare(lumq)
        out = spark_layer.scratch() / "attributes"
        out.mkdir()
        lumq.get_data_attributes(ss=ss, demographics_path=prepared.path("ingest_demographics", "demographics.parquet"),
                                 segments_path=prepared.path("ingest_segments", "segments.parquet"),
                                 output_dir=str(out), temp_dir=str(spark_layer.scratch()))
        demographic = ["contains_any_of", "contains_none_of", "empty", "not_empty"]
        rows = [(u, a or None, g or None) for u, a, g in fixture.demographic_rows()]
        missing_first = [None] + sorted({a for _, a, _ in rows} - {None})
        self.assertEqual(read_json(out / "attributes.json"), {"attributes": {
            "age": {"values": missing_first, "value_type": "NUMERIC_RANGE", "filters": demographic},
            "gender": {"values": [None, "female", "male"], "value_type": "CATEGORICAL", "filters": demographic},
            "segments": {"values": sorted({s for _, s in fixture.segment_rows()}), "value_type": "CATEGORICAL",
                         "filters": ["contains_all_of"] + demographic}}})
        missing = spark_layer.scratch() / "attributes_missing"
        missing.mkdir()
        lumq.get_data_attributes(ss=ss, demographics_path=str(missing / "none.parquet"),
                                 segments_path=str(missing / "none.parquet"), output_dir=str(missing))
        self.assertEqual(read_json(missing / "attributes.json"), {"attributes": {}})

    def test_spark_rounding_matches_the_plain_rounding(self):
        ss = spark_layer.session()
        values = [0, 24, 25, 26, 49, 50, 51, 75, 149, 150, 250, 1250]
        # Worked out by hand: the count over the bucket rounded half to even, times the bucket.
        by_hand = {"round_audience_size": [0, 0, 0, 0, 0, 0, 100, 100, 100, 200, 200, 1200],
                   "round_segment_size": [0, 0, 0, 50, 50, 50, 50, 100, 150, 150, 250, 1250]}
        frame = ss.createDataFrame([(v,) for v in values], "v long")
        for make, plain in ((lumq.make_round_audience_size_sql, lumq.round_audience_size),
                            (lumq.make_round_segment_size_sql, lumq.rounding.round_segment_size)):
            with self.subTest(function=plain.__name__):
                column = make()(frame["v"])
                self.assertEqual([r[0] for r in frame.select(column).collect()], by_hand[plain.__name__])
                self.assertEqual([plain(v) for v in values], by_hand[plain.__name__])
                self.assertEqual([r[0] for r in frame.select(make(1)(frame["v"])).collect()], values)
        _, noise_udf = lumq.make_add_noise_fn(False)
        self.assertEqual([r[0] for r in frame.select(noise_udf(frame["v"])).collect()], values)
        noise, noise_udf = lumq.make_add_noise_fn(True, seed=3)
        noised = [r[0] for r in frame.select(noise_udf(frame["v"])).collect()]
        self.assertTrue(all(v >= 0 for v in noised) and noised != values)


if __name__ == "__main__":
    unittest.main()
