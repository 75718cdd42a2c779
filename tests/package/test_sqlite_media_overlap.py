"""Relevant users, the overlap database with its statistics, and the retargeting export."""

import numpy as np

from result_hash import SEED
from sqlite_media_package import PackageTestCase, Pipeline, rows

# u1 holds two ids of "b"; u2 one of "b" and "B"; u3 matches nothing; u4 and u5 share the one id
# of "a"; "c" matches nobody.
AUDIENCES = [("m1", "b"), ("m2", "b"), ("m3", "b"), ("m3", "B"), ("m9", "a"), ("x1", "c"), ("x2", "c")]
MATCHING = [("u1", "m1"), ("u1", "m2"), ("u2", "m3"), ("u3", "p1"), ("u4", "m9"), ("u5", "m9")]


class RelevantUsersTest(PackageTestCase):
    def test_population_comes_from_embeddings_before_segments(self):
        pipeline = Pipeline(self.lumq, self.tmp).ingest(
            [("m", "a")], [("u1", "m")], segments=[("u1", "s"), ("u2", "s"), ("u2", "t")],
            embeddings=[("u3", "x", 1), ("u3", "y", 2), ("u4", "x", 3), ("u4", "x", 4)])
        pipeline.relevant_users()
        path = pipeline.path("relevant_users")
        self.assertEqual(sorted(rows(path, "SELECT user_id FROM relevant_publisher_user_ids")), [("u3",), ("u4",)])
        self.assertEqual(sorted(rows(path, "SELECT user_id, scope FROM relevant_publisher_user_ids_by_scope")),
                         [("u3", "x"), ("u3", "y"), ("u4", "x")])
        del pipeline.paths["embeddings"]
        (self.tmp / "compute_relevant_users" / "relevant_users.db").unlink()
        pipeline.relevant_users()
        self.assertEqual(sorted(rows(path, "SELECT user_id FROM relevant_publisher_user_ids")), [("u1",), ("u2",)])
        self.assertEqual(rows(path, "SELECT name FROM sqlite_master WHERE type = 'table'"),
                         [("relevant_publisher_user_ids",)])

    def test_neither_segments_nor_embeddings(self):
        with self.assertRaises(self.lumq.MediaDcrError) as caught:
            self.lumq.compute_relevant_users(db_path=str(self.tmp / "r.db"), output_dir=str(self.tmp))
        self.assertEqual(caught.exception.safe_str(), "Computing the population of publisher users requires either "
                                                      "segments or embeddings information")


class OverlapTest(PackageTestCase):
    def setUp(self):
        super().setUp()
        self.pipeline = Pipeline(self.lumq, self.tmp).ingest(AUDIENCES, MATCHING)

    def test_exact_sizes_without_noise(self):
        statistics = self.pipeline.overlap(min_overlap_size_in_statistics=None, add_noise=False)
        # Byte order of the names; "a" has two matched users for one advertiser id and reports one.
        self.assertEqual(statistics, {"overlap_statistics": [
            {"audience_type": "B", "advertiser_size": 1, "overlap_size": 1},
            {"audience_type": "a", "advertiser_size": 1, "overlap_size": 1},
            {"audience_type": "b", "advertiser_size": 3, "overlap_size": 2},
            {"audience_type": "c", "advertiser_size": 2, "overlap_size": 0}]})
        text = (self.tmp / "overlap_basic" / "overlap.json").read_text()
        self.assertTrue(text.startswith('{\n  "overlap_statistics": [\n    {\n      "audience_type": "B",'))
        self.assertTrue(text.endswith("}"))
        overlap = self.pipeline.path("overlap")
        self.assertEqual(rows(overlap, "SELECT audience_type, overlap_size FROM overlap_statistics ORDER BY rowid"),
                         [("B", 1), ("a", 2), ("b", 2), ("c", 0)])
        ids = dict(rows(self.pipeline.path("matching"), "SELECT matching_id, rowid FROM matching_ids"))
        types = dict(rows(self.pipeline.path("audiences"), "SELECT audience_type, rowid FROM audience_type_map"))
        self.assertEqual(sorted(rows(overlap, "SELECT user_id, audience_type, matching_id FROM matched")), sorted([
            ("u1", types["b"], min(ids["m1"], ids["m2"])), ("u2", types["b"], ids["m3"]), ("u2", types["B"], ids["m3"]),
            ("u4", types["a"], ids["m9"]), ("u5", types["a"], ids["m9"])]))
        self.assertEqual(dict(rows(overlap, "SELECT audience_type, rowid FROM audience_type_map")), types)

    def test_cut_off_compares_exact_sizes_when_noise_is_off(self):
        statistics = self.pipeline.overlap(min_overlap_size_in_statistics=2, add_noise=False)
        self.assertEqual([e["overlap_size"] for e in statistics["overlap_statistics"]], [0, 1, 2, 0])

    def test_noisy_sizes_are_drawn_once_from_the_seed_and_cut_off_on_that_value(self):
        # Twenty audiences of ten matched users each, the cut-off at ten: a size drawn twice would
        # often be cut on one draw and published with another.
        users = [f"u{i}" for i in range(200)]
        matching = [(u, f"m-{u}") for u in users]
        audiences = [(f"m-{u}", f"audience {i // 10:02d}") for i, u in enumerate(users)]
        pipeline = Pipeline(self.lumq, self.tmp / "noisy")
        pipeline.root.mkdir()
        pipeline.ingest(audiences, matching)
        statistics = pipeline.overlap(min_overlap_size_in_statistics=10, add_noise=True)["overlap_statistics"]
        np.random.seed(SEED)
        codes = rows(pipeline.path("audiences"), "SELECT rowid, audience_type FROM audience_type_map ORDER BY rowid")
        expected = {}
        for _, name in codes:
            advertiser_size, overlap_size = self.lumq.add_noise(10), self.lumq.add_noise(10)
            expected[name] = (advertiser_size, 0 if overlap_size < 10 else overlap_size)
        self.assertEqual(rows(pipeline.path("overlap"), "SELECT audience_type, advertiser_size, overlap_size "
                                                        "FROM overlap_statistics ORDER BY rowid"),
                         [(name, *expected[name]) for name in sorted(expected)])
        self.assertEqual([e["overlap_size"] for e in statistics],
                         [min(expected[name][::-1]) for name in sorted(expected)])
        self.assertTrue(any(size == 0 for _, size in expected.values()) and any(size for _, size in expected.values()))
        first = (pipeline.root / "overlap_basic" / "overlap.json").read_bytes()
        (pipeline.root / "overlap_basic" / "overlap.db").unlink()
        pipeline.overlap(min_overlap_size_in_statistics=10, add_noise=True)
        self.assertEqual((pipeline.root / "overlap_basic" / "overlap.json").read_bytes(), first)


class RetargetingTest(PackageTestCase):
    def test_exports_the_matched_users_of_one_audience(self):
        audiences = [("m1", "it's"), ("m2", "it's"), ("m3", "other")]
        matching = [("u1", "m1"), ("u2", "m2"), ("u3", "m3"), ("u,4", "m1")]
        pipeline = Pipeline(self.lumq, self.tmp).ingest(audiences, matching)
        pipeline.overlap()
        output = self.tmp / "retarget.csv"
        self.lumq.retargeting(output_dir=str(self.tmp), overlap_path=pipeline.path("overlap"),
                              output_csv_path=str(output), audience_type="it's")
        self.assertEqual(sorted(output.read_text().splitlines()), ['"u,4"', "u1", "u2"])
        with self.assertRaises(self.lumq.MediaDcrError) as caught:
            self.lumq.retargeting(output_dir=str(self.tmp), overlap_path=pipeline.path("overlap"),
                                  output_csv_path=str(output), audience_type="it''s")
        self.assertEqual(caught.exception.safe_str(), "Audience type 'it''s' does not exist")
