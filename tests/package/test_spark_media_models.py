"""The lookalike step of the media insights package on a real local Spark: training data with and
without embeddings, the batched XGBoost input, training and scoring with every model, the model
quality report, and the one-hot encoding of a data lab's 2,000 segments."""

import importlib
import json
import os
import unittest
from unittest import mock

import pandas as pd

import media_insights_spark_fixture as fixture
from spark_media_case import SparkMediaCase


def scoring():
    return importlib.import_module("lumq_media_dcr.score_users")


class TrainingDataTest(SparkMediaCase):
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


class BatchedInputTest(SparkMediaCase):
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


class ScoringTest(SparkMediaCase):
    EVALUATION = (["ROC_CURVE"], ["ROC_CURVE", "JACCARD"])

    def test_every_model_over_the_embeddings(self):
        training = fixture.training_data(self.lumq)
        output = self.folder("score_users")
        evaluation = self.lumq.ModelEvaluationConfig.with_stringified_types(*self.EVALUATION)
        ModelType = self.lumq.ModelType
        self.lumq.score_users(output_dir=output, ss=self.ss, training_data_dir_path=str(training),
                              model_evaluation_config=evaluation,
                              model_types=[ModelType.XGB, ModelType.LOGIT, ModelType.KNN],
                              temp_dir=self.folder("scratch"))
        with open(os.path.join(output, "scored_users.json")) as f:
            document = json.load(f)
        self.assertEqual([m["model_name"] for m in document["scored_users"]], ["XGB", "LOGIT", "KNN"])
        target = int(0.3 * fixture.NUM_USERS)
        for model in document["scored_users"]:
            # "tiny" has too few seed users to train
            self.assertEqual([r["audience_type"] for r in model["results"]], ["alpha", "beta"])
            for result in model["results"]:
                with self.subTest(model=model["model_name"], audience=result["audience_type"]):
                    self.check_scored_list(output, result, target)
        self.assertTimerScopes(output, ["score_users", "train_models/data_balancing", "train_models/model_fit",
                                        "predict_and_merge/score", "predict_and_merge/model_quality"])
        report = self.folder("report")
        self.lumq.retrieve_model_quality_report(output_dir=report, scored_users_dir=output)
        reports = self.lumq.RetrieveModelQualityReportOutput.load(report).reports_by_model
        self.assertEqual([(r["model_name"], [a["audience_type"] for a in r["reports_by_audience"]]) for r in reports],
                         [(name, ["alpha", "beta"]) for name in ("XGB", "LOGIT", "KNN")])
        self.assertEqual(reports[2]["reports_by_audience"][1]["model_quality"],
                         document["scored_users"][2]["results"][1]["model_quality"])

    def check_scored_list(self, output, result, target):
        seeds = len(fixture.matched_users(result["audience_type"]))
        self.assertEqual(result["seed_audience_size"], seeds)
        self.assertEqual(result["publisher_population_size"], fixture.NUM_USERS)
        in_overlap = result["num_audience_users_in_overlap"]
        self.assertTrue(0 < in_overlap <= seeds)
        self.assertEqual(result["num_users"], target + in_overlap)
        folder = os.path.join(output, result["path"])
        parts = [n for n in os.listdir(folder) if n.endswith(".parquet")]
        self.assertEqual(len(parts), 1)
        stored = pd.read_parquet(os.path.join(folder, parts[0]))
        self.assertEqual(list(stored.columns), ["user_id", "score", "in_overlap"])
        self.assertEqual((len(stored), stored["user_id"].nunique(), int(stored["in_overlap"].sum())),
                         (result["num_users"], result["num_users"], in_overlap))
        self.assertTrue(stored["score"].is_monotonic_decreasing)
        quality = result["model_quality"]
        self.assertEqual([e["scope"] for e in quality["pre_merge"]["roc_curve"]], ["app", "web"])
        roc = quality["post_merge"]["roc_curve"]["data"]
        self.assertGreater(roc["auc"], 0.6)
        self.assertEqual(len(roc["reach"]), len(roc["fpr"]))
        self.assertLess(roc["test_set_size"], 0.2 * fixture.NUM_MATCHABLE * 1.5)
        self.assertEqual(len(quality["post_merge"]["jaccard"]["data"]["scores"]), 101)

    def test_scikit_learn_xgboost_over_the_segments(self):
        training = fixture.training_data(self.lumq, embeddings=False)
        output = self.folder("score_users")
        self.lumq.score_users(output_dir=output, ss=self.ss, training_data_dir_path=str(training),
                              model_types=[self.lumq.ModelType.XGB], use_batched_learning=False, top_x_ratio=0.1,
                              temp_dir=self.folder("scratch"))
        results = self.lumq.ScoreUsersOutput.load(output).get_results_for_single_model()
        self.assertEqual([r.audience_type for r in results], ["alpha", "beta"])
        for result in results:
            self.assertEqual(result.model_quality, None)
            # the population of the segments is the users with a segment row
            self.assertEqual(result.publisher_population_size, fixture.NUM_USERS - 100)
            self.assertEqual(result.num_users,
                             int(0.1 * result.publisher_population_size) + result.num_audience_users_in_overlap)


if __name__ == "__main__":
    unittest.main()
