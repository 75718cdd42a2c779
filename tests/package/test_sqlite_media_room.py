"""The media insights v0 archive run the way a room's scripts run it: unpacked into
/tmp/lumq-media-dcr inside a private mount namespace, configured from /input, its error type
reported by the platform's error guard."""

import json
import unittest

import datasets
from editions import all_editions
from runner import Sandbox
from sqlite_room_script import SCRIPT


class RoomRunTest(unittest.TestCase):
    def sandbox(self, config):
        sandbox = Sandbox()
        self.addCleanup(sandbox.__exit__)
        archive = next(e for e in all_editions() if e.name == "media_insights_v0").archive
        sandbox.add_input("lumq_media_dcr.tar.gz", archive.read_bytes())
        if config is not None:
            sandbox.add_input("lm_dcr_config.json", json.dumps(config))
        users = datasets.user_ids(600)
        matching = datasets.matching(users, seed=5)
        segments = datasets.segments(users, ["news", "cars", "pets"], seed=6)
        audiences = datasets.audiences(matching, ["big", "small"], seed=7, share=0.5)
        for name, rows in (("matching", matching), ("segments", segments), ("audiences", audiences)):
            datasets.write_csv(sandbox.add_input(f"{name}.csv", b""), rows)
        return sandbox

    def test_pipeline_runs_from_the_archive(self):
        config = {"enableDebugMode": True, "enableInsights": True, "enableLookalike": False,
                  "enableRetargeting": False, "modelEvaluation": None}
        sandbox = self.sandbox(config)
        run = sandbox.run(SCRIPT)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("RSS: ", run.stderr, "debug mode from the configuration")
        statistics = json.loads((sandbox.output / "overlap_basic" / "overlap.json").read_text())
        self.assertEqual([e["audience_type"] for e in statistics["overlap_statistics"]], ["big", "small"])
        segments = json.loads((sandbox.output / "compute_insights" / "segments.json").read_text())
        self.assertEqual([a["audience_type"] for a in segments["audiences"]], ["big", "small"])
        self.assertTrue(any(a["aggregations"][0]["rows"] for a in segments["audiences"]))
        for step in ("ingest_audiences", "overlap_basic", "compute_insights"):
            self.assertTrue((sandbox.output / step / "timer_report.csv").is_file(), step)
        self.assertFalse((sandbox.output / "db.db").exists())

    def test_missing_configuration_is_reported_by_its_safe_text(self):
        run = self.sandbox(None).run(SCRIPT)
        self.assertEqual(run.returncode, 1)
        self.assertIn("SafeError: Cannot load config from path '/input/lm_dcr_config.json' as it does not exist",
                      run.stderr)
