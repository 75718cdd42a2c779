"""The KD media package's lookalike models on the test layer's local Spark (edition kd_media_v4):
training data, scoring with every model type (XGB batched and through scikit-learn, LOGIT, KNN
and HOWSO on the real engine), the model evaluation and its report, and the lookalike audience
statistics. The fixture's features predict the audiences, so a model scored under the wrong class
shows as an AUC near 0.5."""

import importlib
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
    expected_seconds = 20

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


class ScoringTest(unittest.TestCase):
    run_tests_apart = True  # each test trains for long: one process each
    expected_seconds = 50  # each test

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
