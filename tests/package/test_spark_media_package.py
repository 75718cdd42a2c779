"""The Spark package of media insights v4 and v5 from the built archives, without a Spark session:
what runs without pyspark (configuration, noise and seeds, the overlap and ingestion documents,
timers, insights on pandas, model quality, model settings, balancing and scoring with
scikit-learn and XGBoost, the scored-users summary, available audiences and the selection of
activated users) and where the two editions differ."""

import importlib
import json
import logging
import os
import pathlib
import tempfile
import unittest
from unittest import mock

import numpy as np
import pandas as pd

from result_hash import RESULT_HASH_HASH, SEED
from spark_media_package import load_edition


def scoring_module():
    """The module `score_users` (the package's top level holds its entry of that name)."""
    return importlib.import_module("lumq_media_dcr.score_users")


class EditionTestCase(unittest.TestCase):
    EDITION = "media_insights_v5"

    def setUp(self):
        self.lumq = load_edition(self.EDITION)
        tmp = tempfile.TemporaryDirectory(prefix="tessel-spark-media-")
        self.addCleanup(tmp.cleanup)
        self.tmp = pathlib.Path(tmp.name)

    def write(self, name, text):
        path = self.tmp / name
        path.write_text(text)
        return str(path)


class ConfigTest(EditionTestCase):
    FLAGS = {"enableDebugMode": True, "enableInsights": False, "enableLookalike": True, "enableRetargeting": False,
             "enableExclusionTargeting": True, "hideAbsoluteValuesFromInsights": False}

    def test_model_evaluation_and_debug_mode(self):
        for evaluation in ({}, None, "absent"):
            with self.subTest(evaluation=evaluation):
                document = dict(self.FLAGS, **({} if evaluation == "absent" else {"modelEvaluation": evaluation}))
                with mock.patch.dict(os.environ):
                    config = self.lumq.load_config(self.write("config.json", json.dumps(document)))
                    self.assertEqual(os.environ["LUMQ_ENABLE_DEBUG_MODE"], "true")
                self.assertIsNone(config.model_evaluation)
                self.assertEqual((config.enable_lookalike, config.enable_exclusion_targeting), (True, True))
        document = dict(self.FLAGS, modelEvaluation={"preScopeMerge": ["JACCARD"], "postScopeMerge": ["ROC_CURVE"]})
        with mock.patch.dict(os.environ):
            evaluation = self.lumq.load_config(self.write("config.json", json.dumps(document))).model_evaluation
        self.assertEqual([[e.name for e in evaluation.pre_scope_merge], [e.name for e in evaluation.post_scope_merge]],
                         [["jaccard"], ["roc_curve"]])

    def test_the_logging_level_follows_the_debug_mode(self):
        for debug, level in ((True, "DEBUG"), (False, "INFO")):
            with self.subTest(debug=debug), mock.patch.dict(os.environ):
                document = dict(self.FLAGS, enableDebugMode=debug)
                self.lumq.load_config(self.write("config.json", json.dumps(document)))
                logger = self.lumq.get_logger()
                self.assertEqual(logging.getLevelName(logger.level), level)
                self.assertEqual({logging.getLevelName(h.level) for h in logger.handlers}, {level})

    def test_the_logger_carries_one_memory_filter_in_either_mode(self):
        for debug in (True, False):
            with self.subTest(debug=debug), mock.patch.dict(os.environ):
                self.lumq.load_config(self.write("config.json", json.dumps(dict(self.FLAGS, enableDebugMode=debug))))
                logger = self.lumq.get_logger()
                self.assertEqual(len([f for f in logger.filters if isinstance(f, self.lumq.DebugInfoFilter)]), 1)
                with self.assertLogs(logger, "INFO") as logs:
                    logger.info("hello")
                self.assertRegex(logs.records[0].rss_size_mb, r"^\d+(\.\d+)?$")
                # The lines do not print it.
                self.assertEqual({h.formatter._fmt for h in logger.handlers},
                                 {"%(asctime)s - %(name)s - %(levelname)s: %(message)s"})

    def test_refusals(self):
        missing = str(self.tmp / "missing.json")
        unknown = self.write("config.json", json.dumps(dict(self.FLAGS, modelEvaluation={
            "preScopeMerge": [], "postScopeMerge": ["roc_curve"]})))
        for path, message in ((missing, f"Cannot load config from path '{missing}' as it does not exist"),
                              (unknown, "Unsupported evaluation type: roc_curve")):
            with self.subTest(message=message), mock.patch.dict(os.environ):
                with self.assertRaises(self.lumq.MediaDcrError) as caught:
                    self.lumq.load_config(path)
                self.assertEqual(caught.exception.safe_str(), message)

    def test_embeddings_count(self):
        helper = self.lumq.helper
        self.assertEqual(helper.determine_num_embeddings(self.write("e.csv", 'u1,"web,app",0.1,0.2,0.3\nu2,x\n')), 3)
        for text, message in (("", "Unable to determine number of embeddings"),
                              ("u1,web\n", "Number of embeddings cannot be zero")):
            with self.subTest(text=text), self.assertRaises(self.lumq.MediaDcrError) as caught:
                helper.determine_num_embeddings(self.write("e.csv", text))
            self.assertEqual(caught.exception.safe_str(), message)


class NoiseTest(EditionTestCase):
    def test_seed_from_the_task_hash(self):
        for value, seed in ((RESULT_HASH_HASH, SEED), ("0102", 0x0201)):
            with self.subTest(value=value), mock.patch.dict(os.environ, {"RESULT_HASH_HASH": value}):
                self.assertEqual(self.lumq.generate_seed(), seed)
        with mock.patch.dict(os.environ, {"RESULT_HASH_HASH": "not hex"}), self.assertRaises(ValueError):
            self.lumq.generate_seed()

    def test_noise_follows_the_seed_and_the_count_identity(self):
        noise, _ = self.lumq.make_add_noise_fn(True, SEED)
        again, _ = self.lumq.make_add_noise_fn(True, SEED)
        drawn = [noise(150, f"overlap_size/{i}") for i in range(200)]
        self.assertEqual(drawn, [again(150, f"overlap_size/{i}") for i in range(200)])
        self.assertGreater(len(set(drawn)), 20)
        self.assertTrue(all(isinstance(v, int) and v >= 0 for v in drawn))
        self.assertEqual(min(noise(0, f"empty/{i}") for i in range(100)), 0)
        other, _ = self.lumq.make_add_noise_fn(True, SEED + 1)
        self.assertNotEqual(drawn, [other(150, f"overlap_size/{i}") for i in range(200)])
        plain, _ = self.lumq.make_add_noise_fn(False, SEED)
        self.assertEqual(plain(149, "x"), 149)
        spread = np.array([noise(10_000, f"spread/{i}") for i in range(4000)]) - 10_000
        self.assertAlmostEqual(float(np.mean(np.abs(spread))), 10.0, delta=1.0)

    def test_overlap_document(self):
        rows = [("café", 200, 250), ("shoes", 1000, 0)]
        self.assertEqual(self.lumq.overlap.overlap_statistics_document(rows, False), json.dumps({"overlap_statistics": [
            {"audience_type": "café", "advertiser_size": 200, "overlap_size": 200},
            {"audience_type": "shoes", "advertiser_size": 1000, "overlap_size": 0}]}, indent=2))
        hidden = self.lumq.overlap.overlap_statistics_document(rows, True)
        self.assertEqual(json.loads(hidden), {"overlap_statistics": [{"audience_type": "café"},
                                                                     {"audience_type": "shoes"}]})
        self.assertIn("\\u00e9", hidden)
        self.assertEqual(self.lumq.overlap.overlap_statistics_document([], False), '{\n  "overlap_statistics": []\n}')

    def test_ingestion_report(self):
        self.assertEqual(self.lumq.ingest.ingestion_report(10, 3),
                         '{"audiences": {"num_ingested_rows": 10, "num_deduplicated_rows": 3}}')
        self.assertEqual([c[0] for c in self.lumq.ingest.embeddings_columns(3)],
                         ["user_id", "scope", "e0", "e1", "e2"])


class SparkSettingsTest(EditionTestCase):
    def test_partitions_for_an_8_gib_container_with_4_processors(self):
        utils, mib = self.lumq.utils, 1024 * 1024
        with mock.patch("builtins.print") as printed:
            self.assertEqual(utils.partition_count(1024 * mib, 7 * 1024 * mib, 4), 14)
        self.assertEqual(printed.call_args_list[-1].args, ("Target partition size: 78118912.0",))
        with mock.patch("builtins.print") as printed:
            self.assertEqual(utils.partition_count(10 * mib, 7 * 1024 * mib, 4), 1)
        self.assertEqual(printed.call_args_list[-1].args, ("Target partition size: 39059456.0",))
        with mock.patch("builtins.print"):
            self.assertEqual(utils._get_num_partitions([], 7 * 1024 * mib, 4), 200)


    def test_memory_limit_of_the_cgroup(self):
        utils, gib = self.lumq.utils, 1024 ** 3
        memory = mock.Mock(total=24 * gib, available=20 * gib)
        cases = [("max\n", 20 * gib), ("8589934592\n", 8 * gib), ("9223372036854771712\n", 20 * gib)]
        for text, expected in cases:
            with self.subTest(text=text):
                limit = self.tmp / "memory.max"
                limit.write_text(text)
                with mock.patch.object(utils, "CGROUP_MEMORY_FILES", (str(limit),)), \
                        mock.patch.object(utils.psutil, "virtual_memory", return_value=memory):
                    self.assertEqual(utils._get_cgroup_memory(), expected)
        with mock.patch.object(utils, "CGROUP_MEMORY_FILES", (str(self.tmp / "none"),)), \
                mock.patch("builtins.print") as printed:
            self.assertEqual(utils._get_cgroup_memory(), 4 * gib)
        printed.assert_called_once_with("Unable to determine available memory from cgroup, assuming 4G")


class TimerReportTest(EditionTestCase):
    def test_entries_whose_timer_ref_has_no_default(self):
        timing = self.lumq.timing

        @timing.with_timer_report
        @timing.timed("entry")
        def entry(ss, timer_ref, output_dir="/nowhere", fail=False):
            with timer_ref.nested("step", tags={"audience_type": "a,b"}):
                if fail:
                    raise RuntimeError("failed")
            return "done"

        self.assertEqual(entry(None, output_dir=str(self.tmp)), "done")
        report = timing.read_report(str(self.tmp))
        self.assertEqual(list(report.columns), timing.REPORT_COLUMNS)
        self.assertEqual(list(report["scope"]), ["entry", "entry/step"])
        self.assertEqual(list(report["tags"].fillna("")), ["", '{"audience_type": "a,b"}'])
        os.remove(self.tmp / timing.REPORT_FILE_NAME)
        with self.assertRaises(RuntimeError):
            entry(None, output_dir=str(self.tmp), fail=True)
        self.assertFalse((self.tmp / timing.REPORT_FILE_NAME).exists())
        self.assertEqual(list(timing.report()["scope"]), ["entry", "entry", "entry/step", "entry/step"])
        self.assertEqual(list(timing.report()["error"]), [False, True, False, True])
        self.assertEqual(list(timing.report()["nr"]), [0, 1, 0, 1])

    def test_a_timer_made_directly_is_not_reported(self):
        timing = self.lumq.timing
        with timing.Timer("direct") as direct:
            with direct.nested("child"):
                pass
        with timing.timer("made"):
            pass
        self.assertEqual(list(timing.report()["scope"]), ["direct/child", "made"])
        timing.write_report_to_dir(str(self.tmp))
        self.assertEqual(list(timing.read_report(str(self.tmp))["scope"]), ["direct/child", "made"])

    def test_aggregates(self):
        timing = self.lumq.timing
        new = pd.DataFrame({"scope": ["b", "a", "a"], "total_seconds": [1.0, 2.0, 4.0]})
        aggregated = timing.aggregate(new)
        self.assertEqual(aggregated.to_dict("list"), {"scope": ["a", "b"], "total_seconds": [6.0, 1.0]})
        ref = pd.DataFrame({"scope": ["a", "c"], "total_seconds": [4.0, 1.0]})
        errors = timing.calculate_rel_error(aggregated, ref)
        self.assertEqual(list(errors["scope"]), ["a", "b", "c"])
        self.assertEqual(errors["rel_diff_percentage"].iloc[0], 50.0)
        self.assertTrue(errors["rel_diff_percentage"].iloc[1:].isna().all())
        with self.assertRaisesRegex(AssertionError, "Report must be aggregated"):
            timing.calculate_rel_error(new.assign(nr=0), ref)


class InsightsOnPandasTest(EditionTestCase):
    def files(self, segments, matching, audiences):
        paths = []
        for name, rows in (("segments", segments), ("matching", matching), ("audiences", audiences)):
            paths.append(self.write(f"{name}.csv", "".join(",".join(row) + "\n" for row in rows)))
        return paths

    def test_worked_example(self):
        pandas_insights = self.lumq.insights_pandas
        segments, matching, audiences = self.files(
            [("U1", "S1"), ("U2", "S1"), ("U3", "S2")], [("U1", "m1"), ("U2", "m2"), ("U3", "m3")],
            [("m1", "A1"), ("m2", "A2 x/y"), ("m3", "A2 x/y")])
        output = str(self.tmp / "out")
        paths = pandas_insights.compute_data_insights(pandas_insights.read_advertiser_data(audiences), segments,
                                                      matching_path=matching, round_floats_to=3, output_dir=output)
        self.assertEqual(paths, {"A1": {("interest",): f"{output}/A1_interest.csv"},
                                 "A2 x/y": {("interest",): f"{output}/A2-x-y_interest.csv"}})
        first = pd.read_csv(paths["A1"][("interest",)])
        self.assertEqual(list(first.columns), ["interest", "affinity_ratio", "share_in_overlap",
                                               "share_in_addressable_audience", "addressable_audience_size",
                                               "count_users_overlap"])
        self.assertEqual(first.values.tolist(), [["S1", 1.5, 1.0, 0.667, 2, 1], ["S2", 0.0, 0.0, 0.333, 1, 0]])
        second = pd.read_csv(paths["A2 x/y"][("interest",)])
        self.assertEqual(second.values.tolist(), [["S1", 0.75, 0.5, 0.667, 2, 1], ["S2", 1.5, 0.5, 0.333, 1, 1]])

    def test_rounding_thresholds_and_created_audiences(self):
        pandas_insights = self.lumq.insights_pandas
        users = [f"u{i}" for i in range(250)]
        segments, _, _ = self.files([(u, "S1" if i < 149 else "S2") for i, u in enumerate(users)], [], [])
        created = self.tmp / "created"
        created.mkdir()
        (created / "users_0.csv").write_text("".join(u + "\n" for u in users[:149]))
        index = self.write("index.json", json.dumps({"activated_audiences": [
            {"audience_type": "credit card", "reach": 22, "num_users": 149, "users_file": "users_0.csv"}]}))
        advertiser = pandas_insights.read_advertiser_data_from_created_audiences(str(created), index)
        output = str(self.tmp / "out")
        paths = pandas_insights.compute_data_insights(advertiser, segments, round_counts_to=100,
                                                      include_count_users_overlap=False, output_dir=output,
                                                      aggregations_override=[["interest"]])
        written = pd.read_csv(paths["credit card@@22"][("interest",)])
        self.assertEqual(list(written.columns), ["interest", "affinity_ratio", "share_in_overlap",
                                                 "share_in_addressable_audience", "addressable_audience_size"])
        self.assertEqual(written["addressable_audience_size"].tolist(), [100, 100])
        paths = pandas_insights.compute_data_insights(advertiser, segments, output_dir=output,
                                                      min_overlap_size_in_statistics=150)
        self.assertEqual(pathlib.Path(paths["credit card@@22"][("interest",)]).read_text().splitlines(),
                         ["interest,affinity_ratio,share_in_overlap,share_in_addressable_audience,"
                          "addressable_audience_size,count_users_overlap"])


class InsightsDocumentTest(EditionTestCase):
    def test_segments_document(self):
        insights = self.lumq.insights
        columns = insights.entry_columns(["interest", "age"], False)
        self.assertEqual(columns, ["interest", "age", "affinity_ratio", "share_in_overlap",
                                   "share_in_addressable_audience", "addressable_audience_size", "count_users_overlap"])
        self.assertEqual(insights.entry_columns(["interest"], True)[-1], "share_in_addressable_audience")
        entry = insights.aggregation_entry(["interest"], {"interest": ["S1", "S2"]}, "A1",
                                           [["S1", 1.5, 1.0, 0.667, 2, 1]], columns)
        self.assertRegex(entry.pop("id"), "^[0-9a-f]{64}$")
        self.assertEqual(entry, {"aggregation": [{"column": "interest", "possible_values": ["S1", "S2"]}],
                                 "audience_type": "A1", "rows": [["S1", 1.5, 1.0, 0.667, 2, 1]], "columns": columns})
        audiences = {"é": [entry]}
        self.assertEqual(insights.segments_document(3, audiences, False),
                         '{"total_publisher": 3, "audiences": [{"audience_type": "\\u00e9", "aggregations": ['
                         + json.dumps(entry) + ']}]}')
        self.assertEqual(list(json.loads(insights.segments_document(3, audiences, True))), ["audiences"])
        first, second = (insights.aggregation_entry(["age"], {"age": []}, "A", [], []) for _ in range(2))
        self.assertNotEqual(first["id"], second["id"])


class ModelQualityTest(EditionTestCase):
    def test_evaluations(self):
        model_quality = self.lumq.model_quality
        labels, scores = [0, 0, 1, 1, 0, 1], [0.1, 0.4, 0.35, 0.8, 0.2, 0.9]
        jaccard = model_quality.ModelEvaluationJaccard().calculate(labels, scores)["scores"]
        self.assertEqual((len(jaccard), jaccard[-1]), (101, {"score": 0.0, "threshold": 1.0}))
        roc = model_quality.ModelEvaluationRocCurve().calculate(labels, scores)
        self.assertEqual(list(roc), ["fpr", "tpr", "auc", "reach", "test_set_size", "test_set_positive_examples_size"])
        self.assertEqual((len(roc["reach"]), roc["reach"][0], roc["test_set_size"],
                          roc["test_set_positive_examples_size"]), (len(roc["fpr"]), 0.0, 6, 3))
        distance = model_quality.ModelEvaluationDistanceToEmbedding()
        with self.assertRaisesRegex(ValueError, "DistanceToEmbedding requires original data for prediction"):
            distance.calculate(labels, scores)
        frame = pd.DataFrame({"e0": np.arange(6.0), "e1": np.ones(6)})
        self.assertEqual([len(v) for v in distance.calculate(labels, scores, frame).values()], [100, 100])
        evaluations = [distance, model_quality.ModelEvaluationRocCurve()]
        self.assertEqual([name for name, _ in model_quality.calculate_quality_for_model(labels, scores, evaluations)],
                         ["roc_curve"])
        with_embeddings = model_quality.calculate_quality_for_model(labels, scores, evaluations, X=frame)
        self.assertEqual([name for name, _ in with_embeddings], ["distance_to_embedding", "roc_curve"])

    def test_report_from_the_scored_users_summary(self):
        quality = {"pre_merge": {}, "post_merge": {"roc_curve": {"data": {"auc": 0.5}}}}
        summary = {"scored_users": [{"model_name": name, "results": [
            {"audience_type": "a", "model_quality": quality}, {"audience_type": "b"}]} for name in ("XGB", "KNN")]}
        (self.tmp / "scored_users.json").write_text(json.dumps(summary))
        (self.tmp / "out").mkdir()
        self.lumq.retrieve_model_quality_report(output_dir=str(self.tmp / "out"), scored_users_dir=str(self.tmp))
        report = self.lumq.RetrieveModelQualityReportOutput.load(str(self.tmp / "out"))
        self.assertEqual(report.reports_by_model, [{"model_name": name, "reports_by_audience": [
            {"audience_type": "a", "model_quality": quality}, {"audience_type": "b", "model_quality": None}]}
            for name in ("XGB", "KNN")])
        self.assertTrue((self.tmp / "out" / "timer_report.csv").exists())


class ModelsTest(EditionTestCase):
    def test_balancing_plans(self):
        plan = scoring_module().balancing_plan
        cases = [((1000, 50_000), ("seed", 10, 10_000)), ((1000, 4500), ("seed", 4.5, None)),
                 ((3000, 200), ("counterfactual", 10, None)), ((100, 1000), ("seed", 10, 1000)),
                 ((500, 500), ("counterfactual", 1.0, None)), ((99, 1000), None), ((1000, 99), None)]
        for sizes, expected in cases:
            with self.subTest(sizes=sizes):
                self.assertEqual(plan(*sizes), expected)

    def test_model_settings(self):
        make = scoring_module().make_model
        ModelType = self.lumq.ModelType
        self.assertIsNone(make(ModelType.XGB, True))
        self.assertEqual(type(make(ModelType.XGB, False)).__name__, "XGBClassifier")
        self.assertEqual(type(make(ModelType.LOGIT, True)).__name__, "LogisticRegression")
        self.assertEqual(make(ModelType.KNN, True).n_neighbors, 3)
        with self.assertRaises(self.lumq.MediaDcrError) as caught:
            make("SVM", True)
        self.assertEqual(caught.exception.safe_str(), "Unknown model type: SVM")

    def test_scoring_a_partition(self):
        ModelType = self.lumq.ModelType
        rng = np.random.default_rng(3)
        features = pd.DataFrame({"s_0": rng.integers(0, 2, 200), "s_1": rng.integers(0, 2, 200)}).astype("int16")
        label = (features["s_0"] & features["s_1"]).astype("int16")
        frame = pd.concat([pd.DataFrame({"user_id": [f"u{i}" for i in range(200)], "matchable": 1,
                                         "is_holdout": False, "label": label}), features], axis=1)
        for model_type in (ModelType.XGB, ModelType.LOGIT, ModelType.KNN):
            with self.subTest(model_type=model_type):
                model = scoring_module().make_model(model_type, False).fit(features, label)
                for knn_as_array in (True, False):
                    scored = next(scoring_module().make_scorer(model, knn_as_array)(iter([frame])))
                    self.assertEqual(list(scored.columns), ["user_id", "matchable", "is_holdout", "label", "score"])
                    self.assertEqual(scored["score"].dtype, np.float32)
                    self.assertGreater(scored.loc[label == 1, "score"].mean(), scored.loc[label == 0, "score"].mean())

    def test_scored_users_summary(self):
        score_users = scoring_module()
        info = score_users.ScoredUsersInfo("scored-users_model-xgb_audience-at_0.parquet", "a", "XGB", 10, 100, None,
                                           4, seed_audience_size=7)
        output = score_users.ScoreUsersOutput([score_users.ScoredUsersByModel("XGB", [info])])
        output.store(str(self.tmp))
        stored = json.loads((self.tmp / "scored_users.json").read_text())["scored_users"][0]["results"][0]
        self.assertEqual(list(stored), ["path", "audience_type", "model_name", "num_users",
                                        "publisher_population_size", "seed_audience_size", "model_quality",
                                        "num_audience_users_in_overlap"])
        self.assertEqual(score_users.ScoreUsersOutput.load(str(self.tmp)).get_results_for_single_model(), [info])
        self.assertEqual(score_users.ScoreUsersOutput([]).get_results_for_single_model(), [])
        with self.assertRaises(self.lumq.MediaDcrError) as caught:
            score_users.ScoreUsersOutput([output.scored_users[0]] * 2).get_results_for_single_model()
        self.assertEqual(caught.exception.safe_str(),
                         "Unable to proceed with scored users originating from multiple model types")
        self.assertEqual(score_users.scored_users_list_name("XGB", "at_0"),
                         "scored-users_model-xgb_audience-at_0.parquet")

    def test_training_data_description(self):
        score_users = scoring_module()
        self.assertEqual(score_users.encoding(["b", "a"], "s"), {"a": "s_0", "b": "s_1"})
        self.assertEqual(score_users.ordered_columns(["e0", "s_0", "at_1", "user_id", "gender_0", "scope", "at_0",
                                                      "matchable", "age_0"]),
                         ["user_id", "scope", "matchable", "at_1", "at_0", "s_0", "age_0", "gender_0", "e0"])
        result = score_users.PrepareTrainingDataResult(["NO_SCOPE"], 3, "training_data.parquet", ["user_id"],
                                                       {"NO_SCOPE": "scope_0"}, {"b": "at_0", "a": "at_1"})
        result.store(str(self.tmp))
        loaded = score_users.PrepareTrainingDataResult.load(str(self.tmp))
        self.assertEqual((loaded, list(loaded.encoded_audience_types)), (result, ["b", "a"]))
        self.assertIsNone(loaded.encoded_segments)


class AvailableAudiencesTest(EditionTestCase):
    def result(self, num_users, in_overlap, population, model_quality=None):
        return scoring_module().ScoredUsersInfo("p", "a", "XGB", num_users, population, model_quality,
                                                     in_overlap, seed_audience_size=100)

    def test_reach_levels_and_sizes(self):
        audience = self.lumq.activation.lookalike_audience(self.result(3000, 0, 10_000))
        self.assertEqual([level["size"] for level in audience["filtered_audiences"]], list(range(100, 3001, 100)))
        self.assertEqual(audience["filtered_audiences"][0],
                         {"audience_type": "a", "reach": 1, "size": 100, "quality": {"roc_curve": None}})
        self.assertEqual((audience["addressable_audience_size"], audience["quality"]), (10_000, None))
        for addressable, levels in ((2900, 29), (700, 7), (5800, 58), (40, 0)):
            with self.subTest(addressable=addressable):
                audience = self.lumq.activation.lookalike_audience(self.result(addressable, 0, 10_000))
                self.assertEqual(len(audience["filtered_audiences"]), levels)
                self.assertTrue(all(level["size"] <= addressable for level in audience["filtered_audiences"]))

    def test_quality_on_the_roc_curve(self):
        roc = {"fpr": [0, 0.1, 1], "tpr": [0, 0.8, 1], "auc": 0.85, "reach": [0, 0.2, 1], "test_set_size": 30}
        quality = {"pre_merge": {}, "post_merge": {"roc_curve": {"data": roc}}}
        audience = self.lumq.activation.lookalike_audience(self.result(3000, 0, 10_000, quality))
        points = [audience["filtered_audiences"][reach - 1]["quality"]["roc_curve"] for reach in (10, 20, 30)]
        self.assertEqual(points, [{"tpr": 0.4, "fpr": 0.05, "score": 0.51}, {"tpr": 0.8, "fpr": 0.1, "score": 1.0},
                                  {"tpr": 0.83, "fpr": 0.21, "score": 0.93}])
        self.assertEqual(audience["quality"], {"roc_curve": roc})
        random = {"pre_merge": {}, "post_merge": {"roc_curve": {"data": dict(roc, fpr=[0, 1], tpr=[0, 1],
                                                                              reach=[0, 1])}}}
        audience = self.lumq.activation.lookalike_audience(self.result(3000, 0, 10_000, random))
        self.assertEqual({level["quality"]["roc_curve"]["score"] for level in audience["filtered_audiences"]}, {0.0})

    def test_selected_users(self):
        select = self.lumq.activation.users_to_select
        self.assertEqual(select(20, 3000, 500, 10_000, "a"), 2000)
        self.assertEqual(select(2, 300, 300, 10_000, "a"), 200)
        self.assertEqual(select(100, 300, 0, 1000, "a"), 300)
        self.assertEqual(select(20, 0, 0, 1000, "a"), 0)
        with self.assertRaises(self.lumq.MediaDcrError) as caught:
            select(20, 10, 11, 1000, "a")
        self.assertEqual(caught.exception.safe_str(), "Number of audience users in overlap (11) is greater than the "
                                                      "number of users in the file (10)")

    def test_activated_audiences_that_may_be_served(self):
        activation = self.lumq.activation
        entries = [{"audience_type": "a", "activation_type": "lookalike", "reach": 22, "is_published": True},
                   {"audience_type": "b", "activation_type": "retarget"},
                   {"audience_type": "c", "activation_type": "exclusion_targeting", "is_published": True}]
        self.assertEqual(activation.allowed_audiences(entries, True),
                         {"lookalike": {("a", 22)}, "retarget": set(), "exclusion_targeting": {"c"}})
        self.assertEqual(activation.allowed_audiences(entries, False)["retarget"], {"b"})
        self.assertIn((activation.RequestedAudience("a", 22.0, "lookalike").audience_type, 22.0),
                      activation.allowed_audiences(entries, True)["lookalike"])
        with self.assertRaises(self.lumq.MediaDcrError) as caught:
            activation.allowed_audiences([{"audience_type": "x", "activation_type": "other"}], False)
        self.assertEqual(caught.exception.safe_str(), "Unknown activation type: 'other'")
        with self.assertRaises(TypeError):
            self.lumq.RequestedAudience(**{"audience_type": "a", "reach": None, "activation_type": "retarget", "x": 1})
        self.assertEqual(activation.read_activated_audiences(str(self.tmp / "missing.json")), [])
        self.assertEqual(activation.read_activated_audiences(self.write("empty.json", "")), [])


class EditionDifferencesTest(unittest.TestCase):
    """Where media insights v4 (and data lab v5) differ from v5 (and data lab v6 to v10)."""

    def test_seed_audience_size_and_the_summary(self):
        for edition, seed_size, has_key in (("media_insights_v4", 40, False), ("media_insights_v5", 100, True)):
            with self.subTest(edition=edition):
                lumq = load_edition(edition)
                info = scoring_module().ScoredUsersInfo("p", "a", "XGB", 3000, 10_000, None, 40,
                                                        seed_audience_size=100)
                self.assertEqual(lumq.activation.lookalike_audience(info)["seed_audience_size"], seed_size)
                self.assertEqual("seed_audience_size" in info.as_json(), has_key)

    def test_the_nearest_neighbour_model_gets_an_array_only_in_v5(self):
        class Recording:
            seen = []

            def predict_proba(self, features):
                Recording.seen.append(type(features).__name__)
                return np.tile([0.5, 0.5], (len(features), 1))

        class KNeighborsClassifier(Recording):
            pass

        frame = pd.DataFrame({"user_id": ["u"], "matchable": [1], "is_holdout": [False], "label": [0], "e0": [0.1]})
        for edition, seen in (("media_insights_v4", ["DataFrame", "DataFrame"]),
                              ("media_insights_v5", ["DataFrame", "ndarray"])):
            with self.subTest(edition=edition):
                lumq = load_edition(edition)
                Recording.seen = []
                for model in (Recording(), KNeighborsClassifier()):
                    list(scoring_module().make_scorer(model, lumq.config.KNN_SCORES_NUMERIC_ARRAY)(iter([frame])))
                self.assertEqual(Recording.seen, seen)


if __name__ == "__main__":
    unittest.main()
