"""The KD media package's lookalike models on the test layer's local Spark (edition kd_media_v4):
training data, scoring with every model type (XGB batched and through scikit-learn, LOGIT, KNN
and HOWSO on the real engine), the model evaluation and its report, and the lookalike audience
statistics. The fixture's features predict the audiences, so a model scored under the wrong class
shows as an AUC near 0.5."""

import importlib
import json
import os
import unittest
from unittest import mock

import kd_spark_fixture as fixture
import spark_layer

lumq = fixture.edition()
read_json = fixture.read_json


def folder(name):
    path = spark_layer.scratch() / name
    (path / "scratch").mkdir(parents=True)
    return path


def training_data(features):
    """The training data of the fixture, prepared once per process, of the `features` "embeddings"
    (two scopes), "attributes" (segments and demographics, one scope) or "segments" (one scope)."""
    prepared = fixture.prepare(lumq)
    embeddings = features == "embeddings"

    def write(out):
        (out / "scratch").mkdir()
        lumq.prepare_training_data(
            ss=spark_layer.session(), segments_file=prepared.path("ingest_segments", "segments.parquet"),
            overlap_dir=str(prepared.folder / "compute_overlap"),
            relevant_users_path=prepared.path("compute_relevant_users" if embeddings
                                              else "relevant_users_without_embeddings", "relevant_users.parquet"),
            matching_file=prepared.path("ingest_matching", "matching.parquet"), temp_dir=str(out / "scratch"),
            output_dir=str(out), demographics_file=(prepared.path("ingest_demographics", "demographics.parquet")
                                                    if features != "segments" else None),
            embeddings_file=prepared.path("ingest_embeddings", "embeddings.parquet") if embeddings else None)

    return spark_layer.fixture(f"kd-training-{features}", write)


def seed_audience(audience_type):
    """The overlap users of an audience type as the Parquet list score_users reads."""
    def write(out):
        overlap = spark_layer.session().read.parquet(fixture.prepare(lumq).path("compute_overlap", "overlap.parquet"))
        overlap.filter(overlap.audience_type == audience_type).select("user_id").write.parquet(str(out / "seed.parquet"))

    return str(spark_layer.fixture(f"kd-seed-{audience_type}", write) / "seed.parquet")


def auc(entry, stage="post_merge"):
    return entry["results"]["model_quality"][stage]["roc_curve"]["data"]["auc"]


class TrainingDataTest(unittest.TestCase):
    """The training data and what training makes of it (balancing, XGBoost's batches, scopes left
    out), in one process."""

    expected_seconds = 45

    def test_rows_and_encodings(self):
        ss = spark_layer.session()
        matchable = fixture.matchable_users()
        cases = [(True, [f"scope_{i}" for i in range(2)], ["e0", "e1", "e2"]),
                 (False, ["scope_0"], None)]
        for embeddings, scopes, features in cases:
            with self.subTest(embeddings=embeddings):
                out = training_data("embeddings" if embeddings else "attributes")
                info = read_json(out / "training_data.json")
                self.assertEqual(info["encoded_audience_types"], {"bags": "at_0", "shoes": "at_1"})
                table = ss.read.parquet(str(out / "training_data.parquet"))
                rows = table.collect()
                self.assertEqual(sorted({r["scope"] for r in rows}), scopes)
                self.assertEqual({r["user_id"] for r in rows if r["matchable"] == 1}, matchable & {r["user_id"] for r in rows})
                self.assertFalse(any(c.startswith("at_") for c in table.columns))
                metadata = read_json(out / "training_data.dataset-metadata.json")
                self.assertEqual(metadata["row_count"], len(rows))
                if embeddings:
                    self.assertEqual(info["scopes"], list(fixture.SCOPES))
                    self.assertEqual(info["total_num_users_across_scopes"], len(fixture.USERS))
                    self.assertEqual([c for c in info["columns"] if c.startswith("e")], features)
                    self.assertIsNone(info["encoded_segments"])
                    continue
                self.assertEqual(info["scopes"], ["NO_SCOPE"])
                self.assertEqual(info["encoded_segments"], {s: f"s_{i}" for i, s in enumerate(fixture.SEGMENTS)})
                self.assertEqual(info["encoded_gender_values"], {"female": "gender_0", "male": "gender_1"})
                segments = fixture.segments_of()
                for row in rows[:50]:
                    self.assertEqual({s for s, c in info["encoded_segments"].items() if row[c] == 1},
                                     segments.get(row["user_id"], set()))


    def test_balancing_of_a_scope(self):
        ss, scoring = spark_layer.session(), importlib.import_module("lumq_media_dcr.score_users")
        cases = [  # seed rows, counterfactual rows: balanced (seed, counterfactual) rows, or None
            (100, 1500, (1000, 1000)),  # ten copies of the seed, a draw of 1000 from the pool
            (100, 250, (250, 250)),  # 2.5 times the seed: two copies and half of it
            (250, 100, (250, 250)),  # 2.5 times the counterfactual
            (99, 500, None), (500, 99, None),  # a scope without enough of either is left out
        ]
        for num_seed, num_counterfactual, expected in cases:
            with self.subTest(seed=num_seed, counterfactual=num_counterfactual):
                rows = [(float(i), 1) for i in range(num_seed)] + [(float(-1 - i), 0) for i in range(num_counterfactual)]
                balanced = scoring.balance_data(ss.createDataFrame(rows, "e0 double, label int"), "app",
                                                lumq.timing.Timer("balancing"))
                if expected is None:
                    self.assertIsNone(balanced)
                    continue
                found = [(r["e0"], r["label"]) for r in balanced.collect()]
                balanced.unpersist()
                self.assertEqual((sum(label for _, label in found), sum(1 - label for _, label in found)), expected)
                counterfactual = [v for v, label in found if label == 0]
                if num_counterfactual > expected[1]:  # drawn without repeats from the pool
                    self.assertEqual(len(set(counterfactual)), expected[1])
                self.assertTrue(set(counterfactual) <= {float(-1 - i) for i in range(num_counterfactual)})

    def test_batches_smaller_than_a_part_file(self):
        path = str(spark_layer.scratch() / "kd_batches.parquet")
        frame = spark_layer.session().createDataFrame([(float(i), float(i % 2), i % 2) for i in range(250)],
                                                      "e0 double, e1 double, label int")
        frame.repartition(3).write.parquet(path)
        files = sorted(os.path.join(path, n) for n in os.listdir(path) if n.endswith(".parquet"))
        self.assertEqual(len(files), 3)
        iterator = importlib.import_module("lumq_media_dcr.score_users").ParquetDataIter(files, chunk_size=60)
        batches = []
        for _ in range(2):  # once more after a reset, as XGBoost reads its input
            while iterator.next(lambda data, label: batches.append((data, label))):
                pass
            iterator.reset()
        self.assertEqual([len(d) for d, _ in batches], [60, 60, 60, 60, 10] * 2)
        self.assertEqual(sorted(v for d, _ in batches[:5] for v in d[:, 0]), [float(i) for i in range(250)])
        self.assertTrue(all((d[:, 1] == label).all() for d, label in batches))

    def test_a_scope_without_enough_seed_users_is_not_scored(self):
        ss = spark_layer.session()
        source = training_data("embeddings")
        # The web scope keeps its first 150 users, 75 of them shoes users (too few to train on); the
        # app scope keeps all 600, 150 of them shoes users.
        few_in_web = folder("few_in_web")
        table = ss.read.parquet(str(source / "training_data.parquet"))
        first = sorted(fixture.USERS[:150])
        table.filter((table.scope == "scope_0") | table.user_id.isin(first)).write.partitionBy("scope").parquet(
            str(few_in_web / "training_data.parquet"))
        (few_in_web / "training_data.json").write_text((source / "training_data.json").read_text())
        out = folder("one_scope_scored")
        # The process's timers hold those of every test before this one: the report read below is
        # of this scoring alone.
        self.enterContext(mock.patch.dict(lumq.timing._timers, clear=True))
        lumq.score_users(output_dir=str(out), ss=ss, seed_audience_path=seed_audience("shoes"),
                         training_data_dir_path=str(few_in_web), model_types=[lumq.ModelType.LOGIT],
                         temp_dir=str(out / "scratch"), use_batched_learning=False)
        (entry,) = read_json(out / "scored_users.json")["scored_users"]
        results = entry["results"]
        # The users of the app scope alone, each once: the top 30 % and the compensation rows.
        users = [r["user_id"] for r in ss.read.parquet(str(out / results["path"])).collect()]
        self.assertEqual(len(set(users)), len(users))
        self.assertEqual(results["num_users"], int(0.3 * len(fixture.USERS)) + results["num_audience_users_in_overlap"])
        self.assertEqual(len(users), results["num_users"])
        report = lumq.timing.report()
        for step in ("train_models/model_fit", "predict_and_merge/score"):
            self.assertEqual([json.loads(t)["scope"] for s, t in zip(report["scope"], report["tags"]) if s == step],
                             ["app"], step)


class ScoringTest(unittest.TestCase):
    # One process for the three: each would start a JVM and prepare the fixture's training data
    # again, a third of a test's processor time.
    expected_seconds = 130

    def score(self, name, features, model_types, use_batched_learning, evaluation):
        out = folder(name)
        lumq.score_users(output_dir=str(out), ss=spark_layer.session(), seed_audience_path=seed_audience("shoes"),
                         training_data_dir_path=str(training_data(features)), model_evaluation_config=evaluation,
                         model_types=model_types, temp_dir=str(out / "scratch"),
                         use_batched_learning=use_batched_learning)
        return out, read_json(out / "scored_users.json")["scored_users"]

    def check_scored_users(self, out, entry, population):
        results = entry["results"]
        table = spark_layer.session().read.parquet(str(out / results["path"]))
        rows = table.collect()
        shoes = fixture.overlap_users("shoes") & population
        self.assertEqual(len(rows), results["num_users"])
        self.assertEqual(len({r["user_id"] for r in rows}), len(rows))
        self.assertEqual({r["user_id"] for r in rows if r["in_overlap"] == 1}, {r["user_id"] for r in rows} & shoes)
        self.assertEqual(results["num_audience_users_in_overlap"], sum(r["in_overlap"] for r in rows))
        self.assertEqual((results["publisher_population_size"], results["seed_audience_size"]),
                         (len(population), len(shoes)))
        # The top 30 % and as many non-seed users as the top holds seed users.
        self.assertEqual(results["num_users"], int(0.3 * len(population)) + results["num_audience_users_in_overlap"])
        self.assertEqual(read_json(out / f"{results['path'].removesuffix('.parquet')}.dataset-metadata.json")["row_count"],
                         len(rows))

    def test_batched_xgb_over_two_scopes_with_quality_before_and_after_the_merge(self):
        evaluation = lumq.ModelEvaluationConfig(pre_scope_merge=[lumq.ModelEvaluationRocCurve()],
                                                post_scope_merge=[lumq.ModelEvaluationRocCurve()])
        out, entries = self.score("xgb_batched", "embeddings", [lumq.ModelType.XGB], True, evaluation)
        self.assertEqual([e["model_name"] for e in entries], ["XGB"])
        pre = entries[0]["results"]["model_quality"]["pre_merge"]["roc_curve"]
        self.assertEqual(sorted(p["scope"] for p in pre), list(fixture.SCOPES))
        self.assertGreater(auc(entries[0]), 0.8)
        self.check_scored_users(out, entries[0], set(fixture.USERS))
        self.assertTrue((out / "timer_report.csv").is_file())

        statistics = folder("lookalike_statistics")
        lumq.get_lookalike_audience_statistics(scored_users_dir=str(out), output_dir=str(statistics),
                                               temp_dir=str(statistics / "scratch"), hide_absolute_values=False)
        found = read_json(statistics / "lookalike_audience.json")
        self.assertEqual(found, lumq.lookalike_audience_statistics(entries[0]["results"]))
        self.assertEqual(len(found["filtered_audiences"]), 30)
        self.assertEqual(found["quality"]["roc_curve"]["auc"], auc(entries[0]))

    def test_every_model_type_through_scikit_learn_and_the_engine(self):
        evaluation = lumq.ModelEvaluationConfig(post_scope_merge=[lumq.ModelEvaluationRocCurve()])
        models = [lumq.ModelType.XGB, lumq.ModelType.LOGIT, lumq.ModelType.KNN, lumq.ModelType.HOWSO]
        out, entries = self.score("every_model", "segments", models, False, evaluation)
        self.assertEqual([e["model_name"] for e in entries], ["XGB", "LOGIT", "KNN", "HOWSO"])
        for entry in entries:
            with self.subTest(model=entry["model_name"]):
                # On the segments alone and a small hold-out set; a model scored under the wrong
                # class gives all scores equal, an AUC of 0.5.
                self.assertGreater(auc(entry), 0.65)
                self.check_scored_users(out, entry, set(fixture.segments_of()))

    def test_model_evaluation_and_its_report(self):
        out = folder("evaluation")
        evaluation = lumq.ModelEvaluationConfig(post_scope_merge=[lumq.ModelEvaluationRocCurve()])
        lumq.score_users_for_model_evaluation(
            output_dir=str(out), ss=spark_layer.session(), overlap_dir=str(fixture.prepare(lumq).folder / "compute_overlap"),
            training_data_dir_path=str(training_data("embeddings")), model_evaluation_config=evaluation,
            model_types=[lumq.ModelType.XGB, lumq.ModelType.LOGIT], temp_dir=str(out / "scratch"))
        quality = read_json(out / "model_quality.json")["model_quality_by_audience_type"]
        # Run again in the same scratch folder, which holds the first run's copy of the training data.
        again = folder("evaluation_again")
        lumq.score_users_for_model_evaluation(
            output_dir=str(again), ss=spark_layer.session(),
            overlap_dir=str(fixture.prepare(lumq).folder / "compute_overlap"),
            training_data_dir_path=str(training_data("embeddings")), model_evaluation_config=evaluation,
            model_types=[lumq.ModelType.LOGIT], temp_dir=str(out / "scratch"))
        self.assertEqual({t: sorted(m) for t, m in
                          read_json(again / "model_quality.json")["model_quality_by_audience_type"].items()},
                         {"bags": ["LOGIT"], "shoes": ["LOGIT"]})
        self.assertEqual(sorted(quality), ["bags", "shoes"])
        self.assertEqual({t: sorted(m) for t, m in quality.items()}, {t: ["LOGIT", "XGB"] for t in quality})
        report = folder("report")
        lumq.retrieve_model_quality_report(output_dir=str(report), eval_dir=str(out))
        found = read_json(report / "model_quality.json")
        self.assertEqual(found["version"], "v0")
        self.assertEqual([(m["name"], [i["seed"]["audience_type"] for i in m["instances"]]) for m in found["models"]],
                         [("XGB", ["shoes", "bags"]), ("LOGIT", ["shoes", "bags"])]
                         if list(quality) == ["shoes", "bags"] else
                         [("XGB", ["bags", "shoes"]), ("LOGIT", ["bags", "shoes"])])
        for model in found["models"]:
            for instance in model["instances"]:
                self.assertGreater(instance["quality"]["roc_curve"]["auc"], 0.7)


class HowsoModelTest(unittest.TestCase):
    """The engine's model itself: training, analysis and class probabilities on a small frame."""

    def test_probabilities_of_the_positive_class_under_the_engines_key(self):
        import numpy as np
        import pandas as pd

        rng = np.random.default_rng(1)
        X = pd.DataFrame({"e0": np.r_[rng.normal(1, 0.3, 30), rng.normal(-1, 0.3, 30)], "e1": rng.normal(0, 1, 60)})
        y = pd.Series([1] * 30 + [0] * 30)
        model = importlib.import_module("lumq_media_dcr.howso_model").HowsoModel().fit(X, y)
        self.assertEqual(model._positive_key, "1")
        probabilities = model.predict_proba(X)
        self.assertEqual(probabilities.shape, (60, 2))
        self.assertTrue(np.allclose(probabilities.sum(axis=1), 1.0))
        self.assertGreater(probabilities[:30, 1].mean(), 0.8)
        self.assertLess(probabilities[30:, 1].mean(), 0.2)
        # Keys that name no positive label, or two, are refused rather than read as probability 0.
        for keys in ({"no": 0.4, "yes": 0.6}, {"1": 0.5, "1.0": 0.5}):
            with self.subTest(keys=keys), mock.patch.object(model, "_class_probabilities", return_value=[keys]):
                with self.assertRaisesRegex(RuntimeError, "none names the label 1 alone"):
                    model._positive_class_key(X)


if __name__ == "__main__":
    unittest.main()
