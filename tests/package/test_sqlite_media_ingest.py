"""Ingestion of the room's five CSV datasets into the encoded SQLite databases."""

import csv
import sqlite3

from sqlite_media_package import PackageTestCase, Pipeline, rows


class IngestTest(PackageTestCase):
    def setUp(self):
        super().setUp()
        self.pipeline = Pipeline(self.lumq, self.tmp)

    def test_audiences_and_matching_share_one_code_space(self):
        audiences = [("m1", "cars"), ("m2", "cars"), ("m1", "cars"), ("m2", "it's"), ("m1", "cars")]
        matching = [("u1", "m2"), ("u2", "p9"), ("u2", "m1"), ("u3", "p9")]
        self.pipeline.ingest(audiences, matching)
        audiences_db, matching_db = self.pipeline.path("audiences"), self.pipeline.path("matching")
        advertiser_ids = dict(rows(audiences_db, "SELECT matching_id, rowid FROM matching_ids"))
        self.assertEqual(sorted(advertiser_ids.values()), [1, 2])
        types = dict(rows(audiences_db, "SELECT rowid, audience_type FROM audience_type_map"))
        self.assertEqual(sorted(types.values()), ["cars", "it's"])
        decoded = rows(audiences_db, "SELECT i.matching_id, t.audience_type FROM advertiser AS a "
                                     "JOIN matching_ids AS i ON i.rowid = a.matching_id "
                                     "JOIN audience_type_map AS t ON t.rowid = a.audience_type")
        self.assertEqual(sorted(decoded), [("m1", "cars"), ("m2", "cars"), ("m2", "it's")])
        report = (self.tmp / "ingest_audiences" / "report.json").read_text()
        self.assertEqual(report, '{"audiences": {"num_ingested_rows": 3, "num_deduplicated_rows": 2}}')

        codes = dict(rows(matching_db, "SELECT matching_id, rowid FROM matching_ids"))
        self.assertEqual({k: codes[k] for k in advertiser_ids}, advertiser_ids)
        self.assertGreater(codes["p9"], max(advertiser_ids.values()))
        self.assertEqual(len(codes), 3)
        publisher = rows(matching_db, "SELECT user_id, matching_id FROM publisher")
        self.assertEqual(sorted(publisher), sorted((u, codes[m]) for u, m in matching))

    def test_segments_and_demographics_codes(self):
        segments = [("user_id", "segment"), ("u1", "news"), ("u2", "cars"), ("u2", "news"), ("u2", "news")]
        demographics = [("u1", "", "female"), ("u2", "25-34", ""), ("u3", "18-24", "male"), ("u4", "25-34", "female")]
        self.pipeline.ingest([("m", "a")], [("u1", "m")], segments=segments, demographics=demographics)
        segments_db, demographics_db = self.pipeline.path("segments"), self.pipeline.path("demographics")
        segment_map = rows(segments_db, "SELECT rowid, segment FROM segment_map ORDER BY rowid")
        self.assertEqual(segment_map[0], (-1, "N/A"))
        self.assertEqual(sorted(name for _, name in segment_map[1:]), ["cars", "news", "segment"], "no header skipped")
        self.assertEqual([code for code, _ in segment_map[1:]], [1, 2, 3])
        decoded = rows(segments_db, "SELECT s.user_id, m.segment FROM segments AS s JOIN segment_map AS m "
                                    "ON m.rowid = s.segment ORDER BY s.rowid")
        self.assertEqual(decoded, segments, "every row kept, repetitions too")
        self.assertEqual(rows(segments_db, "SELECT COUNT(*) FROM segments WHERE segment = -1"), [(0,)])

        for column, values in (("age", ["18-24", "25-34"]), ("gender", ["female", "male"])):
            with self.subTest(column):
                mapped = rows(demographics_db, f"SELECT rowid, {column} FROM {column}_map ORDER BY rowid")
                self.assertEqual(mapped[0], (-1, "N/A"))
                self.assertEqual([code for code, _ in mapped[1:]], [0, 1])
                self.assertEqual(sorted(name for _, name in mapped[1:]), values)
        decoded = rows(demographics_db, "SELECT d.user_id, a.age, g.gender FROM demographics AS d "
                                        "JOIN age_map AS a ON a.rowid = d.age JOIN gender_map AS g "
                                        "ON g.rowid = d.gender ORDER BY d.rowid")
        self.assertEqual(decoded, [("u1", "N/A", "female"), ("u2", "25-34", "N/A"), ("u3", "18-24", "male"),
                                   ("u4", "25-34", "female")])

    def test_embeddings_sorted_by_scope_then_user(self):
        embeddings = [("u2", "b", 0.5, 1), ("u1", "b", -1.25, 2), ("u3", "a", 0.125, 3e-3)]
        self.pipeline.ingest([("m", "a")], [("u1", "m")], embeddings=embeddings)
        path = self.pipeline.path("embeddings")
        self.assertEqual(rows(path, "SELECT * FROM embeddings ORDER BY rowid"),
                         [("u3", "a", 0.125, 0.003), ("u1", "b", -1.25, 2.0), ("u2", "b", 0.5, 1.0)])
        self.assertEqual([c[1:3] for c in rows(path, "PRAGMA table_info(embeddings)")],
                         [("user_id", "TEXT"), ("scope", "TEXT"), ("e0", "REAL"), ("e1", "REAL")])
        indexes = {r[0] for r in rows(path, "SELECT name FROM sqlite_master WHERE type = 'index'")}
        self.assertEqual(indexes, {"embeddings_scope_user_id_index", "embeddings_user_id_index"})

    def test_raw_databases_are_removed_and_each_step_reports_its_timers(self):
        self.pipeline.ingest([("m", "a")], [("u1", "m")], segments=[("u1", "s")], demographics=[("u1", "1", "f")],
                             embeddings=[("u1", "s", 1)])
        for step in ("audiences", "matching", "segments", "demographics", "embeddings"):
            with self.subTest(step):
                folder = self.tmp / f"ingest_{step}"
                expected = {f"{step}.db", "timer_report.csv"} | ({"report.json"} if step == "audiences" else set())
                self.assertEqual({p.name for p in folder.iterdir()}, expected)
        with open(self.tmp / "ingest_audiences" / "timer_report.csv", newline="") as f:
            report = [(r["scope"], r["nr"]) for r in csv.DictReader(f)]
        self.assertEqual(report, [("ingest_audiences", "0")] + [
            (f"ingest_audiences/{phase}", "0") for phase in
            ("import_data", "distinct_matching_ids", "create_map", "create_encoded_table", "create_index", "cleanup")])

    def test_a_table_that_exists_already_fails_the_step(self):
        self.pipeline.ingest([("m", "a")], [("u1", "m")], segments=[("u1", "s")])
        with self.assertRaisesRegex(sqlite3.OperationalError, "already exists"):
            self.lumq.ingest_segments(output_dir=str(self.tmp / "ingest_segments"),
                                      csv_path=str(self.tmp / "segments.csv"))
        self.assertTrue((self.tmp / "ingest_segments" / "segments_raw.db").exists(), "a failed step leaves its files")
