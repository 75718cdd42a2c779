"""Lookalike models and activation on a real local Spark: training and scoring with every model
(batched XGBoost, XGBoost's scikit-learn model, LOGIT, KNN) and the model-quality report; the
available audiences from the overlap statistics and the scored users, the lists of activated
lookalike audiences and every user list a request can get; and the v4 edition on the same
fixture, which differs from v5 in the seed audience size and scores the nearest-neighbour model
on the feature frame. One test class, one process: the scored users serve several tests."""

import json
import os
import unittest

import pandas as pd

import media_insights_spark_fixture as fixture
import spark_layer
from spark_media_case import SparkMediaCase
from spark_media_package import load_edition


def scored_users(lumq, edition, model_type, embeddings=True):
    """The output folder of `score_users` with one model, over the embeddings (batched XGBoost)
    or over the segments and demographics (XGBoost's scikit-learn model); once per process."""
    def score(folder):
        for name in ("output", "scratch"):
            (folder / name).mkdir()
        lumq.score_users(output_dir=str(folder / "output"), ss=spark_layer.session(),
                         training_data_dir_path=str(fixture.training_data(lumq, embeddings)),
                         model_types=[getattr(lumq.ModelType, model_type)], use_batched_learning=embeddings,
                         temp_dir=str(folder / "scratch"))
    name = f"media_insights_scored_{edition}_{model_type}_{'embeddings' if embeddings else 'segments'}"
    return spark_layer.fixture(name, score) / "output"


ACTIVATED = {"advertiser_manifest_hash": "h", "activated_audiences": [
    {"audience_type": "alpha", "activation_type": "retarget", "is_published": True},
    {"audience_type": "alpha", "activation_type": "lookalike", "reach": 10, "exclude_seed_audience": True,
     "is_published": True},
    {"audience_type": "beta", "activation_type": "lookalike", "reach": 4, "exclude_seed_audience": False},
    {"audience_type": "alpha", "activation_type": "lookalike", "reach": 10, "exclude_seed_audience": False},
    {"audience_type": "tiny", "activation_type": "exclusion_targeting", "is_published": True}]}


class LookalikeTest(SparkMediaCase):
    expected_seconds = 110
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
        output = scored_users(self.lumq, self.EDITION, "XGB", embeddings=False)
        results = self.lumq.ScoreUsersOutput.load(str(output)).get_results_for_single_model()
        self.assertEqual([r.audience_type for r in results], ["alpha", "beta"])
        for result in results:
            self.assertEqual(result.model_quality, None)
            # the population of the segments is the users with a segment row
            self.assertEqual(result.publisher_population_size, fixture.NUM_USERS - 100)
            self.assertEqual(result.num_users,
                             int(0.3 * result.publisher_population_size) + result.num_audience_users_in_overlap)

    def available(self, scored, **switches):
        output = self.folder("available")
        arguments = dict(enable_lookalike=True, enable_retargeting=True, enable_exclusion_targeting=True)
        arguments.update(switches)
        self.lumq.compute_available_audiences(output_dir=output, scored_users_dir=str(scored),
                                              overlap_path=self.paths["overlap"], matching_path=self.paths["matching"],
                                              ss=self.ss, temp_dir=self.folder("scratch"), **arguments)
        self.assertTimerScopes(output, ["compute_available_audiences"])
        return self.lumq.ComputeAvailableAudiencesOutput.load(output).available_audiences

    def test_available_audiences(self):
        scored = scored_users(self.lumq, self.EDITION, "XGB", embeddings=False)
        available = self.available(scored)
        statistics = self.rows(os.path.join(os.path.dirname(self.paths["overlap"]), "overlap_statistics.parquet"),
                               "audience_type", "overlap_size")
        self.assertEqual([(a["audience_type"], a["size"]) for a in available["retarget"]], statistics)
        publisher_users = len({u for u, _ in fixture.rows()["matching"]})
        for entry in available["exclusion_targeting"]:
            outside = publisher_users - len(fixture.matched_users(entry["audience_type"]))
            self.assertLess(abs(entry["size"] - outside), 100)
        results = self.lumq.ScoreUsersOutput.load(str(scored)).get_results_for_single_model()
        self.assertEqual([a["audience_type"] for a in available["lookalike"]], ["alpha", "beta"])
        for audience, result in zip(available["lookalike"], results):
            self.assertEqual(audience["seed_audience_size"], len(fixture.matched_users(result.audience_type)))
            population = fixture.NUM_USERS - 100  # the users with a segment row
            self.assertEqual(audience["addressable_audience_size"], population)
            self.assertEqual([level["reach"] for level in audience["filtered_audiences"]], list(range(1, 31)))
            self.assertEqual(audience["filtered_audiences"][9]["size"], population // 10)
            self.assertIsNone(audience["quality"])
        only = self.available(scored, enable_lookalike=False, enable_exclusion_targeting=False)
        self.assertEqual((only["lookalike"], only["exclusion_targeting"]), ([], []))
        self.assertSafeError("This data room was not configured to support any activation scheme", self.available,
                             scored, enable_lookalike=False, enable_retargeting=False, enable_exclusion_targeting=False)

    def test_activated_audience_lists(self):
        scored = scored_users(self.lumq, self.EDITION, "XGB", embeddings=False)
        activated = fixture.write_json(self.tmp / "activated_audiences.json", ACTIVATED)
        lists = self.folder("persist")
        self.lumq.create_activated_audiences(ss=self.ss, output_dir=lists, scored_users_dir=str(scored),
                                             activated_audiences_path=activated, temp_dir=self.folder("scratch"))
        index = self.lumq.activation.CreateActivatedAudiencesOutput.load(lists).activated_audiences
        self.assertEqual([(a.audience_type, a.reach, a.num_users, a.users_file) for a in index],
                         [("alpha", 10, 140, "users_0.csv"), ("beta", 4, 56, "users_1.csv")])
        self.assertEqual(sorted(os.listdir(lists)), ["activated_audience_users.json", "timer_report.csv",
                                                     "users_0.csv", "users_1.csv"])
        scores = self.scored_list(scored, "alpha")
        alpha = fixture.read_csv_column(os.path.join(lists, "users_0.csv"))
        self.assertBestScored(alpha, scores[scores["in_overlap"] == 0], 140)
        beta = fixture.read_csv_column(os.path.join(lists, "users_1.csv"))
        self.assertBestScored(beta, self.scored_list(scored, "beta"), 56)
        self.assertTimerScopes(lists, ["create_activated_audiences", "select_users/read_users",
                                       "select_users/write_users"])

        def request(audience_type, activation_type, reach=None, require_is_published=True):
            output = self.folder(f"request-{audience_type}-{activation_type}-{require_is_published}")
            path = os.path.join(output, "audience_users.csv")
            self.lumq.get_activated_audience(
                requested_audience=self.lumq.RequestedAudience(audience_type, reach, activation_type),
                activated_audiences_path=activated, lookalike_audiences_dir=lists, overlap_path=self.paths["overlap"],
                matching_path=self.paths["matching"],
                lookalike_audiences_config_path=os.path.join(lists, "activated_audience_users.json"),
                output_csv_path=path, require_is_published=require_is_published, ss=self.ss, output_dir=output,
                temp_dir=self.folder(f"scratch-{audience_type}-{activation_type}-{require_is_published}"))
            return fixture.read_csv_column(path)

        self.assertEqual(request("alpha", "lookalike", 10.0), alpha)
        self.assertEqual(request("alpha", "retarget"), fixture.matched_users("alpha"))
        publisher_users = {u for u, _ in fixture.rows()["matching"]}
        self.assertEqual(request("tiny", "exclusion_targeting"),
                         sorted(publisher_users - set(fixture.matched_users("tiny"))))
        self.assertSafeError("The requested audience 'beta' is not available", request, "beta", "lookalike", 4.0)
        self.assertEqual(request("beta", "lookalike", 4.0, require_is_published=False), beta)

    def assertBestScored(self, users, scored, count):
        """`users` are `count` distinct users of `scored` whose scores are its `count` best (users of
        equal score may stand in either order)."""
        self.assertEqual(len(set(users)), count)
        best = scored.sort_values("score", ascending=False)["score"].iloc[:count].tolist()
        self.assertEqual(sorted(scored.set_index("user_id").loc[users, "score"], reverse=True), best)

    def scored_list(self, scored, audience_type):
        result = {r.audience_type: r for r in
                  self.lumq.ScoreUsersOutput.load(str(scored)).get_results_for_single_model()}[audience_type]
        return pd.read_parquet(os.path.join(scored, result.path)).sort_values("score", ascending=False)

    def test_the_v4_edition(self):
        """v4: the seed audience size counts the seed users of the top list, the summary has no
        seed size, and the nearest-neighbour model scores on Spark from the feature frame."""
        v4 = load_edition("media_insights_v4")
        scored = scored_users(v4, "media_insights_v4", "KNN")
        with open(os.path.join(scored, "scored_users.json")) as f:
            results = json.load(f)["scored_users"][0]["results"]
        self.assertEqual([(r["model_name"], r["audience_type"]) for r in results], [("KNN", "alpha"), ("KNN", "beta")])
        self.assertEqual(list(results[0]), ["path", "audience_type", "model_name", "num_users",
                                            "publisher_population_size", "model_quality",
                                            "num_audience_users_in_overlap"])
        self.lumq = v4
        available = self.available(scored, enable_retargeting=False, enable_exclusion_targeting=False)["lookalike"]
        self.assertEqual([a["seed_audience_size"] for a in available],
                         [r["num_audience_users_in_overlap"] for r in results])
        self.assertLess(available[0]["seed_audience_size"], len(fixture.matched_users("alpha")))


if __name__ == "__main__":
    unittest.main()
