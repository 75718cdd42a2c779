"""The data lab statistics module of every edition that carries it, run on the process's local
Spark session over the Parquet tables of data_lab_statistics_cases: the counts and their key
orders, the distributions of each switch set, rows without a user id, duplicate and blank ids,
empty and missing datasets, the limit and empty-dataset errors, the timers and how the frames are
stored. The expected values are worked out by hand in data_lab_statistics_cases."""

import csv
import pathlib
import tempfile
import unittest

import kd_package
import spark_layer
from data_lab_statistics_cases import (CONFIG_KEYS, EDITIONS, MAIN_TABLES, THIRD, ZERO, all_datasets_result,
                                       main_result, ordered_counts, table_paths)
from editions import BUILD

NO_DISTRIBUTIONS = {"segments_per_user_distributions": None, "share_of_users_per_segment_distribution": None,
                    "demographics_distributions": None}


class StatisticsCase(unittest.TestCase):
    expected_seconds = 35  # each class of statistics runs

    def setUp(self):
        tmp = tempfile.TemporaryDirectory(prefix="tessel-data-lab-statistics-")
        self.addCleanup(tmp.cleanup)
        self.output = pathlib.Path(tmp.name)

    def run_statistics(self, edition, tables, **options):
        """The statistics document of `edition` over {kind: table name}."""
        self.lumq = kd_package.import_edition(edition)
        return self.statistics(tables, **options)

    def statistics(self, tables, **options):
        """The statistics document of the edition imported last over {kind: table name}."""
        paths = table_paths()
        config = self.lumq.data_lab.Config(**{CONFIG_KEYS[kind]: {"path": str(paths[name])}
                                              for kind, name in tables.items()})
        return self.lumq.data_lab.compute_statistics(output_dir=str(self.output), ss=spark_layer.session(),
                                                     config=config, **options)

    def timer_scopes(self):
        with open(self.output / "timer_report.csv", newline="") as report:
            return [row[0].removeprefix("compute_statistics/") for row in csv.reader(report)][2:]


class EditionStatisticsTest(StatisticsCase):
    """One dataset set, every switch set: how each edition counts and distributes it."""

    def test_each_edition_over_the_main_datasets(self):
        for name, edition in EDITIONS.items():
            if name == "data_lab_v15":
                continue  # the archive of data_lab_v13, byte for byte (test_the_later_archives_are_one)
            with self.subTest(edition=name):
                kept = []
                result = self.run_statistics_keeping(name, kept)
                self.assertEqual(ordered_counts(result), main_result(edition))
                if edition.user_id_frames:
                    # Every frame on disk to the end: three datasets, their user-id frames, their
                    # union, the restricted matching and demographics frames.
                    self.assertEqual(self.timer_scopes(), [
                        "matching_user_ids", "segments_user_ids", "demographics_user_ids", "all_user_ids",
                        "matching_filtered", "demographics_filtered", "check_errors", "compute_distributions"])
                    self.assertEqual([str(frame.storageLevel) for frame in kept], ["Disk Serialized 1x Replicated"] * 9)
                else:
                    self.assertEqual(self.timer_scopes(), [
                        "read_demographics", "read_matching", "read_segments", "compute_unique_users", "filter_users",
                        "compute_filtered_unique_users", "check_errors", "compute_distributions", "uncache_dfs"])
                    # Three datasets, their user-id frames twice (before and after the
                    # restriction) and three restricted frames, all released.
                    self.assertEqual(len(kept), 12)
                    self.assertFalse(any(frame.is_cached for frame in kept))

    def run_statistics_keeping(self, edition, kept):
        """The main datasets' statistics; `kept` receives every frame the run kept for reuse."""
        self.lumq = kd_package.import_edition(edition)
        store = self.lumq.data_lab.FrameStore
        keep = store.keep

        def keeping(self_, df):
            kept.append(keep(self_, df))
            return kept[-1]

        store.keep = keeping
        try:
            return self.statistics(MAIN_TABLES)
        finally:
            store.keep = keep

    def test_the_later_archives_are_one(self):
        packages = BUILD / "resources" / "packages"
        self.assertEqual((packages / "data_lab_v15.tar.gz").read_bytes(),
                         (packages / "data_lab_v13.tar.gz").read_bytes())

    def test_demographics_rows_with_a_missing_value_left_out_on_request(self):
        # Users and demographics only: the considered users are u1, u2 and x9, all matchable;
        # u2's row has no age.
        result = self.run_statistics("data_lab_v6", {"matching": "matching", "demographics": "demographics"},
                                     remove_na_values_in_demographics=True)
        self.assertEqual(result["demographics_distributions"],
                         {"25-34||f": [THIRD, THIRD], "18-24||m": [THIRD, THIRD], "n/a||n/a": [THIRD, THIRD]})


class FilteredDatasetsTest(StatisticsCase):
    """The v6-v10 build (datasets restricted to the considered users and counted alike), and what
    every build shares: the readers refuse a file of other columns, and `check_errors` counts the
    distinct values of the complete frames (a null and a blank value are two)."""

    def test_users_only(self):
        result = self.run_statistics("data_lab_v6", {"matching": "matching_blank"})
        # u1 (two ids), u2 and the blank id; the row without an id is nobody's.
        self.assertEqual(result, {"errors": [], "original_number_of_unique_users": {"matching": 3, "all": 3},
                                  "filtered_number_of_unique_users": {"matching": 3, "all": 3}, **NO_DISTRIBUTIONS})
        self.assertEqual(self.timer_scopes(), ["read_matching", "compute_unique_users", "filter_users",
                                               "compute_filtered_unique_users", "check_errors",
                                               "compute_distributions", "uncache_dfs"])

    def test_embeddings_are_the_considered_users(self):
        # u3 has segments and demographics but no embeddings; x9 only matching ids.
        result = self.run_statistics("data_lab_v6", {**MAIN_TABLES, "embeddings": "embeddings"})
        self.assertEqual(ordered_counts(result), {
            "errors": [],
            "original_number_of_unique_users": [("embeddings", 2), ("demographics", 4), ("matching", 3),
                                                ("segments", 3), ("all", 4)],
            "filtered_number_of_unique_users": [("embeddings", 2), ("demographics", 2), ("matching", 2),
                                                ("segments", 2), ("all", 2)],
            "segments_per_user_distributions": {"2": [0.5, 0.5], "1": [0.5, 0.5], "0": ZERO},
            "share_of_users_per_segment_distribution": {"s0": 0.5, "s1": 0.5, "s2": 0.5},
            "demographics_distributions": {"25-34||f": [0.5, 0.5], "n/a||m": [0.5, 0.5], "n/a||n/a": ZERO}})

    def test_failed_checks_keep_the_counts(self):
        result = self.run_statistics("data_lab_v6", {"matching": "matching", "segments": "segments_one",
                                                     "embeddings": "embeddings_one_column"})
        self.assertEqual(result, {
            "errors": ["ERROR: At least 10 distinct segments are required, found 1.",
                       "ERROR: At least 10 distinct embeddings are required, found 1."],
            "original_number_of_unique_users": {"embeddings": 2, "matching": 3, "segments": 1, "all": 3},
            "filtered_number_of_unique_users": {"embeddings": 2, "matching": 2, "segments": 1, "all": 2},
            **NO_DISTRIBUTIONS})
        self.assertNotIn("compute_distributions", self.timer_scopes())

    def test_an_empty_considered_dataset(self):
        # No segments or embeddings: the users are considered, and there are none.
        result = self.run_statistics("data_lab_v6", {"matching": "matching_empty", "demographics": "demographics"})
        self.assertEqual(result["errors"], [])
        self.assertEqual(result["original_number_of_unique_users"], {"demographics": 4, "matching": 0, "all": 4})
        self.assertEqual(result["filtered_number_of_unique_users"], {"demographics": 0, "matching": 0, "all": 0})
        self.assertEqual(result["demographics_distributions"], {"n/a||n/a": [1, 1]})

    def test_unexpected_columns_are_a_safe_error(self):
        for edition in ("data_lab_v6", "data_lab_v13"):
            with self.subTest(edition=edition):
                self.lumq = kd_package.import_edition(edition)
                with self.assertRaises(self.lumq.error.MediaDcrError) as caught:
                    self.statistics({"matching": "matching", "segments": "segments_wrong"})
                self.assertEqual(caught.exception.safe_str(), "Segments file did not have the expected column names")
                self.assertFalse((self.output / "timer_report.csv").exists())


    def test_a_file_with_other_columns_is_refused(self):
        lumq = kd_package.import_edition("media_insights_v3")
        spark, paths, store = spark_layer.session(), table_paths(), lumq.data_lab.FrameStore(on_disk=False)
        self.assertEqual(lumq.data_lab.read_embeddings(spark, str(paths["embeddings_two_columns"]), store)[1], 2)
        # The readers' own argument names; without a store the frame is kept for the caller.
        matching = lumq.data_lab.read_matching(ss=spark, path=str(paths["matching"]))
        self.assertTrue(matching.is_cached)
        matching.unpersist()
        data_lab = lumq.data_lab
        for read, name, message in ((data_lab.read_matching, "matching_wrong", "Matching file"),
                                    (data_lab.read_segments, "segments_wrong", "Segments file"),
                                    (data_lab.read_demographics, "demographics_wrong", "Demographics file"),
                                    (data_lab.read_embeddings, "embeddings_wrong", "Embeddings file")):
            with self.subTest(table=name):
                with self.assertRaises(lumq.MediaDcrError) as caught:
                    read(ss=spark, path=str(paths[name]))
                self.assertEqual(caught.exception.safe_str(), message + " did not have the expected column names")

    def test_distinct_values_of_the_frames(self):
        data_lab = kd_package.import_edition("data_lab_v6").data_lab
        spark = spark_layer.session()
        segments = spark.createDataFrame([("u", f"s{i}") for i in range(2001)], "user_id string, segment string")
        # 19 ages and 4 genders, then a null and a blank one of each: 21 and 6.
        demographics = spark.createDataFrame(
            [("u", f"a{i}", f"g{i % 4}") for i in range(19)] + [("u", None, None), ("u", "", "")],
            "user_id string, age string, gender string")
        limits = data_lab.StatisticsConfig()
        self.assertEqual(data_lab.check_errors({"segments": segments, "demographics": demographics}, None, limits), [
            "ERROR: At most 2000 distinct segments are supported, found 2001.", "ERROR: Require Matching data.",
            "ERROR: At most 20 distinct age values are supported, found 21.",
            "ERROR: At most 5 distinct gender values are supported, found 6."])
        matching = spark.createDataFrame([("u", "m")], "user_id string, matching_id string")
        self.assertEqual(data_lab.check_errors({"matching": matching, "embeddings": matching}, 9, limits,
                                               num_considered_users_with_source=(0, "matching"), num_matchable_users=0),
                         ["ERROR: There were no users in the dataset Matching.",
                          "ERROR: At least 10 distinct embeddings are required, found 9."])


class UserIdFramesTest(StatisticsCase):
    """The KD builds (counts from the user-id frames, the empty-dataset errors)."""

    def test_only_matching(self):
        result = self.run_statistics("data_lab_v13", {"matching": "matching_blank"})
        self.assertEqual(result, {"errors": [], "original_number_of_unique_users": {"matching": 3, "all": 3},
                                  "filtered_number_of_unique_users": {"matching": 3, "all": 3}, **NO_DISTRIBUTIONS})
        self.assertEqual(self.timer_scopes(), ["matching_user_ids", "all_user_ids", "check_errors",
                                               "compute_distributions"])

    def test_empty_datasets_come_first_and_stop_the_distributions(self):
        matching_error = "ERROR: There were no users in the dataset Matching."
        segments_error = "ERROR: At least 10 distinct segments are required, found 1."
        cases = [
            ({"matching": "matching_empty"}, [matching_error], {"matching": 0, "all": 0}),
            ({"matching": "matching", "embeddings": "embeddings_empty"},
             ["ERROR: There were no users in the dataset Embeddings."], {"matching": 0, "embeddings": 0, "all": 0}),
            ({"matching": "matching_empty", "embeddings": "embeddings_empty", "segments": "segments_one"},
             [matching_error, "ERROR: There were no users in the dataset Embeddings.", segments_error],
             {"matching": 0, "segments": 0, "embeddings": 0, "all": 0}),
            ({"matching": "matching", "segments": "segments_empty"},
             ["ERROR: There were no users in the dataset Segments.",
              "ERROR: At least 10 distinct segments are required, found 0."], {"matching": 0, "segments": 0, "all": 0}),
        ]
        for tables, errors, filtered in cases:
            with self.subTest(tables=tables):
                result = self.run_statistics("data_lab_v13", tables)
                self.assertEqual(result["errors"], errors)
                self.assertEqual(result["filtered_number_of_unique_users"], filtered)
                self.assertEqual({key: result[key] for key in NO_DISTRIBUTIONS}, NO_DISTRIBUTIONS)

    def test_all_four_datasets_and_their_key_orders(self):
        # The embeddings' users u1 and u2 are considered; the earlier build counts the rows of
        # matching (u1's two), the later one its users.
        for edition, filtered_matching in (("data_lab_v11", 3), ("data_lab_v13", 2)):
            with self.subTest(edition=edition):
                result = self.run_statistics(edition, {**MAIN_TABLES, "embeddings": "embeddings"})
                self.assertEqual(ordered_counts(result), all_datasets_result(filtered_matching))
                self.assertEqual(self.timer_scopes(), [
                    "matching_user_ids", "segments_user_ids", "embeddings_user_ids", "demographics_user_ids",
                    "all_user_ids", "matching_filtered", "segments_filtered", "demographics_filtered",
                    "check_errors", "compute_distributions"])


if __name__ == "__main__":
    unittest.main()
