"""The v3 build of the SQLite media insights package, imported from its built archive: the
configuration's exclusion targeting switch, ROC curves with their reach, scoring with a hold-out set
and several model types, the available audiences by activation type and the exclusion-targeting
user lists."""

import json
import sys

import numpy as np
from sklearn.metrics import roc_curve

import lookalike_fixtures as fixtures
import sqlite_activation_cases as activation_tests
from sqlite_media_package import PackageTestCase, Pipeline, import_edition
from sqlite_lookalike_cases import LookalikeTestCase

lumq_v3, _EXTRACTED = import_edition("media_insights_v3")


class BuildTest(PackageTestCase):
    def test_package_is_the_v3_build(self):
        self.assertIs(self.lumq, lumq_v3)
        self.assertTrue(self.lumq.__file__.startswith(_EXTRACTED))
        self.assertIs(self.lumq.data_lab, sys.modules["lumq_media_dcr.data_lab"])
        self.assertEqual([m.name for m in self.lumq.ModelType], ["XGB", "LOGIT", "KNN"])


class ConfigTest(PackageTestCase):
    BASE = {"enableDebugMode": False, "enableInsights": True, "enableLookalike": True, "enableRetargeting": False,
            "enableExclusionTargeting": True, "hideAbsoluteValuesFromInsights": False, "modelEvaluation": None}

    def load(self, **changes):
        path = self.tmp / "lm_dcr_config.json"
        path.write_text(json.dumps({k: v for k, v in {**self.BASE, **changes}.items() if v != "absent"}))
        return self.lumq.load_config(str(path))

    def test_exclusion_targeting_switch_and_model_evaluation(self):
        self.assertTrue(self.load().enable_exclusion_targeting)
        with self.assertRaisesRegex(KeyError, "enableExclusionTargeting"):
            self.load(enableExclusionTargeting="absent")
        for absent in (None, {}, "absent"):
            with self.subTest(model_evaluation=absent):
                self.assertIsNone(self.load(modelEvaluation=absent).model_evaluation)
        empty = self.load(modelEvaluation={"preScopeMerge": [], "postScopeMerge": []}).model_evaluation
        self.assertEqual((empty.pre_scope_merge, empty.post_scope_merge), ([], []))
        roc = self.load(modelEvaluation={"preScopeMerge": [], "postScopeMerge": ["ROC_CURVE"]})
        self.assertIsInstance(roc.model_evaluation.post_scope_merge[0], self.lumq.ModelEvaluationRocCurve)

    def test_roc_curve_reports_its_reach(self):
        config = self.lumq.ModelEvaluationConfig(post_scope_merge=[self.lumq.ModelEvaluationRocCurve()])
        self.assertEqual(config.pre_scope_merge, [])
        roc = config.post_scope_merge[0]
        alike = roc.calculate(np.array([0, 1, 0, 1]), np.full(4, 0.5))
        self.assertEqual(alike, {"fpr": [0.0, 1.0], "tpr": [0.0, 1.0], "auc": 0.5, "reach": [0.0, 1.0],
                                 "test_set_size": 4})
        labels, scores = np.array([1, 1, 0, 0, 1, 0]), np.array([0.9, 0.8, 0.7, 0.7, 0.2, 0.1])
        ranked = roc.calculate(labels, scores)
        _, _, thresholds = roc_curve(labels, scores)
        self.assertEqual(ranked["reach"], [float(np.mean(scores >= t)) for t in thresholds])
        self.assertEqual((ranked["reach"][0], ranked["reach"][-1]), (0.0, 1.0))
        self.assertEqual(ranked["reach"], sorted(ranked["reach"]), "the reach grows along the curve")


class ScoringTest(LookalikeTestCase):
    run_tests_apart = True  # each test trains the models (cmake/list_test_classes.py)

    def score_types(self, training, model_types, store):
        scored = self.tmp / f"scored_{store}"
        scored.mkdir()
        config = self.lumq.ModelEvaluationConfig(pre_scope_merge=[self.lumq.ModelEvaluationRocCurve()],
                                                 post_scope_merge=[self.lumq.ModelEvaluationRocCurve()])
        self.lumq.score_users(output_dir=str(scored), training_data_dir_path=str(training),
                              model_evaluation_config=config, model_types=model_types, store_scored_users=store)
        return scored, json.loads((scored / "scored_users.json").read_text())["scored_users"]

    def test_model_types_evaluated_on_the_hold_out_users(self):
        _, seeds, training, _ = self.prepare()
        types = self.lumq.ModelType
        scored, by_model = self.score_types(training, [types.XGB, types.LOGIT, types.KNN], store=False)
        self.assertEqual([m["model_name"] for m in by_model], ["XGB", "LOGIT", "KNN"])
        self.assertEqual(sorted(p.name for p in scored.iterdir()), ["scored_users.json", "timer_report.csv"])
        shoes = next(r for r in by_model[1]["results"] if r["audience_type"] == "shoes")
        self.assertEqual(shoes["model_name"], "LOGIT")
        # A tenth of the 900 matchable users is held out, and only they are evaluated.
        self.assertEqual(shoes["model_quality"]["post_merge"]["roc_curve"]["data"]["test_set_size"], 90)
        self.assertEqual(shoes["model_quality"]["pre_merge"]["roc_curve"][0]["data"]["test_set_size"], 90)
        self.assertGreater(shoes["model_quality"]["post_merge"]["roc_curve"]["data"]["auc"], 0.7)
        with self.assertRaises(self.lumq.MediaDcrError) as raised:
            self.lumq.ScoreUsersOutput.load(str(scored)).get_results_for_single_model()
        self.assertEqual(raised.exception.safe_str(),
                         "Unable to proceed with scored users originating from multiple model types")
        quality = self.tmp / "quality"
        quality.mkdir()
        self.lumq.retrieve_model_quality_report(output_dir=str(quality), scored_users_dir=str(scored))
        report = self.lumq.RetrieveModelQualityReportOutput.load(str(quality)).reports_by_model
        self.assertEqual([(r["model_name"], [a["audience_type"] for a in r["reports_by_audience"]]) for r in report],
                         [(name, ["cars", "shoes"]) for name in ("XGB", "LOGIT", "KNN")])

    def test_stored_scored_users_of_one_model_type(self):
        _, seeds, training, _ = self.prepare()
        scored, by_model = self.score_types(training, [self.lumq.ModelType.XGB], store=True)
        results = self.lumq.ScoreUsersOutput.load(str(scored)).get_results_for_single_model()
        shoes = next(r for r in results if r["audience_type"] == "shoes")
        rows = [line.split(",") for line in (scored / shoes["path"]).read_text().split()]
        self.assertEqual(len(rows), shoes["num_users"])
        self.assertEqual(sum(int(r[2]) for r in rows[:300]), shoes["num_audience_users_in_overlap"])
        self.assertEqual({r[0] for r in rows if r[2] == "1"} - seeds, set())

    def test_too_few_matchable_users_for_a_hold_out_set(self):
        _, _, training, _ = self.prepare(count=10)
        with self.assertRaises(self.lumq.MediaDcrError) as raised:
            self.score_types(training, [self.lumq.ModelType.XGB], store=True)
        self.assertEqual(raised.exception.safe_str(), "Not enough users in seed audience to create holdout test set")


class AvailableAudiencesTest(activation_tests.ActivationTestCase):
    def scored(self, *entries):
        folder = self.tmp / "scored"
        folder.mkdir(exist_ok=True)
        return fixtures.scored_users_dir(folder, entries, model_name="XGB")

    def available(self, **arguments):
        defaults = {"scored_users_dir": None, "overlap_path": None, "matching_path": None, "enable_lookalike": False,
                    "enable_retargeting": False, "enable_exclusion_targeting": False}
        self.lumq.compute_available_audiences(output_dir=str(self.tmp), **{**defaults, **arguments})
        return self.lumq.ComputeAvailableAudiencesOutput.load(str(self.tmp)).available_audiences

    def test_lookalike_levels_rated_on_the_roc_curve(self):
        diagonal = {"fpr": [0.0, 1.0], "tpr": [0.0, 1.0], "auc": 0.5, "reach": [0.0, 1.0], "test_set_size": 9}
        curved = {"fpr": [0.0, 0.1, 1.0], "tpr": [0.0, 0.8, 1.0], "auc": 0.85, "reach": [0.0, 0.1, 1.0],
                  "test_set_size": 9}
        quality = {"pre_merge": {}, "post_merge": {"roc_curve": {"data": curved}}}
        scored = self.scored(("shoes", activation_tests.scored_rows(1000), 10000,
                              {"num_audience_users_in_overlap": 0, "model_quality": None}),
                             ("cars", activation_tests.scored_rows(160), 10000,
                              {"num_audience_users_in_overlap": 0,
                               "model_quality": {"pre_merge": {}, "post_merge": {"roc_curve": {"data": diagonal}}}}),
                             ("hats", activation_tests.scored_rows(1000), 10000,
                              {"num_audience_users_in_overlap": 0, "model_quality": quality}))
        audiences = self.available(scored_users_dir=str(scored), enable_lookalike=True)
        self.assertEqual(list(audiences), ["retarget", "lookalike", "exclusion_targeting"])
        shoes, cars, hats = audiences["lookalike"]
        self.assertEqual({k: v for k, v in shoes.items() if k != "filtered_audiences"},
                         {"audience_type": "shoes", "addressable_audience_size": 10000, "seed_audience_size": 0,
                          "quality": None})
        self.assertEqual([(a["reach"], a["size"]) for a in shoes["filtered_audiences"]],
                         [(r, r * 100) for r in range(1, 11)])
        self.assertEqual(shoes["filtered_audiences"][0], {"audience_type": "shoes", "reach": 1, "size": 100,
                                                          "quality": {"roc_curve": None}})
        self.assertEqual([a["quality"]["roc_curve"]["score"] for a in cars["filtered_audiences"]], [0.0, 0.0])
        self.assertEqual(cars["filtered_audiences"][1]["size"], 160, "capped at the scored users")
        self.assertEqual(hats["quality"], {"roc_curve": curved})
        # The best trade-off lies at a reach of 0.1; at 0.05 the curve is halfway there.
        self.assertEqual(hats["filtered_audiences"][9]["quality"]["roc_curve"], {"tpr": 0.8, "fpr": 0.1, "score": 1.0})
        self.assertEqual(hats["filtered_audiences"][4]["quality"]["roc_curve"], {"tpr": 0.4, "fpr": 0.05,
                                                                                  "score": 0.51})

    def test_retarget_and_exclusion_targeting_sizes(self):
        audiences = [(f"m{i}", "shoes") for i in range(200)] + [("m0", "hats")]
        matching = [(f"u{i}", f"m{i}") for i in range(1000)] + [("u0", "m0b")]
        pipeline = Pipeline(self.lumq, self.tmp).ingest(audiences, matching)
        pipeline.overlap(min_overlap_size_in_statistics=150, add_noise=True)
        paths = {"overlap_path": pipeline.path("overlap"), "matching_path": pipeline.path("matching")}
        available = self.available(enable_retargeting=True, enable_exclusion_targeting=True, **paths)
        self.assertEqual(available["lookalike"], [])
        self.assertEqual([a["audience_type"] for a in available["retarget"]], ["hats", "shoes"])
        self.assertEqual(available["retarget"][0]["size"], 0, "below the threshold")
        sizes = {a["audience_type"]: a["size"] for a in available["exclusion_targeting"]}
        self.assertEqual(list(sizes), ["hats", "shoes"])
        # Distinct publisher users outside each audience (999 and 800), noised.
        self.assertLess(abs(sizes["hats"] - 999), 100)
        self.assertLess(abs(sizes["shoes"] - 800), 100)
        self.assertEqual(self.available(enable_exclusion_targeting=True, **paths)["exclusion_targeting"],
                         available["exclusion_targeting"], "the same task draws the same noise")
        cases = [({}, "This data room was not configured to support any activation scheme"),
                 ({"enable_exclusion_targeting": True, "overlap_path": paths["overlap_path"]},
                  "Matching DB not available as input"),
                 ({"enable_exclusion_targeting": True}, "No overlap statistics available as input"),
                 ({"enable_lookalike": True}, "No input directory with scored users specified")]
        for arguments, text in cases:
            with self.subTest(text):
                self.assert_safe_error(text, self.available, **arguments)


class ExclusionTargetingRequestTest(PackageTestCase):
    def setUp(self):
        super().setUp()
        audiences = [("m1", "shoes"), ("m2", "shoes"), ("m3", "hats")]
        matching = [("u1", "m1"), ("u2", "m2"), ("u3", "m3"), ("u4", "m4")]
        self.pipeline = Pipeline(self.lumq, self.tmp).ingest(audiences, matching)
        self.pipeline.overlap()

    def request(self, activated, require_is_published=True, matching_db_path=None):
        (self.tmp / "activated_audiences.json").write_text(json.dumps({"activated_audiences": activated}))
        output = self.tmp / "audience_users.csv"
        self.lumq.get_activated_audience(
            requested_audience=self.lumq.RequestedAudience("shoes", None, "exclusion_targeting"),
            activated_audiences_path=str(self.tmp / "activated_audiences.json"), lookalike_audiences_dir=str(self.tmp),
            overlap_db_path=self.pipeline.path("overlap"),
            matching_db_path=matching_db_path or self.pipeline.path("matching"),
            lookalike_audiences_config_path=str(self.tmp / "none.json"), output_csv_path=str(output),
            output_dir=str(self.tmp), require_is_published=require_is_published)
        return sorted(output.read_text().split())

    def test_the_publisher_users_outside_the_audience(self):
        entry = {"audience_type": "shoes", "activation_type": "exclusion_targeting", "is_published": False}
        self.assertEqual(self.request([entry], require_is_published=False), ["u3", "u4"])
        self.assertEqual(self.request([{**entry, "is_published": True}]), ["u3", "u4"])
        with self.assertRaises(self.lumq.MediaDcrError) as raised:
            self.request([entry])
        self.assertEqual(raised.exception.safe_str(), "The requested audience 'shoes' is not available")
        missing = str(self.tmp / "missing.db")
        with self.assertRaises(self.lumq.MediaDcrError) as raised:
            self.request([entry], require_is_published=False, matching_db_path=missing)
        self.assertEqual(raised.exception.safe_str(), f"No file '{missing}' containing the publisher users")
