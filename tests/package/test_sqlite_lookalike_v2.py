"""Build 0.3.0 of the lookalike package, imported from the archive that v2 rooms and compute v0
carry: the audiences and the matching ids ingested apart into coded databases that share the
audiences' codes, the overlap and the insights over them, scoring with users of several
matching ids, and the number of relevant publisher users rounded like every other count."""

import os
import tarfile
import unittest

from editions import BUILD
from sqlite_lookalike_package import PackageTestCase, module, read_json, rows, use_built_edition

use_built_edition("lookalike_media_v2", "0.3.0")


def users(count, prefix="u"):
    return [f"{prefix}{i}" for i in range(count)]


class Room(PackageTestCase):
    """The steps of a v2 room, each writing into the folder named like its computation."""

    def ingest(self, matching, audiences, segments):
        self.out = {name: self.folder(name) for name in (
            "ingest_audiences", "ingest_matching", "ingest_segments", "compute_relevant_users", "overlap_basic",
            "consentless_overlap_insights", "score_users")}
        self.lumq.ingest_audiences(output_dir=str(self.out["ingest_audiences"]), csv_path=self.csv("a.csv", audiences))
        self.lumq.ingest_matching(output_dir=str(self.out["ingest_matching"]), audiences_db_path=self.db("audiences"),
                                  matching_csv_path=self.csv("m.csv", matching))
        self.lumq.ingest_segments(output_dir=str(self.out["ingest_segments"]), csv_path=self.csv("s.csv", segments))
        self.lumq.compute_relevant_users(db_path=self.db("relevant_users"), output_dir=str(self.out["compute_relevant_users"]),
                                         segments_path=self.db("segments"), embeddings_path=None)

    def db(self, name):
        step = {"audiences": "ingest_audiences", "matching": "ingest_matching", "segments": "ingest_segments",
                "relevant_users": "compute_relevant_users", "overlap": "overlap_basic"}[name]
        return str(self.out[step] / f"{name}.db")

    def overlap(self):
        self.lumq.overlap.compute_overlap(self.db("overlap"), relevant_users_path=self.db("relevant_users"),
                                          audiences_path=self.db("audiences"), matching_path=self.db("matching"),
                                          output_dir=str(self.out["overlap_basic"]))

    def insights(self):
        out = self.out["consentless_overlap_insights"]
        working = str(out / "db.db")
        self.lumq.prepare_advertiser_data(db_path=working, output_dir=str(out), audiences_path=self.db("audiences"))
        self.lumq.compute_data_insights(db_path=working, output_dir=str(out), matching_path=self.db("matching"),
                                        segments_path=self.db("segments"), relevant_users_path=self.db("relevant_users"),
                                        demographics_path=None, round_counts_to=100, round_floats_to=3,
                                        min_postmatch_postround_segment_size=100, min_overlap_size_in_statistics=150,
                                        drop_na_segments=True, store_results_as_csv=False)
        os.remove(working)
        return read_json(out / "overlap.json"), read_json(out / "segments.json")


class Ingestion(Room):
    def test_package_is_build_0_3_0(self):
        self.assertIn("lumq_media_dcr-0.3.0", module("ingest").__file__)

    def test_codes_are_shared_and_repeated_pairs_counted(self):
        self.ingest([("u1", "m2"), ("u2", "p9"), ("u2", "p9"), ("u3", "m1")],
                    [("m1", "shoes"), ("m2", "bags"), ("m1", "shoes"), ("m1", "bags")], [("u1", "sports")])
        self.assertEqual(read_json(self.out["ingest_audiences"] / "report.json"),
                         {"audiences": {"num_ingested_rows": 3, "num_deduplicated_rows": 1}})
        audience_ids = dict(rows(self.db("audiences"), 'SELECT "matching_id", rowid FROM "matching_ids"'))
        self.assertEqual(sorted(audience_ids.values()), [1, 2])
        self.assertEqual(rows(self.db("audiences"), 'SELECT * FROM "audience_type_map" ORDER BY 1'),
                         [(1, "shoes"), (2, "bags")])
        matching_ids = dict(rows(self.db("matching"), 'SELECT "matching_id", rowid FROM "matching_ids"'))
        # The audiences' codes, and the publisher's own ids numbered on after them.
        self.assertEqual(matching_ids, {**audience_ids, "p9": 3})
        # Every row of the matching file stays, coded.
        self.assertEqual(rows(self.db("matching"), 'SELECT * FROM "publisher" ORDER BY rowid'),
                         [("u1", audience_ids["m2"]), ("u2", 3), ("u2", 3), ("u3", audience_ids["m1"])])

    def test_the_overlap_reads_the_advertiser_from_the_audiences_database(self):
        self.ingest([("u1", "m1"), ("u1", "m2"), ("u2", "m3"), ("u4", "m4")],
                    [("m1", "shoes"), ("m2", "shoes"), ("m3", "bags"), ("m4", "bags")],
                    [("u1", "sports"), ("u2", "news"), ("u3", "news")])
        self.overlap()
        self.assertEqual(os.listdir(self.out["overlap_basic"]), ["overlap.db"])
        # u4 matches but has no segments, so is not relevant.
        self.assertEqual(rows(self.db("overlap"), 'SELECT "user_id", "audience_type" FROM "merged" ORDER BY 1, 2'),
                         [("u1", 1), ("u1", 1), ("u2", 2)])
        self.assertEqual(rows(self.db("overlap"), 'SELECT * FROM "audience_type_map"'),
                         rows(self.db("audiences"), 'SELECT * FROM "audience_type_map"'))


class Insights(Room):
    def test_a_group_is_never_a_larger_share_than_the_whole_publisher(self):
        publisher = users(250)
        self.ingest([(user, "m" + user) for user in publisher], [("m" + user, "big") for user in publisher[:200]],
                    [(user, "sports") for user in publisher])
        statistics, insights = self.insights()
        self.assertEqual(statistics["overlap_statistics"],
                         [{"audience_type": "big", "advertiser_size": 200, "overlap_size": 200}])
        # 250 users round to 300 both as the group and as the total: a share of 1.0, not 1.5.
        self.assertEqual(insights["audiences"][0]["aggregations"][0]["rows"], [["sports", 1.0, 1.0, 1.0, 300, 200]])

    def test_users_with_several_matching_ids_count_once(self):
        publisher = users(300)
        matching = [(user, "m" + user) for user in publisher] + [(user, "n" + user) for user in publisher[:200]]
        audiences = [("m" + user, "big") for user in publisher[:200]] + [("n" + user, "big") for user in publisher[:200]]
        self.ingest(matching, audiences, [(user, "sports") for user in publisher])
        statistics, _ = self.insights()
        # Overlap sizes count matching ids, as in every build: 400 of them.
        self.assertEqual(statistics["overlap_statistics"][0]["overlap_size"], 400)
        self.overlap()
        self.assertEqual(rows(self.db("overlap"), 'SELECT COUNT(DISTINCT "user_id") FROM "merged"'), [(200,)])


class Archive(unittest.TestCase):
    def test_a_source_distribution_of_0_3_0(self):
        data = (BUILD / "resources" / "packages" / "lookalike_media_v2.tar.gz").read_bytes()
        # Stored name "lumq_media_dcr-0.3.0.tar", time 0, operating-system byte 255.
        self.assertEqual(data[3], 0x08)
        self.assertEqual(data[4:8], bytes(4))
        self.assertEqual(data[9], 255)
        self.assertEqual(data[10:data.index(b"\0", 10)], b"lumq_media_dcr-0.3.0.tar")
        with tarfile.open(BUILD / "resources" / "packages" / "lookalike_media_v2.tar.gz") as tar:
            self.assertEqual(tar.format, tarfile.PAX_FORMAT)
            modules = ["__init__", "db", "error", "helper", "ingest", "insights", "insights_pandas", "logger",
                       "overlap", "relevant_users", "score_users", "sql"]
            self.assertEqual(tar.getnames(), ["lumq_media_dcr-0.3.0/README.md"] +
                             [f"lumq_media_dcr-0.3.0/lumq_media_dcr/{m}.py" for m in modules] +
                             ["lumq_media_dcr-0.3.0/pyproject.toml", "lumq_media_dcr-0.3.0/PKG-INFO"])
            metadata = tar.extractfile("lumq_media_dcr-0.3.0/PKG-INFO").read().decode()
        self.assertIn("Name: lumq-media-dcr\nVersion: 0.3.0\n", metadata)
        self.assertIn("Requires-Python: >=3.10,<4.0", metadata)


class RoundHalfAway(PackageTestCase):
    def test_halves_round_away_from_zero_like_the_sql_rounding(self):
        helper = module("helper")
        cases = [(250, 100, 300), (249, 100, 200), (150, 100, 200), (50, 100, 100), (49, 100, 0), (0, 100, 0),
                 (7, 5, 5), (8, 5, 10), (-250, 100, -300)]
        for count, bucket, expected in cases:
            with self.subTest(count=count, bucket=bucket):
                self.assertEqual(helper.round_half_away(count, bucket), expected)


if __name__ == "__main__":
    unittest.main()
