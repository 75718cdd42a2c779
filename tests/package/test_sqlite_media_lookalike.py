"""The SQLite media insights package's lookalike computations: the model evaluations, the training
data, the class balancing, the scored users and the model quality report."""

import csv
import json
import os

import numpy as np
import pandas as pd

import lookalike_fixtures as fixtures
from sqlite_media_package import PackageTestCase, Pipeline
from sqlite_lookalike_cases import LookalikeTestCase

# xgboost's threads on a shared machine.
os.environ.setdefault("OMP_NUM_THREADS", "2")


class RecordingModel:
    def fit(self, X, y):
        self.X, self.y = X, y


class ModelEvaluationTest(PackageTestCase):
    def setUp(self):
        super().setUp()
        self.quality = self.module("model_quality")
        rng = np.random.default_rng(1)
        self.y_test = pd.Series(rng.integers(0, 2, 60))
        self.y_pred = np.clip(self.y_test * 0.5 + rng.random(60) * 0.5, 0, 1)

    def test_result_shapes(self):
        quality = self.quality
        X = pd.DataFrame({"e0": np.arange(60.0), "e1": np.ones(60)})
        config = quality.ModelEvaluationConfig.with_stringified_types(
            pre_scope_merge=["ROC_CURVE", "JACCARD", "DISTANCE_TO_EMBEDDING"], post_scope_merge=["ROC_CURVE"])
        results = dict(quality.calculate_quality_for_model(self.y_test, self.y_pred, config.pre_scope_merge, X=X))
        self.assertEqual(list(results), ["roc_curve", "jaccard", "distance_to_embedding"])
        roc = results["roc_curve"]["data"]
        self.assertEqual((roc["fpr"][0], roc["tpr"][0], roc["fpr"][-1], roc["tpr"][-1]), (0.0, 0.0, 1.0, 1.0))
        self.assertGreater(roc["auc"], 0.5)
        scores = results["jaccard"]["data"]["scores"]
        self.assertEqual(len(scores), 101)
        self.assertEqual((scores[0]["threshold"], scores[35]["threshold"], scores[100]["threshold"]),
                         (0.0, 0.35000000000000003, 1.0))
        self.assertEqual(scores[100]["score"], 0.0, "no score above 1: empty prediction")
        distance = results["distance_to_embedding"]["data"]
        self.assertEqual([len(distance["rolling_full"]), len(distance["rolling_hundred"])], [100, 100])
        # Fewer than 100 rows: positions repeat; the mean over all rows is the baseline itself.
        self.assertEqual(distance["rolling_full"][0], distance["rolling_full"][1])
        self.assertAlmostEqual(distance["rolling_full"][99], 0.0)
        json.dumps(results)
        self.assertIsNot(config.pre_scope_merge[0], config.post_scope_merge[0])

    def test_distance_over_ranked_rows(self):
        # 100 rows ranked by score: each row is taken once; the best row's distance is to the mean.
        X = pd.DataFrame({"e0": np.arange(100.0)})
        evaluation = self.quality.ModelEvaluationDistanceToEmbedding()
        data = evaluation.calculate(None, np.arange(100.0), X)
        self.assertAlmostEqual(data["rolling_full"][0], 99 - 49.5)
        self.assertAlmostEqual(data["rolling_full"][50], abs((99 + 49) / 2 - 49.5))
        self.assertAlmostEqual(data["rolling_hundred"][99], 0.0)
        with self.assertRaisesRegex(ValueError, "DistanceToEmbedding requires original data for prediction"):
            evaluation.calculate(None, np.arange(3.0))

    def test_embedding_evaluation_skipped_without_embeddings_but_timed(self):
        quality, timing = self.quality, self.lumq.timing
        evaluations = [quality.create_evaluation_with_type(quality.ModelEvaluationType.DISTANCE_TO_EMBEDDING)]
        for X in (None, pd.DataFrame({"s_0": np.ones(60)})):
            with timing.timer("model_evaluation") as parent:
                self.assertEqual(quality.calculate_quality_for_model(self.y_test, self.y_pred, evaluations, X=X,
                                                                     timer_ref=parent), [])
        self.assertEqual(len(timing._timers["model_evaluation/distance_to_embedding"]), 2)

    def test_unsupported_evaluation_name(self):
        with self.assertRaises(self.lumq.MediaDcrError) as raised:
            self.quality.ModelEvaluationConfig.with_stringified_types(pre_scope_merge=["ROC"], post_scope_merge=[])
        self.assertEqual(raised.exception.safe_str(), "Unsupported evaluation type: ROC")


class BalancingTest(PackageTestCase):
    def train(self, num_seed, num_counterfactual):
        rows = num_seed + num_counterfactual
        frame = pd.DataFrame({"user_id": [f"u{i}" for i in range(rows)],
                              "at_1": [1] * num_seed + [0] * num_counterfactual,
                              "at_2": [0] * rows, "s_0": range(rows)})
        model = RecordingModel()
        with self.assertLogs("lumq-media-dcr", "INFO") as logs:
            result = self.lumq.train_model(frame, "at_1", ["at_2"], "shoes", "NO_SCOPE", model)
        return result, model, logs.output

    def test_scopes_without_enough_users_of_either_class_are_skipped(self):
        cases = ((99, 1000, "Not enough matched users in audience type: 'shoes'"),
                 (100, 99, "Not enough UNMATCHED users in audience type: 'shoes'"))
        for num_seed, num_counterfactual, warning in cases:
            with self.subTest(num_seed=num_seed):
                result, model, logs = self.train(num_seed, num_counterfactual)
                self.assertIsNone(result)
                self.assertFalse(hasattr(model, "X"))
                self.assertIn(warning, logs[0])

    def test_smaller_class_is_scaled_up_and_the_seed_never_reduced(self):
        # (S, C) -> (seed rows, counterfactual rows, seed first, copies of every seed row at least)
        cases = [((150, 1000), (1000, 1000, True, 6)), ((100, 5000), (1000, 1000, True, 10)),
                 ((400, 200), (400, 400, False, 1)), ((300, 300), (300, 300, False, 1))]
        for (num_seed, num_counterfactual), (seed_rows, counterfactual_rows, seed_first, copies) in cases:
            with self.subTest(seed=num_seed, counterfactual=num_counterfactual):
                result, model, _ = self.train(num_seed, num_counterfactual)
                self.assertIs(result, model)
                self.assertEqual(list(model.X.columns), ["s_0"])
                labels = list(model.y)
                self.assertEqual((labels.count(True), labels.count(False)), (seed_rows, counterfactual_rows))
                self.assertEqual(labels[0], seed_first)
                self.assertEqual(labels, sorted(labels, reverse=seed_first), "one class after the other")
                seed_counts = model.X["s_0"][model.y.to_numpy()].value_counts()
                self.assertEqual(len(seed_counts), num_seed, "every seed row is kept")
                self.assertGreaterEqual(seed_counts.min(), copies)
                self.assertLessEqual(seed_counts.max(), copies + 1)
                counterfactual = model.X["s_0"][~model.y.to_numpy()]
                if num_counterfactual > counterfactual_rows:
                    self.assertFalse(counterfactual.duplicated().any(), "sampled without replacement")


class LookalikePipelineTest(LookalikeTestCase):
    def test_training_data_with_segments_and_demographics(self):
        users, seeds, training, columns = self.prepare(demographics=True)
        self.assertEqual([c["full_name"] for c in columns], ["cars", "shoes", "tiny"])
        self.assertEqual(columns[0], {"full_name": "cars", "one_hot_column": "at_2", "number": 2})
        info = json.loads((training / "scopes.json").read_text())
        self.assertEqual(list(info), ["total_num_users_across_scopes", "scopes", "audience_type_columns"])
        self.assertEqual(info["total_num_users_across_scopes"], 1000)
        scope = info["scopes"]["NO_SCOPE"]
        self.assertEqual(scope["file"], "training_data_scope_0.csv")
        self.assertEqual(scope["columns"], ["user_id", "matchable", "at_2", "at_1", "at_3", "s_0", "s_1", "s_2",
                                            "age_0", "gender_0", "gender_1"])
        self.assertEqual(scope["audience_type_columns"], {"cars": "at_2", "shoes": "at_1", "tiny": "at_3"})
        with open(training / scope["file"], newline="") as f:
            rows = {row[0]: row for row in csv.reader(f)}
        self.assertEqual(len(rows), 1000)
        # s_0 "all", s_1 "news", s_2 "sports"; ages: "" -> none; genders "f", "m".
        self.assertEqual(rows["u00001"][1:], ["1", "1", str(int("u00001" in seeds)), "1", "1",
                                              rows["u00001"][6], rows["u00001"][7], "1", "1", "0"])
        self.assertEqual(rows["u00999"][1:5], ["0", "0", "0", "0"], "not matchable, in no audience")
        self.assertEqual(rows["u00000"][8:], ["0", "0", "1"], "no age, male")
        self.assertEqual(sorted(p.name for p in training.iterdir()),
                         ["scopes.json", "timer_report.csv", "training_data_scope_0.csv"])

    def test_scored_users_are_the_best_of_the_merged_scopes(self):
        users, seeds, training, _ = self.prepare(embeddings=True)
        info = json.loads((training / "scopes.json").read_text())
        self.assertEqual(list(info["scopes"]), ["a", "b"])
        self.assertEqual(info["scopes"]["a"]["columns"][-2:], ["e0", "e1"])
        config = self.module("model_quality").ModelEvaluationConfig.with_stringified_types(
            pre_scope_merge=["DISTANCE_TO_EMBEDDING", "ROC_CURVE"],
            post_scope_merge=["DISTANCE_TO_EMBEDDING", "JACCARD"])
        scored, infos = self.score(training, config)
        # "tiny" has fewer than 100 seed users in every scope.
        self.assertEqual([i["audience_type"] for i in infos], ["cars", "shoes"])
        shoes = infos[1]
        self.assertEqual(list(shoes), ["path", "audience_type", "model_name", "num_users", "publisher_population_size",
                                       "model_quality"])
        self.assertEqual((shoes["path"], shoes["model_name"], shoes["num_users"], shoes["publisher_population_size"]),
                         ("scored-users_audience-1.csv", "XGB", 300, 1000))
        report = shoes["model_quality"]
        self.assertEqual([(e["scope"]) for e in report["pre_merge"]["distance_to_embedding"]], ["a", "b"])
        self.assertEqual(list(report["post_merge"]), ["jaccard"])
        frame = pd.read_csv(scored / shoes["path"], header=None, names=["user_id", "score"])
        self.assertEqual(len(frame), 300)
        self.assertFalse(frame["user_id"].duplicated().any(), "a user of two scopes is listed once")
        self.assertTrue(frame["score"].is_monotonic_decreasing)
        self.assertGreater(len(seeds.intersection(frame["user_id"])), 150, "the model finds the seed users")

        quality = self.tmp / "quality"
        quality.mkdir()
        self.lumq.retrieve_model_quality_report(output_dir=str(quality), scored_users_dir=str(scored))
        reports = json.loads((quality / "model_quality.json").read_text())["reports"]
        self.assertEqual([(r["audience_type"], r["model_quality"]) for r in reports],
                         [(i["audience_type"], i["model_quality"]) for i in infos])

    def test_model_quality_report_needs_every_scored_audience_evaluated(self):
        _, _, training, _ = self.prepare()
        scored, infos = self.score(training)
        self.assertEqual([i["model_quality"] for i in infos], [None, None])
        with self.assertRaises(self.lumq.MediaDcrError) as raised:
            self.lumq.retrieve_model_quality_report(output_dir=str(self.tmp), scored_users_dir=str(scored))
        self.assertEqual(raised.exception.safe_str(), "No model performance report found in result of score_users")
        self.assertFalse((self.tmp / "model_quality.json").exists())
        fixtures.scored_users_dir(scored, [])
        self.lumq.retrieve_model_quality_report(output_dir=str(self.tmp), scored_users_dir=str(scored))
        self.assertEqual(json.loads((self.tmp / "model_quality.json").read_text()), {"reports": []})

    def test_top_ratio_is_checked(self):
        with self.assertRaisesRegex(AssertionError, r"Top X ratio must be in the interval \[0, 1.0\]"):
            self.lumq.score_users(output_dir=str(self.tmp), training_data_dir_path=str(self.tmp), top_x_ratio=1.5)


class RoomChainTest(LookalikeTestCase):
    def test_from_the_datasets_to_a_served_audience(self):
        users, segments, seeds = fixtures.learnable_population(600)
        matching = [(u, f"{u}@example.org") for u in users]
        audiences = [(f"{u}@example.org", "kid's shoes") for u in sorted(seeds)] + [("nobody@example.org", "cars")]
        pipeline = Pipeline(self.lumq, self.tmp).ingest(
            audiences, matching, segments=[(u, s) for u in users for s in segments[u]])
        pipeline.relevant_users()
        pipeline.overlap(add_noise=False)
        paths = pipeline.paths
        training = pipeline.folder("prepare_training_data")
        self.lumq.prepare_training_data(db_path=str(self.tmp / "db.db"), segments_file=str(paths["segments"]),
                                        merged_db_path=str(paths["overlap"]), matching_db_path=str(paths["matching"]),
                                        relevant_users_path=str(paths["relevant_users"]), output_dir=training)
        scored = pipeline.folder("score_users")
        self.lumq.score_users(output_dir=scored, training_data_dir_path=training)
        output = pipeline.folder("compute_available_audiences")
        self.lumq.compute_available_audiences(output_dir=output, scored_users_dir=scored,
                                              overlap_path=str(paths["overlap"]), enable_lookalike=True,
                                              enable_retargeting=True)
        available = json.loads((self.tmp / "compute_available_audiences" / "available_audiences.json").read_text())
        self.assertEqual([(a["audience_type"], a["reach"], a["size"]) for a in available["available_audiences"]],
                         [("kid's shoes", r, r * 6) for r in range(1, 31)] + [("cars", None, 0),
                                                                              ("kid's shoes", None, len(seeds))])
        activated = self.tmp / "activated_audiences.json"
        activated.write_text(json.dumps({"activated_audiences": [
            {"audience_type": "kid's shoes", "activation_type": "lookalike", "reach": 10, "is_published": True},
            {"audience_type": "kid's shoes", "activation_type": "retarget", "is_published": True}]}))
        lists = pipeline.folder("persist_lookalike_audience_users")
        self.lumq.create_activated_audiences(output_dir=lists, scored_users_dir=scored,
                                             activated_audiences_path=str(activated))
        served = {}
        for activation_type, reach in (("lookalike", 10), ("retarget", None)):
            output_csv = self.tmp / f"{activation_type}.csv"
            self.lumq.get_activated_audience(
                requested_audience=self.lumq.RequestedAudience("kid's shoes", reach, activation_type),
                activated_audiences_path=str(activated), lookalike_audiences_dir=lists,
                overlap_db_path=str(paths["overlap"]),
                lookalike_audiences_config_path=os.path.join(lists, "activated_audience_users.json"),
                output_csv_path=str(output_csv), output_dir=str(self.tmp))
            served[activation_type] = output_csv.read_text().split()
        self.assertEqual(len(served["lookalike"]), 60)
        self.assertGreater(len(seeds.intersection(served["lookalike"])), 30, "well above the 12 of a random pick")
        self.assertEqual(sorted(served["retarget"]), sorted(seeds))
