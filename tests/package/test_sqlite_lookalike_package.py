"""The lookalike package build 0.1.0: the database access it shares with the media insights
package, the ingested databases and their codes,
the relevant users, the rounded basic overlap, the insights, the lookalike model's lists, the
activated audiences and the audience sizes."""

import json
import os
import pathlib
import unittest

import datasets
from sqlite_lookalike_package import PackageTestCase, Pipeline, module, read_json, rows

SEGMENTS = ["sports", "news", "travel", "cars"]


def population(count, audience_share=0.4, seed=1):
    users = datasets.user_ids(count)
    matching = datasets.matching(users, seed=seed, ids_per_user=(1, 1))
    audiences = datasets.audiences(matching, ["shoes", "bags"], seed=seed, share=audience_share)
    return users, matching, audiences


class DatabaseAccess(PackageTestCase):
    def test_values_are_bound_and_shell_paths_never_run_a_command(self):
        cursor, connection = self.lumq.create_cursor(str(self.tmp / "t.db"), str(self.tmp))
        self.addCleanup(connection.close)
        self.lumq.create_table(cursor, "t", [("a", "TEXT")])
        self.lumq.execute(cursor, 'INSERT INTO "t" VALUES (?)', ("x'); DROP TABLE t; --",))
        connection.commit()
        self.assertEqual(self.lumq.execute(cursor, 'SELECT * FROM "t"').fetchall(), [("x'); DROP TABLE t; --",)])
        previous = os.getcwd()
        os.chdir(self.tmp)
        self.addCleanup(os.chdir, previous)
        # A path starting with "|" is a file of that name, not a command for the shell to run.
        self.lumq.write_csv_file(str(self.tmp / "t.db"), "|touch marker", 'SELECT "a" FROM "t"')
        self.assertFalse((self.tmp / "marker").exists())
        self.assertEqual((self.tmp / "|touch marker").read_text(), '"x\'); DROP TABLE t; --"\n')
        with self.assertRaises(self.lumq.MediaDcrError):
            self.lumq.import_csv_file(str(self.tmp / "t.db"), "|touch imported", "t")
        self.assertFalse((self.tmp / "imported").exists())


class Ingestion(PackageTestCase):
    def test_codes_in_order_of_first_meeting(self):
        out = self.folder("segments")
        self.lumq.ingest_segments(str(out), self.csv("s.csv", [("u1", "sports"), ("u2", "N/A"), ("u1", "news"),
                                                                ("u3", "sports")]))
        self.assertEqual(rows(out / "segments.db", 'SELECT * FROM "segment_map" ORDER BY "segment"'),
                         [(-1, "N/A"), (2, "sports"), (3, "news")])
        self.assertEqual(rows(out / "segments.db", 'SELECT * FROM "segments" ORDER BY rowid'),
                         [("u1", 2), ("u2", -1), ("u1", 3), ("u3", 2)])
        out = self.folder("demographics")
        self.lumq.ingest_demographics(str(out), self.csv("d.csv", [("u1", "", "f"), ("u2", "18-24", "N/A")]))
        self.assertEqual(rows(out / "demographics.db", 'SELECT * FROM "age_mapping" ORDER BY "age"'),
                         [(-1, "N/A"), (2, ""), (3, "18-24")])
        self.assertEqual(rows(out / "demographics.db", 'SELECT * FROM "demographics"'), [("u1", 2, 2), ("u2", 3, -1)])

    def test_matching_codes_are_shared_and_each_id_pairs_once(self):
        out = self.folder("matching")
        self.lumq.ingest_matching_info(str(out), self.csv("a.csv", [("m1", "shoes"), ("m9", "bags"), ("m1", "bags")]),
                                       self.csv("m.csv", [("u1", "m1"), ("u2", "m2")]))
        db = out / "matching.db"
        self.assertEqual(rows(db, 'SELECT "user_id", "matching_id" FROM "publisher" ORDER BY "user_id"'),
                         [("u1", 1), ("u2", 2)])
        self.assertEqual(rows(db, 'SELECT * FROM "advertiser" ORDER BY rowid'), [(1, 1), (3, 2), (1, 2)])
        self.assertEqual(rows(db, 'SELECT * FROM "audience_type_map" ORDER BY 1'), [(1, "shoes"), (2, "bags")])
        self.assertEqual(rows(db, "SELECT name FROM sqlite_master WHERE name = 'matching_ids'"), [])
        with self.assertRaises(Exception):
            self.lumq.ingest_matching_info(str(self.folder("twice")), self.csv("a2.csv", [("m1", "shoes")]),
                                           self.csv("m2.csv", [("u1", "m1"), ("u1", "m2")]))

    def test_embeddings_columns_and_refusals(self):
        out = self.folder("embeddings")
        self.lumq.ingest_embeddings(str(out), self.csv("e.csv", [("u1", "s", 0.5, -1), ("u2", "t", 1, 2)]))
        self.assertEqual(rows(out / "embeddings.db", 'SELECT * FROM "embeddings" ORDER BY 1'),
                         [("u1", "s", 0.5, -1.0), ("u2", "t", 1.0, 2.0)])
        for table, message in (([], "Unable to determine number of embeddings"),
                               ([("u1", "s")], "Number of embeddings cannot be zero")):
            with self.subTest(message=message), self.assertRaises(self.lumq.MediaDcrError) as raised:
                self.lumq.ingest_embeddings(str(self.folder("bad")), self.csv("bad.csv", table))
            self.assertEqual(raised.exception.safe_str(), message)

    def test_relevant_users_come_from_embeddings_when_there_are_any(self):
        segments = [("u1", "sports"), ("u2", "news")]
        embeddings = [("u2", "s", 1.0), ("u3", "s", 2.0), ("u3", "t", 2.0)]
        plain = Pipeline(self, [("u1", "m1")], [("m1", "shoes")], segments)
        with_embeddings = Pipeline(self, [("u1", "m1")], [("m1", "shoes")], segments, embeddings=embeddings,
                                   prefix="e_")
        query = 'SELECT "user_id" FROM "relevant_publisher_user_ids" ORDER BY 1'
        self.assertEqual(rows(plain.db("compute_relevant_users", "relevant_users.db"), query), [("u1",), ("u2",)])
        relevant = with_embeddings.db("compute_relevant_users", "relevant_users.db")
        self.assertEqual(rows(relevant, query), [("u2",), ("u3",)])
        self.assertEqual(rows(relevant, 'SELECT * FROM "relevant_publisher_user_ids_by_scope" ORDER BY 1, 2'),
                         [("u2", "s"), ("u3", "s"), ("u3", "t")])


class Overlap(PackageTestCase):
    def test_sizes_rounded_halves_away_from_zero_unmatched_types_at_zero(self):
        matching = [(f"u{i}", f"m{i}") for i in range(200)]
        audiences = ([(f"m{i}", "shoes") for i in range(150)] + [(f"m{i}", "bags") for i in range(49)] +
                     [(f"x{i}", "bags") for i in range(100)] + [(f"x{i}", "hats") for i in range(149)])
        segments = [(f"u{i}", "sports") for i in range(200)]
        statistics = Pipeline(self, matching, audiences, segments).overlap()
        self.assertEqual(statistics, {"audience_types": [
            {"audience_type": "shoes", "advertiser_size": 200, "overlap_size": 200},
            {"audience_type": "bags", "advertiser_size": 100, "overlap_size": 0},
            {"audience_type": "hats", "advertiser_size": 100, "overlap_size": 0}]})


class Insights(PackageTestCase):
    def test_measures_thresholds_and_file_layout(self):
        users, matching, audiences = population(600)
        segments = datasets.segments(users, SEGMENTS, seed=2)
        demographics = datasets.demographics(users, seed=3)
        pipeline = Pipeline(self, matching, audiences, segments, demographics)
        statistics, insights = pipeline.insights(round_counts_to=100, round_floats_to=3,
                                                 min_postmatch_postround_segment_size=100)
        matched = {kind: len({m for m, k in audiences if k == kind}) for kind in ("shoes", "bags")}
        self.assertEqual(statistics["overlap_statistics"], [
            {"audience_type": kind, "advertiser_size": matched[kind], "overlap_size": matched[kind]}
            for kind in ("shoes", "bags")])
        self.assertEqual([audience["audience_type"] for audience in insights["audiences"]], ["bags", "shoes"])
        aggregations = insights["audiences"][0]["aggregations"]
        self.assertEqual([[a["column"] for a in entry["aggregation"]] for entry in aggregations],
                         [["interest"], ["age"], ["gender"], ["interest", "age"], ["interest", "gender"],
                          ["age", "gender"]])
        first = aggregations[0]
        self.assertEqual(list(first), ["id", "aggregation", "audience_type", "rows", "columns"])
        self.assertEqual(len(first["id"]), 64)
        self.assertEqual(first["aggregation"][0]["possible_values"], sorted(SEGMENTS + ["N/A"]))
        self.assertEqual(first["columns"], ["interest", "affinity_ratio", "share_in_overlap",
                                            "share_in_addressable_audience", "addressable_audience_size",
                                            "count_users_overlap"])
        for row in first["rows"]:
            interest, ratio, share_overlap, share_all, size, count = row
            self.assertNotEqual(interest, "N/A")
            self.assertEqual(size % 100, 0)
            self.assertTrue(count == 0 or count >= 100, row)
            self.assertEqual(count % 100, 0)
            if count == 0:
                self.assertEqual((share_overlap, ratio), (0, 0 if size else None))
            else:
                self.assertAlmostEqual(share_overlap, round(count / matched["bags"], 3))
            self.assertAlmostEqual(share_all, round(size / 600, 3))
        self.assertIn("N/A", aggregations[1]["aggregation"][0]["possible_values"])

    def test_created_audiences_are_named_with_their_reach(self):
        users, matching, audiences = population(300)
        pipeline = Pipeline(self, matching, audiences, datasets.segments(users, SEGMENTS, seed=2))
        created = self.folder("create_activated_audiences")
        for ix, chosen in enumerate((users[:120], users[100:150])):
            datasets.write_csv(created / f"users_{ix}.csv", [(user,) for user in chosen])
        config = created / "activated_audience_users.json"
        config.write_text(json.dumps({"activated_audiences": [
            {"audience_type": "shoes", "reach": 5, "num_users": 120, "users_file": "users_0.csv"},
            {"audience_type": "shoes", "reach": 10, "num_users": 50, "users_file": "users_1.csv"}]}))
        out = self.folder("modelled")
        self.lumq.prepare_advertiser_data_for_created_audiences(str(out / "db.db"), str(out), str(created),
                                                                 str(config))
        self.lumq.compute_data_insights(str(out / "db.db"), pipeline.db("ingest_segments", "segments.db"),
                                        pipeline.db("compute_relevant_users", "relevant_users.db"), output_dir=str(out))
        self.assertEqual([(a["audience_type"], a["reach"]) for a in read_json(out / "segments.json")["audiences"]],
                         [("shoes", 10.0), ("shoes", 5.0)])
        self.assertEqual(read_json(out / "overlap.json")["overlap_statistics"], [
            {"audience_type": "shoes@@5", "advertiser_size": 120, "overlap_size": 120},
            {"audience_type": "shoes@@10", "advertiser_size": 50, "overlap_size": 50}])
        self.assertEqual(module("insights").split_audience_type("a@@22"), ("a", 22.0))
        self.assertEqual(module("insights").split_audience_type("plain"), ("plain", None))
        # A name holding the separator keeps it: the reach follows the last one.
        self.assertEqual(module("insights").split_audience_type("a@@b@@7.5"), ("a@@b", 7.5))

    def test_no_activated_audience_gives_empty_insights(self):
        users, matching, audiences = population(100)
        pipeline = Pipeline(self, matching, audiences, datasets.segments(users, SEGMENTS, seed=2))
        created = self.folder("create_activated_audiences")
        config = created / "activated_audience_users.json"
        config.write_text(json.dumps({"activated_audiences": []}))
        out = self.folder("modelled")
        self.lumq.prepare_advertiser_data_for_created_audiences(str(out / "db.db"), str(out), str(created),
                                                                 str(config))
        self.lumq.compute_data_insights(str(out / "db.db"), pipeline.db("ingest_segments", "segments.db"),
                                        pipeline.db("compute_relevant_users", "relevant_users.db"), output_dir=str(out))
        self.assertEqual(read_json(out / "segments.json"), {"audiences": []})
        self.assertEqual(read_json(out / "overlap.json"), {"overlap_statistics": []})

    def test_the_dataframe_form_writes_one_file_per_audience_and_grouping(self):
        frames = module("insights_pandas")
        audiences = self.csv("audiences.csv", [("m1", "shoes"), ("m2", "shoes"), ("m3", "bags")])
        segments = self.csv("segments.csv", [("u1", "sports"), ("u2", "news"), ("u3", "N/A")])
        matching = self.csv("matching.csv", [("u1", "m1"), ("u2", "m2"), ("u3", "m3")])
        self.assertIs(frames.read_advertiser_data, frames.load_advertiser_data)
        paths = frames.compute_data_insights(frames.read_advertiser_data(audiences), segments, matching_path=matching,
                                             output_dir=str(self.tmp / "frames"))
        self.assertEqual(list(paths), ["shoes", "bags"])
        lines = pathlib.Path(paths["shoes"]["interest"]).read_text().splitlines()
        self.assertEqual(lines[0], "interest,affinity_ratio,share_in_overlap,share_in_addressable_audience,"
                                   "addressable_audience_size,count_users_overlap")
        self.assertEqual(sorted(lines[1:]), ["news,2.0,0.0,0.0,1,1", "sports,2.0,0.0,0.0,1,1"])


class Lookalike(PackageTestCase):
    def test_merge_scale_up_and_the_class_balance(self):
        merge = module("score_users").create_proportual_merge
        self.assertEqual(list(merge([["a1", "a2", "a3"], ["b1", "b2", "b3", "b4", "b5"]], [1, 2])),
                         ["a1", "b1", "b2", "a2", "b3", "b4", "a3", "b5"])
        self.assertEqual(list(merge([["a1", "a2"], ["b1"]], [1, 1], 2)), ["a1", "b1"])
        import pandas as pd
        frame = pd.DataFrame({"x": range(1000)})
        scaled = module("score_users").scale_up(frame, 4.5)
        self.assertEqual(len(scaled), 4500)
        self.assertEqual(set(scaled["x"]), set(range(1000)))

    def test_scored_lists_activation_and_sizes(self):
        users, matching, audiences = population(1000, audience_share=0.3)
        pipeline = Pipeline(self, matching, audiences, datasets.segments(users, SEGMENTS, seed=2),
                            datasets.demographics(users, seed=3))
        pipeline.overlap()
        scored = pipeline.score()["scored_users"]
        self.assertEqual([(e["path"], e["audience_type"], e["model_name"], e["num_users"],
                           e["publisher_population_size"]) for e in scored],
                         [("scored-users_audience-0.csv", "bags", "XGB", 300, 1000),
                          ("scored-users_audience-1.csv", "shoes", "XGB", 300, 1000)])
        listed = (pipeline.out["score_users"] / "scored-users_audience-0.csv").read_text().split()
        self.assertEqual(len(set(listed)), 300)
        self.assertEqual(sorted(path.name for path in pipeline.out["score_users"].iterdir()),
                         ["scored-users_audience-0.csv", "scored-users_audience-1.csv", "scored_users.json"])

        out = self.folder("create_activated_audiences")
        config = self.tmp / "activated_audiences.json"
        config.write_text(json.dumps({"activated_audiences": [{"audience_type": "bags", "reach": 7},
                                                              {"audience_type": "bags", "reach": 7.0},
                                                              {"audience_type": "shoes", "reach": 50}]}))
        self.lumq.create_activated_audiences(str(out), str(pipeline.out["score_users"]), str(config))
        self.assertEqual(read_json(out / "activated_audience_users.json")["activated_audiences"], [
            {"audience_type": "bags", "reach": 7, "num_users": 70, "users_file": "users_0.csv"},
            {"audience_type": "shoes", "reach": 50, "num_users": 300, "users_file": "users_2.csv"}])
        self.assertFalse((out / "users_1.csv").exists())
        self.assertEqual((out / "users_0.csv").read_text().split(), listed[:70])

        self.lumq.compute_audience_sizes(str(out), str(pipeline.out["score_users"]))
        sizes = read_json(out / "audience_sizes.json")["audience_sizes"]
        bags = {entry["reach"]: entry["size"] for entry in sizes if entry["audience_type"] == "bags"}
        self.assertEqual((bags[1], bags[7], bags[29], bags[30], max(bags)), (10, 70, 290, 300, 30))

    def test_activation_refusals_and_the_binary_floating_point_reach(self):
        scored = self.folder("score_users")
        (scored / "scored_users.json").write_text(json.dumps({"scored_users": [
            {"path": "s.csv", "audience_type": "a", "model_name": "XGB", "num_users": 290,
             "publisher_population_size": 1000}]}))
        out = self.folder("sizes")
        self.lumq.compute_audience_sizes(str(out), str(scored))
        self.assertEqual(max(e["reach"] for e in read_json(out / "audience_sizes.json")["audience_sizes"]), 28)
        for audience, expected in (({"audience_type": "b", "reach": 1}, self.lumq.MediaDcrError),
                                   ({"audience_type": "a", "reach": 101}, AssertionError)):
            config = self.tmp / "config.json"
            config.write_text(json.dumps({"activated_audiences": [audience]}))
            with self.subTest(audience=audience), self.assertRaises(expected):
                self.lumq.create_activated_audiences(str(out), str(scored), str(config))


if __name__ == "__main__":
    unittest.main()
