"""The lookalike and activation computations of both media insights archives run the way a room's
scripts run them: in a private mount namespace, after the ingestion and the overlap, each step
reading the earlier steps' folders."""

import json
import unittest

import datasets
from editions import all_editions
from runner import Sandbox
from sqlite_room_script import SCRIPT

LOOKALIKE_STEPS = '''
    for step in ("prepare_training_data", "score_users", "retrieve_model_quality_report",
                 "compute_available_audiences", "persist_lookalike_audience_users", "get_audience_user_list"):
        os.makedirs(f"/output/{step}")
    lumq.prepare_training_data(db_path="/output/db.db", segments_file="/output/ingest_segments/segments.db",
                               merged_db_path="/output/overlap_basic/overlap.db",
                               relevant_users_path="/output/compute_relevant_users/relevant_users.db",
                               matching_db_path="/output/ingest_matching/matching.db",
                               output_dir="/output/prepare_training_data")
    os.remove("/output/db.db")
    lumq.score_users(output_dir="/output/score_users", training_data_dir_path="/output/prepare_training_data",
                     top_x_ratio=0.3, model_evaluation_config=config.model_evaluation)
    lumq.retrieve_model_quality_report(output_dir="/output/retrieve_model_quality_report",
                                       scored_users_dir="/output/score_users")
    lumq.compute_available_audiences(output_dir="/output/compute_available_audiences",
                                     scored_users_dir="/output/score_users",
                                     overlap_path="/output/overlap_basic/overlap.db",
                                     enable_lookalike=config.enable_lookalike,
                                     enable_retargeting=config.enable_retargeting)
    lumq.create_activated_audiences(output_dir="/output/persist_lookalike_audience_users",
                                    scored_users_dir="/output/score_users",
                                    activated_audiences_path="/input/activated_audiences.json")
    with open("/input/requested_audience.json") as f:
        requested = lumq.RequestedAudience(**json.load(f))
    lumq.get_activated_audience(
        requested_audience=requested, activated_audiences_path="/input/activated_audiences.json",
        lookalike_audiences_dir="/output/persist_lookalike_audience_users",
        overlap_db_path="/output/overlap_basic/overlap.db",
        lookalike_audiences_config_path="/output/persist_lookalike_audience_users/activated_audience_users.json",
        output_csv_path="/output/get_audience_user_list/audience_users.csv",
        output_dir="/output/get_audience_user_list")
'''


class LookalikeRoomTest(unittest.TestCase):
    CONFIG = {"enableDebugMode": False, "enableInsights": False, "enableLookalike": True, "enableRetargeting": True,
              "hideAbsoluteValuesFromInsights": False,
              "modelEvaluation": {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["JACCARD"]}}

    def run_room(self, edition):
        sandbox = Sandbox()
        self.addCleanup(sandbox.__exit__)
        archive = next(e for e in all_editions() if e.name == edition).archive
        sandbox.add_input("lumq_media_dcr.tar.gz", archive.read_bytes())
        sandbox.add_input("lm_dcr_config.json", json.dumps(self.CONFIG))
        sandbox.add_input("activated_audiences.json", json.dumps({"activated_audiences": [
            {"audience_type": "big", "activation_type": "lookalike", "reach": 20, "is_published": True,
             "exclude_seed_audience": True}]}))
        sandbox.add_input("requested_audience.json",
                          json.dumps({"audience_type": "big", "reach": 20, "activation_type": "lookalike"}))
        users = datasets.user_ids(600)
        matching = datasets.matching(users, seed=5)
        for name, rows in (("matching", matching), ("segments", datasets.segments(users, ["news", "cars", "pets"],
                                                                                    seed=6)),
                           ("audiences", datasets.audiences(matching, ["big", "small"], seed=7, share=0.5))):
            datasets.write_csv(sandbox.add_input(f"{name}.csv", b""), rows)
        run = sandbox.run("import json\n" + SCRIPT + LOOKALIKE_STEPS)
        self.assertEqual(run.returncode, 0, run.stderr)
        return sandbox.output

    def test_both_builds_serve_an_activated_lookalike_audience(self):
        for edition, columns in (("media_insights_v0", 2), ("media_insights_v1", 3)):
            with self.subTest(edition):
                output = self.run_room(edition)
                scored = json.loads((output / "score_users" / "scored_users.json").read_text())["scored_users"]
                self.assertEqual([s["audience_type"] for s in scored], ["big", "small"])
                lines = (output / "score_users" / scored[0]["path"]).read_text().splitlines()
                self.assertEqual({len(line.split(",")) for line in lines}, {columns})
                reports = json.loads((output / "retrieve_model_quality_report" / "model_quality.json").read_text())
                self.assertEqual([list(r["model_quality"]["pre_merge"]) for r in reports["reports"]],
                                 [["roc_curve"], ["roc_curve"]])
                available = json.loads((output / "compute_available_audiences" / "available_audiences.json")
                                       .read_text())["available_audiences"]
                self.assertEqual({a["activation_type"] for a in available}, {"lookalike", "retarget"})
                served = (output / "get_audience_user_list" / "audience_users.csv").read_text().split()
                self.assertEqual(len(served), 120)
                if columns == 3:
                    seed_users = {line.split(",")[0] for line in lines if line.endswith(",1")}
                    self.assertFalse(seed_users.intersection(served), "the seed audience is left out")
                for step in ("prepare_training_data", "score_users", "persist_lookalike_audience_users"):
                    self.assertTrue((output / step / "timer_report.csv").is_file(), step)


if __name__ == "__main__":
    unittest.main()
