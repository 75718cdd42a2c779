"""The training input of the lookalike models on a real local Spark: training data with and
without embeddings, the batched XGBoost input and its page cache, the Arrow collection of the
scikit-learn models' rows, and the one-hot encoding of a data lab's 2,000 segments."""

import importlib
import os
import unittest
from unittest import mock

import pandas as pd

import media_insights_spark_fixture as fixture
from spark_media_case import SparkMediaCase


def scoring():
    return importlib.import_module("lumq_media_dcr.score_users")


class TrainingDataTest(SparkMediaCase):
    """One process: its session and the prepared training data serve every test."""
    expected_seconds = 40

    def test_with_embeddings(self):
        folder = fixture.training_data(self.lumq)
        info = self.lumq.PrepareTrainingDataResult.load(str(folder))
        self.assertEqual((info.scopes, info.total_num_users_across_scopes), (["app", "web"], fixture.NUM_USERS))
        self.assertEqual(info.encoded_scopes, {"app": "scope_0", "web": "scope_1"})
        self.assertEqual(info.encoded_audience_types, {"alpha": "at_0", "beta": "at_1", "tiny": "at_2"})
        self.assertEqual(info.columns, ["user_id", "scope", "matchable", "at_0", "at_1", "at_2", "e0", "e1", "e2", "e3"])
        self.assertEqual((info.encoded_segments, info.encoded_age_values), (None, None))
        table = self.ss.read.parquet(str(folder / info.path))
        self.assertEqual(sorted(os.listdir(folder / info.path))[-2:], ["scope=scope_0", "scope=scope_1"])
        rows = {(r["user_id"], r["scope"]): r for r in table.collect()}
        self.assertEqual(len(rows), len(fixture.rows()["embeddings"]))
        overlap = fixture.expected_overlap()
        for (user_id, scope), row in rows.items():
            index = int(user_id[1:])
            self.assertEqual(row["matchable"], int(index < fixture.NUM_MATCHABLE))
            self.assertEqual([row["at_0"], row["at_1"], row["at_2"]],
                             [int((user_id, t) in overlap) for t in fixture.AUDIENCE_TYPES])
        self.assertTimerScopes(str(folder), ["prepare_training_data", "prepare_training_data/write_data"])

    def test_from_segments_and_demographics(self):
        folder = fixture.training_data(self.lumq, embeddings=False)
        info = self.lumq.PrepareTrainingDataResult.load(str(folder))
        self.assertEqual(info.encoded_scopes, {"NO_SCOPE": "scope_0"})
        # null and "N/A" get no column, a blank does
        self.assertEqual(list(info.encoded_segments), fixture.SEGMENTS)
        self.assertEqual(list(info.encoded_age_values), [" ", *fixture.AGES])
        self.assertEqual(list(info.encoded_gender_values), [" ", *fixture.GENDERS])
        table = self.ss.read.parquet(str(folder / info.path))
        segments = {}
        for user_id, segment in fixture.rows()["segments"]:
            segments.setdefault(user_id, set()).add(segment)
        for row in table.collect():
            self.assertEqual({s for s, column in info.encoded_segments.items() if row[column] == 1},
                             segments[row["user_id"]] - {None})
        self.assertEqual(table.filter("user_id = 'u00005'").select(*info.encoded_segments.values()).count(), 1)

    def parquet_files(self, rows):
        path = str(self.tmp / "rows.parquet")
        frame = self.ss.createDataFrame([(float(i), float(i % 2), i % 2) for i in range(rows)],
                                        "e0 double, e1 double, label int")
        frame.repartition(3).write.parquet(path)
        return sorted(os.path.join(path, n) for n in os.listdir(path) if n.endswith(".parquet"))

    def test_batches_span_the_part_files(self):
        files = self.parquet_files(250)
        self.assertEqual(len(files), 3)
        iterator = scoring().ParquetDataIter(files, chunk_size=70)
        batches = []

        def take(data, label):
            batches.append((data, label))

        for _ in range(2):  # once more after a reset, as XGBoost reads its input
            while iterator.next(take):
                pass
            iterator.reset()
        self.assertEqual([len(d) for d, _ in batches], [70, 70, 70, 40] * 2)
        self.assertEqual(sorted(float(v) for d, _ in batches[:4] for v in d[:, 0]), [float(i) for i in range(250)])
        self.assertTrue(all((d[:, 1] == label).all() for d, label in batches))

    def test_balancing_scales_up_the_smaller_class(self):
        cases = [  # seed rows, counterfactual rows: balanced (seed, counterfactual) rows, or None
            (250, 100, (250, 250)),  # the counterfactual 2.5 times: two copies and half of it
            (100, 250, (250, 250)),  # the seed 2.5 times
            (100, 1500, (1000, 1000)),  # ten copies of the seed, a draw of 1000 from the pool
            (99, 500, None), (500, 99, None),
        ]
        for num_seed, num_counterfactual, expected in cases:
            with self.subTest(seed=num_seed, counterfactual=num_counterfactual):
                rows = [(float(i), 1) for i in range(num_seed)] + [(float(-1 - i), 0) for i in range(num_counterfactual)]
                balanced = scoring().balance_data(self.ss.createDataFrame(rows, "e0 double, label int"), "alpha",
                                                  "app", self.lumq.timing.Timer("balancing"))
                if expected is None:
                    self.assertIsNone(balanced)
                    continue
                found = [(r["e0"], r["label"]) for r in balanced.collect()]
                balanced.unpersist()
                self.assertEqual((sum(label for _, label in found), sum(1 - label for _, label in found)), expected)
                # Every row of the smaller class at least as often as the whole factor says.
                smaller = 1 if num_seed < num_counterfactual else 0
                counts = {}
                for value, label in found:
                    if label == smaller:
                        counts[value] = counts.get(value, 0) + 1
                self.assertEqual(len(counts), min(num_seed, num_counterfactual))
                self.assertEqual(min(counts.values()), min(int(max(num_seed, num_counterfactual)
                                                               / min(num_seed, num_counterfactual)), 10))

    def test_the_page_cache_lies_in_the_scratch_space(self):
        rows = self.ss.createDataFrame([(float(i % 13), float(i % 2), i % 2) for i in range(400)],
                                       "e0 double, e1 double, label int").repartition(2)
        score_users = scoring()
        real_matrix, seen = score_users.xgboost.DMatrix, []

        def matrix(iterator):
            made = real_matrix(iterator)
            seen.append((iterator.cache_prefix, made.num_row(),
                         os.listdir(os.path.dirname(iterator.cache_prefix))))
            return made

        scratch, working = self.folder("scratch"), self.folder("working")
        with mock.patch.object(score_users, "CHUNK_SIZE", 150), \
                mock.patch.object(score_users.xgboost, "DMatrix", side_effect=matrix):
            previous = os.getcwd()
            os.chdir(working)
            try:
                booster = score_users._fit_batched_xgb(rows, scratch)
            finally:
                os.chdir(previous)
        (prefix, num_rows, cache_files), = seen
        self.assertTrue(prefix.startswith(scratch + os.sep))
        self.assertEqual(num_rows, 400)
        self.assertTrue(cache_files)  # external-memory pages were written there
        self.assertEqual(os.listdir(working), [])
        self.assertEqual(os.listdir(scratch), [])  # and removed with the training data
        self.assertGreater(booster.num_boosted_rounds(), 0)

    def test_the_pandas_collection_goes_through_arrow(self):
        rows = self.ss.read.parquet(str(fixture.training_data(self.lumq) / "training_data.parquet")).drop("scope")
        conf = self.ss.conf
        self.assertIsNone(conf.get("spark.sql.execution.arrow.pyspark.enabled", None))
        collected = scoring()._to_pandas(rows)
        pd.testing.assert_frame_equal(collected, rows.toPandas())
        self.assertEqual(conf.get("spark.sql.execution.arrow.pyspark.enabled", None), None)
        conf.set("spark.sql.execution.arrow.pyspark.enabled", "false")
        self.addCleanup(conf.unset, "spark.sql.execution.arrow.pyspark.enabled")
        scoring()._to_pandas(rows.limit(3))
        self.assertEqual(conf.get("spark.sql.execution.arrow.pyspark.enabled"), "false")

    def test_one_hot_encoding_of_2000_segments(self):
        values = [f"segment {i:04d}" for i in range(2000)]
        frame = self.ss.createDataFrame([(f"u{i % 300}", values[i % 2000]) for i in range(4000)] + [("u0", None),
                                                                                                   ("u1", "N/A")],
                                        "user_id string, segment string")
        table, encoded = scoring().one_hot_encode_property(frame, "segment", "s")
        self.assertEqual(list(encoded), values)
        self.assertEqual(table.columns, ["user_id"] + [f"s_{i}" for i in range(2000)])
        self.assertEqual(table.count(), 300)
        row = table.filter("user_id = 'u7'").select("s_7", "s_8", "s_307", "s_1807", "s_1999").first()
        self.assertEqual(tuple(row), (1, 0, 1, 1, 0))
        self.assertEqual(dict(table.dtypes)["s_1999"], "smallint")


if __name__ == "__main__":
    unittest.main()
