"""The media insights v0 archive run the way a room's scripts run it: unpacked into
/tmp/lumq-media-dcr inside a private mount namespace, configured from /input, its error type
reported by the platform's error guard."""

import json
import tarfile
import unittest

import datasets
from editions import all_editions
from runner import Sandbox

EXTRACT = {"filter": "data"} if hasattr(tarfile, "data_filter") else {}

SCRIPT = f'''
import os
import sys
import tarfile

from quarlex_util.error import catch_safe_error

os.makedirs("/tmp/lumq-media-dcr", exist_ok=True)
with tarfile.open("/input/lumq_media_dcr.tar.gz") as tar:
    tar.extractall("/tmp/lumq-media-dcr", **{EXTRACT!r})
sys.path.append("/tmp/lumq-media-dcr")
import lumq_media_dcr as lumq

with catch_safe_error():
    config = lumq.load_config("/input/lm_dcr_config.json")
    for step in ("ingest_audiences", "ingest_matching", "ingest_segments", "compute_relevant_users", "overlap_basic",
                 "compute_insights"):
        os.makedirs(f"/output/{{step}}")
    lumq.ingest_audiences(output_dir="/output/ingest_audiences", csv_path="/input/audiences.csv")
    lumq.ingest_matching(output_dir="/output/ingest_matching",
                         audiences_db_path="/output/ingest_audiences/audiences.db",
                         matching_csv_path="/input/matching.csv")
    lumq.ingest_segments(output_dir="/output/ingest_segments", csv_path="/input/segments.csv")
    lumq.compute_relevant_users(db_path="/output/compute_relevant_users/relevant_users.db",
                                output_dir="/output/compute_relevant_users",
                                segments_path="/output/ingest_segments/segments.db", embeddings_path=None)
    lumq.overlap_basic(db_path="/output/overlap_basic/overlap.db", matching_path="/output/ingest_matching/matching.db",
                       audiences_path="/output/ingest_audiences/audiences.db", min_overlap_size_in_statistics=150,
                       output_dir="/output/overlap_basic", add_noise=True)
    if config.enable_insights:
        lumq.compute_data_insights(
            db_path="/output/db.db", segments_path="/output/ingest_segments/segments.db",
            relevant_users_path="/output/compute_relevant_users/relevant_users.db",
            overlap_path="/output/overlap_basic/overlap.db", matching_path="/output/ingest_matching/matching.db",
            audiences_path="/output/ingest_audiences/audiences.db", min_postmatch_postround_segment_size=100,
            min_overlap_size_in_statistics=150, round_floats_to=3, output_dir="/output/compute_insights",
            add_noise=True)
        os.remove("/output/db.db")
'''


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
