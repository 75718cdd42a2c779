"""The v1 build of the SQLite media insights package, imported from its built archive: the
configuration's option to hide absolute values, the scored users that record the seed audience,
and the activation sized on the addressable audience."""

import json

import pandas as pd

import lookalike_fixtures as fixtures
from sqlite_media_package import PackageTestCase, Pipeline, import_edition
from sqlite_activation_cases import ActivationTestCase, scored_rows
from sqlite_insights_example import EXAMPLE, without_ids
from sqlite_lookalike_cases import LookalikeTestCase

lumq_v1, _EXTRACTED = import_edition("media_insights_v1")


class BuildTest(PackageTestCase):
    def test_package_is_the_v1_build(self):
        self.assertIs(self.lumq, lumq_v1)
        self.assertTrue(self.lumq.__file__.startswith(_EXTRACTED))


class ConfigTest(PackageTestCase):
    BASE = {"enableDebugMode": False, "enableInsights": True, "enableLookalike": True, "enableRetargeting": False,
            "hideAbsoluteValuesFromInsights": True, "modelEvaluation": {"preScopeMerge": [],
                                                                        "postScopeMerge": ["ROC_CURVE"]}}

    def load(self, config):
        path = self.tmp / "lm_dcr_config.json"
        path.write_text(json.dumps(config))
        return self.lumq.load_config(str(path))

    def test_hide_absolute_values_is_the_last_field(self):
        config = self.load(self.BASE)
        self.assertEqual(list(config.__dataclass_fields__)[-1], "hide_absolute_values_from_insights")
        self.assertTrue(config.hide_absolute_values_from_insights)
        self.assertEqual([e.name for e in config.model_evaluation.post_scope_merge], ["roc_curve"])
        with self.assertRaisesRegex(KeyError, "hideAbsoluteValuesFromInsights"):
            self.load({k: v for k, v in self.BASE.items() if k != "hideAbsoluteValuesFromInsights"})


class HiddenAbsoluteValuesTest(PackageTestCase):
    def pipeline(self, hide):
        pipeline = Pipeline(self.lumq, self.tmp / str(hide))
        pipeline.root.mkdir()
        pipeline.ingest(**EXAMPLE).relevant_users()
        pipeline.paths["overlap"] = pipeline.root / "overlap_basic" / "overlap.db"
        self.lumq.overlap_basic(db_path=pipeline.path("overlap"), matching_path=pipeline.path("matching"),
                                audiences_path=pipeline.path("audiences"), output_dir=pipeline.folder("overlap_basic"),
                                min_overlap_size_in_statistics=None, add_noise=False,
                                hide_absolute_values_from_insights=hide)
        return pipeline

    def test_only_ratios_and_names_are_shown(self):
        shown, hidden = self.pipeline(False), self.pipeline(True)
        statistics = json.loads((hidden.root / "overlap_basic" / "overlap.json").read_text())
        self.assertEqual(statistics, {"overlap_statistics": [{"audience_type": n} for n in ("A1", "A2", "A3")]})
        full, _ = shown.insights(min_postmatch_postround_segment_size=1)
        ratios, _ = hidden.insights(min_postmatch_postround_segment_size=1, hide_absolute_values_from_insights=True)
        self.assertNotIn("total_publisher", ratios)
        self.assertIn("total_publisher", full)
        full, ratios = without_ids(full), without_ids(ratios)
        self.assertEqual(len(full["audiences"][1]["aggregations"][0]["rows"]), 2)
        for audience, hidden_audience in zip(full["audiences"], ratios["audiences"]):
            for aggregation, hidden_aggregation in zip(audience["aggregations"], hidden_audience["aggregations"]):
                self.assertEqual(hidden_aggregation["columns"], ["interest", "affinity_ratio", "share_in_overlap",
                                                                 "share_in_addressable_audience"])
                self.assertEqual(hidden_aggregation["rows"], [row[:4] for row in aggregation["rows"]],
                                 "the same rows pass the thresholds")


class SeedRecordingScoresTest(LookalikeTestCase):
    def test_selection_makes_up_for_the_seed_users(self):
        users, seeds, training, _ = self.prepare()
        scored, infos = self.score(training)
        shoes = next(i for i in infos if i["audience_type"] == "shoes")
        self.assertEqual(list(shoes)[-1], "num_audience_users_in_overlap")
        frame = pd.read_csv(scored / shoes["path"], header=None, names=["user_id", "score", "in_overlap"])
        seed_users = shoes["num_audience_users_in_overlap"]
        self.assertGreater(seed_users, 50)
        self.assertEqual(seed_users, frame["in_overlap"][:300].sum())
        self.assertEqual(len(frame), shoes["num_users"])
        self.assertEqual(len(frame), 300 + seed_users)
        self.assertEqual(frame["in_overlap"][300:].sum(), 0, "the compensating users are outside the seed audience")
        self.assertTrue(frame["score"].is_monotonic_decreasing)
        self.assertEqual(set(frame["user_id"][frame["in_overlap"] == 1]) - seeds, set())


class AddressableAudienceTest(ActivationTestCase):
    def scored_entry(self, audience, rows, population):
        return (audience, rows, population, {"num_audience_users_in_overlap": sum(row[2] for row in rows)})

    def lookalike(self, audience, reach, exclude=False):
        return super().lookalike(audience, reach, exclude_seed_audience=exclude)

    def test_sizes_on_the_addressable_audience(self):
        # 3,200 scored users of which 200 seed users, in a population of 10,000.
        scored = self.scored(("shoes", scored_rows(3200, seed_users=200), 10000))
        audiences = self.available(scored)
        self.assertEqual([(a["reach"], a["size"]) for a in audiences], [(r, r * 100) for r in range(1, 31)])
        output, created = self.activate(scored, [self.lookalike("shoes", 30, exclude=True),
                                                 self.lookalike("shoes", 30, exclude=False),
                                                 self.lookalike("shoes", 29, exclude=False)])
        self.assertEqual([c["num_users"] for c in created], [3000, 2900])
        self.assertEqual(self.users(output, "users_0.csv"), [row[0] for row in scored_rows(3200)[200:]])
        self.assertEqual(self.users(output, "users_2.csv"), [row[0] for row in scored_rows(2900)])

    def test_every_scored_user_in_the_seed_audience(self):
        scored = self.scored(("shoes", scored_rows(50, seed_users=50), 1000))
        self.assertEqual(self.available(scored), [])
        output, created = self.activate(scored, [self.lookalike("shoes", 3, exclude=False),
                                                 self.lookalike("shoes", 4, exclude=True)])
        self.assertEqual([(c["reach"], c["num_users"]) for c in created], [(3, 30), (4, 0)])
        self.assertEqual(self.users(output, "users_1.csv"), [])

    def test_refused_entries(self):
        folder = self.tmp / "scored"
        folder.mkdir()
        fixtures.scored_users_dir(folder, [("shoes", scored_rows(5), 100, {"num_audience_users_in_overlap": 6}),
                                           ("cars", scored_rows(5), 100, {"num_audience_users_in_overlap": 0})])
        self.assert_safe_error("Number of audience users in overlap (6) is greater than the number of users in the "
                               "file (5)", self.activate, folder, [self.lookalike("shoes", 1)])
        with self.assertRaisesRegex(KeyError, "exclude_seed_audience"):
            self.activate(folder, [{"audience_type": "cars", "activation_type": "lookalike", "reach": 1}])

    def test_absent_activated_audiences_file_reads_as_empty(self):
        scored = self.scored(("shoes", scored_rows(10), 100))
        self.lumq.create_activated_audiences(output_dir=str(self.tmp), scored_users_dir=str(scored),
                                             activated_audiences_path=str(self.tmp / "missing.json"))
        self.assertEqual(json.loads((self.tmp / "activated_audience_users.json").read_text()),
                         {"activated_audiences": []})
