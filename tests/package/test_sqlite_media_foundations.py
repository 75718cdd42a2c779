"""The SQLite media insights package's foundations: timers and their report, the noise and its
seed, SQL text builders, the error type, database access and the SQLite shell import and export,
the logger and the configuration loader."""

import csv
import json
import logging
import os
import sqlite3
import subprocess
from unittest import mock

import numpy as np

from result_hash import SEED
from sqlite_media_package import PackageTestCase


class TimingTest(PackageTestCase):
    def timed_function(self):
        timing = self.lumq.timing

        @timing.with_timer_report
        @timing.timed("f")
        def f(output_dir, fail=False, timer_ref=None):
            with timer_ref.nested("a"):
                pass
            with timer_ref.nested("b", tags={"aggregation": ["interest", "age"]}):
                if fail:
                    raise ValueError("boom")

        return f

    def test_report_groups_timers_by_full_scope_in_creation_order(self):
        f = self.timed_function()
        f(output_dir=str(self.tmp))
        f(str(self.tmp))
        with open(self.tmp / "timer_report.csv", newline="") as report_file:
            rows = list(csv.DictReader(report_file))
        self.assertEqual(list(rows[0]), ["scope", "start_ts", "end_ts", "total_seconds", "nr", "error", "tags"])
        self.assertEqual([(r["scope"], r["nr"]) for r in rows],
                         [("f", "0"), ("f", "1"), ("f/a", "0"), ("f/a", "1"), ("f/b", "0"), ("f/b", "1")])
        self.assertEqual({r["error"] for r in rows}, {"False"})
        self.assertEqual([r["tags"] for r in rows if r["scope"] != "f/b"], [""] * 4)
        self.assertEqual(json.loads(rows[4]["tags"]), {"aggregation": ["interest", "age"]})
        for row in rows:
            self.assertAlmostEqual(float(row["end_ts"]) - float(row["start_ts"]), float(row["total_seconds"]), 3)

    def test_failed_call_marks_its_timers_and_writes_no_report(self):
        f = self.timed_function()
        with self.assertRaisesRegex(ValueError, "boom"):
            f(output_dir=str(self.tmp), fail=True)
        self.assertFalse((self.tmp / "timer_report.csv").exists())
        report = self.lumq.timing.report()
        self.assertEqual(list(zip(report["scope"], report["error"])), [("f", True), ("f/a", False), ("f/b", True)])

    def test_timer_without_scope_is_named_after_its_caller(self):
        def phase():
            return self.lumq.timing.timer()

        self.assertEqual(phase().full_scope, "phase")

    def test_aggregate_and_relative_error(self):
        timing = self.lumq.timing
        import pandas as pd

        report = pd.DataFrame({"scope": ["b", "a", "b"], "total_seconds": [1.0, 2.0, 3.0], "nr": [0, 0, 1]})
        new = timing.aggregate(report)
        self.assertEqual(new.values.tolist(), [["a", 2.0], ["b", 4.0]])
        reference = pd.DataFrame({"scope": ["a", "c"], "total_seconds": [3.0, 1.0]})
        compared = timing.calculate_rel_error(new, reference)
        self.assertEqual(list(compared.columns),
                         ["scope", "total_seconds_new", "total_seconds_ref", "rel_diff_percentage"])
        self.assertEqual(compared["scope"].tolist(), ["a", "b", "c"])
        self.assertEqual(compared["rel_diff_percentage"].iloc[0], -33.33)
        with self.assertRaisesRegex(AssertionError, "Report must be aggregated"):
            timing.calculate_rel_error(report, reference)


class NoiseTest(PackageTestCase):
    def test_seed_is_the_first_four_bytes_little_endian(self):
        self.assertEqual(self.lumq.generate_seed(), SEED)
        with mock.patch.dict(os.environ, {"RESULT_HASH_HASH": "01000000" + "ff" * 8}):
            self.assertEqual(self.lumq.generate_seed(), 1)
        for value, error in ((None, KeyError), ("not hex", ValueError)):
            with self.subTest(value), mock.patch.dict(os.environ, {"RESULT_HASH_HASH": value or ""}):
                if value is None:
                    del os.environ["RESULT_HASH_HASH"]
                with self.assertRaises(error):
                    self.lumq.generate_seed()

    def test_noise_is_never_negative_and_repeats_for_the_same_seed(self):
        def draws():
            np.random.seed(self.lumq.generate_seed())
            return [self.lumq.add_noise(v) for v in [0, 0, 5, 100, 1000] * 20]

        first = draws()
        self.assertEqual(first, draws())
        self.assertTrue(all(isinstance(v, int) and v >= 0 for v in first))
        self.assertIn(0, first[:2] + first[5:7], "noise around 0 is cut at 0")
        self.assertNotEqual(first[3::5], [100] * 20)

    def test_sql_function_with_and_without_noise(self):
        for include_noise, expected in ((False, [7, 7]), (True, None)):
            with self.subTest(include_noise=include_noise):
                connection = sqlite3.connect(":memory:")
                self.lumq.create_udf_add_noise(connection, include_noise)
                np.random.seed(SEED)
                values = [connection.execute("SELECT add_noise(7)").fetchone()[0] for _ in range(2)]
                np.random.seed(SEED)
                self.assertEqual(values, expected or [self.lumq.add_noise(7), self.lumq.add_noise(7)])


class SqlTextTest(PackageTestCase):
    def test_round_integer_expression(self):
        sql = self.module("sql")
        connection = sqlite3.connect(":memory:")
        round_to_100 = sql.create_round_integer_fn(100)
        rounded = [connection.execute(f"SELECT {round_to_100(str(v))}").fetchone()[0] for v in (149, 150, 251, 0)]
        self.assertEqual(rounded, [100, 200, 300, 0])
        for nothing in (None, 0):
            self.assertEqual(sql.create_round_integer_fn(nothing)("count_users"), "count_users")

    def test_sanitize_sql_string(self):
        sql = self.module("sql")
        self.assertEqual(sql.sanitize_sql_string("it's"), "it''s")
        with self.assertRaisesRegex(UnicodeEncodeError, "NUL not allowed"):
            sql.sanitize_sql_string("a\0b")
        with self.assertRaises(UnicodeEncodeError):
            sql.sanitize_sql_string("\udc80")

    def test_identifiers_are_quoted(self):
        sql = self.module("sql")
        self.assertEqual(sql.quote_identifier('a "b"'), '"a ""b"""')
        self.assertEqual(sql.quote_table_name("embeddings.embeddings"), '"embeddings"."embeddings"')


class ErrorTest(PackageTestCase):
    def test_sqlite_texts_that_can_be_shown(self):
        cases = [
            ('near "SELEC": syntax error', "Syntax error near 'SELEC'", 'near "SELEC": syntax error'),
            ("no such column: age", "No column 'age' in input data", "No column 'age' in input data"),
            ("no such table: segments", "Cannot read from input node 'segments' as it is not available", None),
            ("no such table: main.segments", "SQL engine internal error", "no such table: main.segments"),
            ("disk I/O error", "SQL engine internal error", "disk I/O error"),
        ]
        for text, safe, unsafe in cases:
            with self.subTest(text):
                error = self.lumq.MediaDcrError.from_sqlite(sqlite3.OperationalError(text))
                self.assertEqual(error.safe_str(), safe)
                self.assertEqual(str(error), unsafe if unsafe and safe == "SQL engine internal error" else safe)

    def test_error_is_a_safe_error_with_two_texts(self):
        from quarlex_util.error import SafeError

        error = self.lumq.MediaDcrError(safe="shown", unsafe="logged")
        self.assertIsInstance(error, SafeError)
        self.assertEqual((error.safe_str(), str(error), error.safe_message, error.unsafe_message),
                         ("shown", "logged", "shown", "logged"))
        result = subprocess.CompletedProcess([], 2, stdout=b"out", stderr=None)
        error = self.lumq.MediaDcrError.from_sqlite_cli_result(result)
        self.assertEqual(error.safe_str(), "Data import failed with exit code 2")
        self.assertEqual(str(error), "Data import failed, output:\nb'out'\nerror:\nNone")


class DatabaseTest(PackageTestCase):
    def open(self, name="test.db"):
        cursor, connection = self.lumq.create_cursor(str(self.tmp / name), str(self.tmp))
        self.addCleanup(connection.close)
        return cursor, connection

    def test_cursor_runs_without_journal_and_synchronous_writes(self):
        cursor, _ = self.open()
        self.assertEqual(cursor.execute("PRAGMA journal_mode").fetchone()[0], "off")
        self.assertEqual(cursor.execute("PRAGMA synchronous").fetchone()[0], 0)
        self.assertEqual(cursor.execute("PRAGMA temp_store_directory").fetchone()[0], str(self.tmp))

    def test_shell_import_keeps_the_first_line_and_export_writes_csv(self):
        cursor, connection = self.open()
        self.lumq.create_table(cursor, 'raw "t"', [("a", "TEXT"), ("b", "TEXT")])
        connection.commit()
        folder = self.tmp / 'odd "folder" name'
        folder.mkdir()
        source = folder / "rows.csv"
        source.write_text('user_id,segment\n"x,1",it\'s\n')
        self.lumq.import_csv_file(str(self.tmp / "test.db"), str(source), 'raw "t"')
        self.assertEqual(cursor.execute('SELECT * FROM "raw ""t"""').fetchall(),
                         [("user_id", "segment"), ("x,1", "it's")])
        exported = folder / "out.csv"
        self.lumq.write_csv_file(str(self.tmp / "test.db"), str(exported), 'SELECT a FROM "raw ""t""" ORDER BY a')
        self.assertEqual(exported.read_text().splitlines(), ['user_id', '"x,1"'])

    def test_shell_failure_is_a_safe_error(self):
        cursor, _ = self.open()
        self.lumq.create_table(cursor, "t", [("a", "TEXT")])
        with self.assertRaises(self.lumq.MediaDcrError) as caught:
            self.lumq.import_csv_file(str(self.tmp / "test.db"), str(self.tmp / "missing.csv"), "t")
        self.assertEqual(caught.exception.safe_str(), "Data import failed with exit code 1")
        self.assertIn("error:\nb'", str(caught.exception))
        with self.assertRaises(self.lumq.MediaDcrError):
            self.lumq.write_csv_file(str(self.tmp / "test.db"), str(self.tmp / "o.csv"), "SELECT nope FROM t")

    def test_table_assertion_and_column_names(self):
        cursor, _ = self.open()
        cursor.execute("CREATE TABLE t (a, b)")
        cursor.execute("CREATE VIEW v AS SELECT a FROM t")
        for name in ("t", "v"):
            self.lumq.assert_table_exists(cursor, name)
        with self.assertRaises(self.lumq.MediaDcrError) as caught:
            self.lumq.assert_table_exists(cursor, "u")
        self.assertEqual(caught.exception.safe_str(), "Assertion error, table does not exist: 'u'")
        self.lumq.execute(cursor, "SELECT b, a AS c FROM t WHERE a = ?", (1,))
        self.assertEqual(self.lumq.get_column_names_from_cursor(cursor), ["b", "c"])

    def test_debug_mode_logs_the_plan_of_each_statement(self):
        cursor, _ = self.open()
        cursor.execute("CREATE TABLE t (a)")
        self.assertIsNone(self.lumq.log_explain_query_plan(cursor, "PRAGMA journal_mode"))
        self.assertRegex(self.lumq.log_explain_query_plan(cursor, "SELECT a FROM t"), r"^  \* SCAN t$")
        self.lumq.get_logger()
        self.lumq.set_debug_mode(True)
        with self.assertLogs("lumq-media-dcr", "DEBUG") as logs:
            self.lumq.execute(cursor, "SELECT a FROM t WHERE a = ?", (1,))
        self.assertRegex(logs.output[0], r"Running query\n> Stmt: SELECT a FROM t WHERE a = \?\n> Plan:\n  \* SCAN t:"
                                         r"\n> Time elapsed \[s\]: [0-9.e-]+$")

    def test_embedding_counts(self):
        helper = self.module("helper")
        cases = [("", "Unable to determine number of embeddings"), ("u1,s\n", "Number of embeddings cannot be zero"),
                 ('u1,"s,1",0.5,0.25,1\n', 3)]
        for content, expected in cases:
            with self.subTest(content):
                path = self.tmp / "embeddings.csv"
                path.write_text(content)
                if isinstance(expected, int):
                    self.assertEqual(helper.determine_num_embeddings(str(path)), expected)
                else:
                    with self.assertRaises(self.lumq.MediaDcrError) as caught:
                        helper.determine_num_embeddings(str(path))
                    self.assertEqual(caught.exception.safe_str(), expected)
        cursor, _ = self.open()
        cursor.execute("CREATE TABLE embeddings (user_id, scope, e0, e1)")
        self.assertEqual(helper.determine_num_embeddings_from_table(cursor, "embeddings"), 2)


class LoggerTest(PackageTestCase):
    def test_mode_follows_the_variable_at_creation(self):
        logger = self.lumq.get_logger()
        self.assertIs(logger, self.lumq.get_logger())
        self.assertEqual((logger.name, logger.level), ("lumq-media-dcr", logging.INFO))
        self.assertEqual(logger.handlers[0].formatter._fmt, "%(asctime)s - %(name)s - %(levelname)s: %(message)s")
        self.reset_logger()
        os.environ["LUMQ_ENABLE_DEBUG_MODE"] = "true"
        logger = self.lumq.get_logger()
        self.assertEqual((logger.level, logger.handlers[0].level), (logging.DEBUG, logging.DEBUG))
        with self.assertLogs("lumq-media-dcr", "DEBUG") as logs:
            logger.debug("x")
        self.assertRegex(logs.records[0].rss_size_mb, r"^\d+(\.\d+)?$")

    def test_showtable_logs_count_and_rows(self):
        connection = sqlite3.connect(":memory:")
        cursor = connection.execute("CREATE TABLE t (a, b)")
        cursor.executemany("INSERT INTO t VALUES (?, ?)", [(1, "x"), (2, "y"), (3, "z")])
        self.lumq.get_logger()
        self.lumq.set_debug_mode(True)
        with self.assertLogs("lumq-media-dcr", "DEBUG") as logs:
            self.lumq.showtable(cursor, "t", 2)
        message = logs.records[0].getMessage()
        # The table layout is the installed tabulate's ("simple_outline" from tabulate 0.9 on).
        self.assertTrue(message.startswith("t (3 rows)\n"), message)
        self.assertRegex(message, r"2\W+y")
        self.assertNotIn("z", message)
        self.assertTrue(message.endswith("\n\n"))


class ConfigTest(PackageTestCase):
    BASE = {"enableDebugMode": False, "enableInsights": True, "enableLookalike": False, "enableRetargeting": True}

    def load(self, config):
        path = self.tmp / "lm_dcr_config.json"
        path.write_text(json.dumps(config))
        return self.lumq.load_config(str(path))

    def test_fields_and_absent_model_evaluation(self):
        for value in (None, {}, [], False, 0, ""):
            with self.subTest(value):
                config = dict(self.BASE, **({} if value is None else {"modelEvaluation": value}))
                self.lumq.get_logger()
                with self.assertLogs("lumq-media-dcr", "INFO") as logs:
                    loaded = self.load(config)
                self.assertEqual(loaded, self.lumq.Config(False, True, False, True, None))
                self.assertEqual(logs.records[0].getMessage(), "Config:\n" + json.dumps(config, indent=2))
                self.assertEqual(os.environ["LUMQ_ENABLE_DEBUG_MODE"], "false")

    def test_missing_file_and_key(self):
        with self.assertRaises(self.lumq.MediaDcrError) as caught:
            self.lumq.load_config(str(self.tmp / "none.json"))
        self.assertEqual(caught.exception.safe_str(),
                         f"Cannot load config from path '{self.tmp / 'none.json'}' as it does not exist")
        with self.assertRaisesRegex(KeyError, "enableRetargeting"):
            self.load({k: v for k, v in self.BASE.items() if k != "enableRetargeting"})

    def test_debug_mode_of_the_configuration_sets_the_running_logger(self):
        self.assertEqual(self.lumq.get_logger().level, logging.INFO)
        self.load(dict(self.BASE, enableDebugMode=True))
        self.assertEqual(os.environ["LUMQ_ENABLE_DEBUG_MODE"], "true")
        logger = self.lumq.get_logger()
        self.assertEqual((logger.level, logger.handlers[0].level), (logging.DEBUG, logging.DEBUG))
        self.assertIn("RSS: %(rss_size_mb)s MB", logger.handlers[0].formatter._fmt)
        self.load(self.BASE)
        self.assertEqual(logger.level, logging.INFO)
        self.assertFalse(logger.filters)
