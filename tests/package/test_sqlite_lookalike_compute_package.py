"""The lookalike package of compute v1 and v2, imported from its archive: the logger's mode from the
room's configuration, ingestion into coded databases, the insights with every count rounded by one
rule and the thresholds applied, the activated audiences' insights, the user lists cut from the
scores with exact reach arithmetic, the audience sizes and the model quality report; and the
archive's layout."""

import csv
import gzip
import io
import json
import logging
import os
import subprocess
import sys
import tarfile
import textwrap
import unittest

import datasets
from editions import BUILD
from runner import HARNESS
from sqlite_lookalike_compute import Room, users
from sqlite_lookalike_package import PackageTestCase, package_folder, read_json, rows, use_built_edition

use_built_edition("lookalike_media_v3_compute_v1")

MEMBERS = ["ingest.py", "__init__.py", "model_quality.py", "sql.py", "overlap.py", "timing.py", "insights_pandas.py",
           "db.py", "score_users.py", "logger.py", "helper.py", "relevant_users.py", "insights.py", "error.py"]


class Archive(unittest.TestCase):
    def test_gnu_members_in_order_and_compute_v3_differing_in_the_insights_alone(self):
        contents = {}
        for edition in ("lookalike_media_v3_compute_v1", "lookalike_media_v3_compute_v3"):
            data = (BUILD / "resources" / "packages" / f"{edition}.tar.gz").read_bytes()
            self.assertEqual((data[3], data[4:8], data[9]), (0, b"\0\0\0\0", 3))  # no name, time 0, Unix
            raw = gzip.decompress(data)
            with tarfile.open(fileobj=io.BytesIO(raw)) as tar:
                members = tar.getmembers()
                self.assertEqual([m.name for m in members], [f"lumq_media_dcr/{name}" for name in MEMBERS])
                self.assertEqual({(m.mode, m.uid, m.gid, m.uname, m.gname, m.mtime) for m in members},
                                 {(0o644, 0, 0, "root", "root", 0)})
                self.assertEqual(raw[257:265], b"ustar  \0")
                contents[edition] = {m.name: tar.extractfile(m).read() for m in members}
        v1, v3 = contents.values()
        self.assertEqual([name for name in v1 if v1[name] != v3[name]], ["lumq_media_dcr/insights.py"])


class Runtime(PackageTestCase):
    def test_the_first_configuration_decides_the_logger_mode(self):
        # In a process of its own: the logger is made once per process.
        script = textwrap.dedent("""
            import json, logging, os, sys
            import lumq_media_dcr as lumq
            lumq.init_from_config({"enableDebugMode": True})
            logger = lumq.get_logger()
            first = (logger.level, os.environ["LUMQ_ENABLE_DEBUG_MODE"])
            with open(sys.argv[1], "w") as f:
                f.write('{"enableDebugMode": null}')
            lumq.init_from_path(sys.argv[1])
            print(json.dumps([first, [logger.level, os.environ["LUMQ_ENABLE_DEBUG_MODE"]],
                              lumq.get_logger() is logger]))
        """)
        environment = dict(os.environ, PYTHONPATH=os.pathsep.join([str(HARNESS), str(package_folder())]))
        environment.pop("LUMQ_ENABLE_DEBUG_MODE", None)
        run = subprocess.run([sys.executable, "-P", "-c", script, str(self.tmp / "lm_dcr_config.json")], env=environment,
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(json.loads(run.stdout), [[logging.DEBUG, "true"], [logging.DEBUG, "false"], True])
        self.assertIn("RSS: ", run.stderr)


class Ingestion(Room):
    def test_codes_shared_by_the_two_parties_and_the_missing_values(self):
        self.ingest(matching=[("u1", "m1"), ("u1", "m1"), ("u2", "m9")],
                    audiences=[("m1", "shoes"), ("m2", "bags"), ("m1", "shoes")],
                    segments=[("u1", "news")], demographics=[("u1", "", "f"), ("u2", "30", "")])
        self.assertEqual(read_json(self.out["ingest_audiences"] / "report.json"),
                         {"audiences": {"num_ingested_rows": 2, "num_deduplicated_rows": 1}})
        audience_codes = dict(rows(self.db("audiences"), "SELECT matching_id, rowid FROM matching_ids"))
        matching_codes = dict(rows(self.db("matching"), "SELECT matching_id, rowid FROM matching_ids"))
        self.assertEqual({k: matching_codes[k] for k in audience_codes}, audience_codes)
        self.assertGreater(matching_codes["m9"], max(audience_codes.values()))
        self.assertEqual(len(rows(self.db("matching"), "SELECT * FROM publisher")), 3)
        self.assertIn((-1, "N/A"), rows(self.db("segments"), "SELECT rowid, segment FROM segment_map"))
        self.assertEqual(rows(self.db("demographics"), "SELECT rowid, age FROM age_map ORDER BY rowid"),
                         [(-1, "N/A"), (0, "30")])
        self.assertEqual(rows(self.db("demographics"), "SELECT user_id, age, gender FROM demographics ORDER BY user_id"),
                         [("u1", -1, 0), ("u2", 0, -1)])


class Insights(Room):
    def test_one_rounding_rule_and_the_overlap_threshold(self):
        # 250 publisher users with one segment; "small" overlaps with 149 of them, "large" with 150.
        publisher = users(250)
        self.ingest(matching=[(u, f"m{u}") for u in publisher],
                    audiences=[(f"m{u}", "small") for u in publisher[:149]] + [(f"m{u}", "large") for u in publisher[:150]],
                    segments=[(u, "news") for u in publisher])
        overlap, segments = self.insights()
        self.assertEqual(overlap, {"overlap_statistics": [
            {"audience_type": "large", "advertiser_size": 200, "overlap_size": 200},
            {"audience_type": "small", "advertiser_size": 100, "overlap_size": 0}]})
        by_audience = {a["audience_type"]: a["aggregations"] for a in segments["audiences"]}
        self.assertEqual([g["rows"] for g in by_audience["small"]], [[]])
        # The group of 250 and the total of 250 round alike, so the group is the whole population.
        self.assertEqual(by_audience["large"][0]["rows"], [["news", 1.0, 1.0, 1.0, 300, 200]])
        self.assertEqual(by_audience["large"][0]["columns"],
                         ["interest", "affinity_ratio", "share_in_overlap", "share_in_addressable_audience",
                          "addressable_audience_size", "count_users_overlap"])
        self.assertEqual(len(by_audience["large"][0]["id"]), 64)
        self.assertEqual(by_audience["large"][0]["aggregation"], [{"column": "interest", "possible_values": ["N/A", "news"]}])

    def test_results_files_stay_in_their_folder(self):
        publisher = users(200)
        self.ingest(matching=[(u, f"m{u}") for u in publisher], audiences=[(f"m{u}", "../up here") for u in publisher],
                    segments=[(u, "news") for u in publisher])
        self.insights(store_results_as_csv=True)
        self.assertEqual(sorted(p.name for p in self.out["insights"].glob("*.csv")),
                         ["..-up-here_interest.csv", "timer_report.csv"])
        self.assertFalse((self.tmp / "up here_interest.csv").exists())

    def test_the_bucket_limits_the_overlap_threshold(self):
        self.ingest(matching=[("u1", "m1")], audiences=[("m1", "a")], segments=[("u1", "news")])
        with self.assertRaises(self.lumq.MediaDcrError) as raised:
            self.insights(min_overlap_size_in_statistics=50)
        self.assertEqual(raised.exception.safe_str(), "Min overlap by audience size must be at least the bucket size")

    def test_activated_audiences_named_with_their_reach(self):
        publisher = users(300)
        self.ingest(matching=[(u, f"m{u}") for u in publisher], audiences=[("m0", "a")],
                    segments=[(u, "news") for u in publisher])
        created = self.folder("create_activated_audiences")
        (created / "users_0.csv").write_text("".join(f"{u}\n" for u in publisher[:200]))
        (created / "users_1.csv").write_text("".join(f"{u}\n" for u in publisher[:160]))
        # A users file is looked up in the folder of the lists, whatever path the index gives.
        index = [{"audience_type": "credit_card", "reach": 22, "num_users": 200, "users_file": "../../users_0.csv"},
                 {"audience_type": "x@@y", "reach": 5, "num_users": 160, "users_file": "users_1.csv"}]
        (created / "activated_audience_users.json").write_text(json.dumps({"activated_audiences": index}))
        overlap, segments = self.insights(created)
        self.assertEqual([e["audience_type"] for e in overlap["overlap_statistics"]], ["credit_card@@22", "x@@y@@5"])
        self.assertEqual([(a["audience_type"], a["reach"]) for a in segments["audiences"]],
                         [("credit_card", 22.0), ("x@@y", 5.0)])
        self.assertEqual(segments["audiences"][0]["aggregations"][0]["rows"], [["news", 1.0, 1.0, 1.0, 300, 200]])

    def test_no_activated_audience_gives_empty_insights(self):
        self.ingest(matching=[("u1", "m1")], audiences=[("m1", "a")], segments=[("u1", "news")])
        created = self.folder("create_activated_audiences")
        (created / "activated_audience_users.json").write_text('{"activated_audiences": []}')
        self.assertEqual(self.insights(created), ({"overlap_statistics": []}, {"audiences": []}))


class ReferenceInsights(Room):
    def test_the_sql_insights_agree_with_the_dataframe_form(self):
        publisher = datasets.user_ids(300)
        matching = datasets.matching(publisher, seed=1)
        audiences = datasets.audiences(matching, ["shoes", "bags"], seed=1, share=0.4)
        segments = datasets.segments(publisher, ["news", "sports", "travel"], seed=2)
        demographics = datasets.demographics(publisher, seed=3, missing=0)
        self.ingest(matching=matching, audiences=audiences, segments=segments, demographics=demographics)
        settings = dict(round_counts_to=None, min_postmatch_postround_segment_size=None,
                        min_overlap_size_in_statistics=None, drop_na_segments=True)
        _, computed = self.insights(**settings)
        out = self.folder("reference")
        reference = self.lumq.insights_pandas
        paths = reference.compute_data_insights(
            reference.read_advertiser_data(self.csv("a.csv", audiences)), self.csv("s.csv", segments),
            demographics_path=self.csv("d.csv", demographics), matching_path=self.csv("m.csv", matching),
            round_floats_to=3, output_dir=str(out), **settings)
        for audience in computed["audiences"]:
            for aggregation in audience["aggregations"]:
                columns = [a["column"] for a in aggregation["aggregation"]]
                with self.subTest(audience=audience["audience_type"], aggregation=columns):
                    with open(paths[audience["audience_type"]][tuple(columns)], newline="") as f:
                        expected = [[v if c in columns else float(v) for c, v in row.items()]
                                    for row in csv.DictReader(f)]
                    self.assertEqual(sorted(aggregation["rows"]), sorted(expected))
                    self.assertTrue(aggregation["rows"])


class Scoring(Room):
    def test_scopes_of_embeddings_and_the_evaluations_before_and_after_their_merge(self):
        publisher = datasets.user_ids(600)
        matching = datasets.matching(publisher, seed=1, ids_per_user=(1, 1))
        # Every user in scope "a", the first 400 in scope "b" too.
        self.ingest(matching=matching, audiences=datasets.audiences(matching, ["shoes", "N/A"], seed=1, share=0.4),
                    segments=datasets.segments(publisher, ["news", "sports", "travel"], seed=2),
                    embeddings=datasets.embeddings(publisher, 3, scopes=("a",), seed=3)
                    + datasets.embeddings(publisher[:400], 3, scopes=("b",), seed=4))
        self.lumq.overlap.compute_overlap(self.db("overlap"), relevant_users_path=self.db("relevant_users"),
                                          matching_path=self.db("matching"), audiences_path=self.db("audiences"),
                                          output_dir=str(self.out["overlap_basic"]))
        training, scored = self.folder("prepare_training_data"), self.folder("score_users")
        columns = self.lumq.prepare_training_data(
            db_path=str(training / "db.db"), output_dir=str(training), relevant_users_path=self.db("relevant_users"),
            segments_file=self.db("segments"), matching_db_path=self.db("matching"), embeddings_file=self.embeddings,
            demographics_file=None, merged_db_path=self.db("overlap"))
        # The audience named "N/A" is not trained.
        self.assertEqual([c["full_name"] for c in columns], ["shoes"])
        scopes = read_json(training / "scopes.json")
        self.assertEqual(scopes["total_num_users_across_scopes"], 600)
        self.assertEqual({name: s["file"] for name, s in scopes["scopes"].items()},
                         {"a": "training_data_scope_0.csv", "b": "training_data_scope_1.csv"})
        self.assertEqual(scopes["scopes"]["a"]["columns"], ["user_id", "matchable", columns[0]["one_hot_column"],
                                                            "e0", "e1", "e2"])
        evaluation = self.lumq.ModelEvaluationConfig.with_stringified_types(
            pre_scope_merge=["DISTANCE_TO_EMBEDDING", "ROC_CURVE"], post_scope_merge=["DISTANCE_TO_EMBEDDING", "JACCARD"])
        self.lumq.score_users(output_dir=str(scored), training_data_dir_path=str(training),
                              model_evaluation_config=evaluation)
        [entry] = read_json(scored / "scored_users.json")["scored_users"]
        self.assertEqual((entry["audience_type"], entry["num_users"], entry["publisher_population_size"]),
                         ("shoes", 180, 600))
        quality = entry["model_quality"]
        self.assertEqual({name: [r["scope"] for r in results] for name, results in quality["pre_merge"].items()},
                         {"distance_to_embedding": ["a", "b"], "roc_curve": ["a", "b"]})
        self.assertEqual(len(quality["pre_merge"]["distance_to_embedding"][0]["data"]["rolling_full"]), 100)
        # After the merge there are no features, so no distance to the embedding baseline.
        self.assertEqual(list(quality["post_merge"]), ["jaccard"])
        lines = (scored / entry["path"]).read_text().splitlines()
        scores = [float(line.split(",")[1]) for line in lines]
        self.assertEqual(scores, sorted(scores, reverse=True))
        self.assertEqual(len({line.split(",")[0] for line in lines}), 180)


class Activation(PackageTestCase):
    """The user lists, sizes and quality report cut from a scored users folder."""

    def scored(self, *audiences):
        """A score_users folder: (name, scored users, population, model quality) per audience."""
        folder = self.folder("score_users")
        entries = []
        for number, (name, num_users, population, quality) in enumerate(audiences):
            path = f"scored-users_audience-{number}.csv"
            (folder / path).write_text("".join(f"{name}{i},{1 - i / 10000}\n" for i in range(num_users)))
            entries.append({"path": path, "audience_type": name, "model_name": "XGB", "num_users": num_users,
                            "publisher_population_size": population, "model_quality": quality})
        (folder / "scored_users.json").write_text(json.dumps({"scored_users": entries}))
        return folder

    def activate(self, scored, activated):
        out = self.folder("create_activated_audiences")
        config = self.tmp / "activated_audiences.json"
        config.write_text(json.dumps({"advertiser_manifest_hash": "h", "activated_audiences": activated}))
        self.lumq.create_activated_audiences(output_dir=str(out), scored_users_dir=str(scored),
                                             activated_audiences_path=str(config))
        return out

    def test_user_lists_by_reach(self):
        scored = self.scored(("shoes", 3000, 10000, None), ("bags", 1000, 10000, None))
        with self.assertLogs("lumq-media-dcr", "WARNING") as logs:
            out = self.activate(scored, [{"audience_type": "shoes", "reach": 22}, {"audience_type": "shoes", "reach": 40},
                                         {"audience_type": "shoes", "reach": 22.0}, {"audience_type": "bags", "reach": 1},
                                         {"audience_type": "bags", "reach": 0}])
        self.assertEqual(logs.output, ["WARNING:lumq-media-dcr:Trying to select 4000 users while only 3000 exist, "
                                       "will select all 3000 users."])
        index = read_json(out / "activated_audience_users.json")["activated_audiences"]
        # One per cent of 10000 is 100 users, exactly (not 99 by floating-point truncation).
        self.assertEqual([(e["audience_type"], e["reach"], e["num_users"], e["users_file"]) for e in index],
                         [("shoes", 22, 2200, "users_0.csv"), ("shoes", 40, 3000, "users_1.csv"),
                          ("bags", 1, 100, "users_3.csv"), ("bags", 0, 0, "users_4.csv")])
        self.assertEqual((out / "users_0.csv").read_text().split("\n")[:2], ["shoes0", "shoes1"])
        self.assertEqual((out / "users_4.csv").read_text(), "")
        self.assertEqual(sorted(p.name for p in out.iterdir()),
                         ["activated_audience_users.json", "timer_report.csv", "users_0.csv", "users_1.csv",
                          "users_3.csv", "users_4.csv"])

    def test_user_ids_pass_unchanged(self):
        scored = self.folder("score_users")
        ids = ["plain", 'with,comma', 'with "quote"', "ünïcode"]
        with open(scored / "scored-users_audience-1.csv", "w", newline="", encoding="utf-8") as f:
            csv.writer(f, lineterminator="\n").writerows([user, 1 - i / 10] for i, user in enumerate(ids))
        (scored / "scored_users.json").write_text(json.dumps({"scored_users": [
            {"path": "scored-users_audience-1.csv", "audience_type": "a", "model_name": "XGB", "num_users": 4,
             "publisher_population_size": 4, "model_quality": None}]}))
        out = self.activate(scored, [{"audience_type": "a", "reach": 100}])
        with open(out / "users_0.csv", newline="", encoding="utf-8") as f:
            self.assertEqual([row[0] for row in csv.reader(f)], ids)
        self.assertEqual((out / "users_0.csv").read_text(encoding="utf-8").split("\n")[0], "plain")

    def test_refused_entries_and_the_empty_list(self):
        scored = self.scored(("shoes", 3000, 10000, None))
        cases = [([{"audience_type": "shoes", "reach": 100.5}], AssertionError, "Reach value '100.5' must be within [0, 100]"),
                 ([{"audience_type": "shoes", "reach": 10}, {"audience_type": "hats", "reach": 10}],
                  self.lumq.MediaDcrError, "No set of scored users exists for requested audience type 'hats'")]
        for activated, error, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(error) as raised:
                    self.activate(scored, activated)
                self.assertEqual(str(raised.exception), text)
        # The lists before a refused entry stay, with their index.
        out = self.tmp / "create_activated_audiences"
        self.assertEqual(len(read_json(out / "activated_audience_users.json")["activated_audiences"]), 1)
        out = self.activate(scored, [])
        self.assertEqual(read_json(out / "activated_audience_users.json"), {"activated_audiences": []})

    def test_audience_sizes_at_every_supported_reach(self):
        out = self.folder("compute_audience_sizes")
        scored = self.scored(("a", 3000, 10000, None), ("b", 2900, 10000, None), ("c", 0, 10000, None),
                             ("d", 1000, 10000, None))
        self.lumq.compute_audience_sizes(output_dir=str(out), scored_users_dir=str(scored))
        sizes = {}
        for entry in read_json(out / "audience_sizes.json")["audience_sizes"]:
            sizes.setdefault(entry["audience_type"], []).append((entry["reach"], entry["size"]))
        self.assertEqual(sizes["a"], [(r, 100 * r) for r in range(1, 31)])
        # 29 % of the population: 29 levels, counted without floating-point loss.
        self.assertEqual(sizes["b"][-1], (29, 2900))
        self.assertEqual(sizes["d"], [(r, 100 * r) for r in range(1, 11)])
        self.assertNotIn("c", sizes)

    def test_model_quality_report(self):
        out = self.folder("retrieve_model_quality_report")
        quality = {"pre_merge": {}, "post_merge": {"jaccard": {"data": {"scores": []}}}}
        self.lumq.retrieve_model_quality_report(output_dir=str(out),
                                                scored_users_dir=str(self.scored(("a", 10, 100, quality))))
        self.assertEqual(read_json(out / "model_quality.json"), {"reports": [{"audience_type": "a", "model_quality": quality}]})
        with self.assertRaises(self.lumq.MediaDcrError) as raised:
            self.lumq.retrieve_model_quality_report(output_dir=str(out),
                                                    scored_users_dir=str(self.scored(("a", 10, 100, None))))
        self.assertEqual(raised.exception.safe_str(), "No model performance report found in result of score_users")
        with self.assertRaises(self.lumq.MediaDcrError):
            self.lumq.ModelEvaluationConfig.with_stringified_types(["roc_curve"], [])


if __name__ == "__main__":
    unittest.main()
