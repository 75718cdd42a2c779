"""SQLite access of every SQLite package generation: connections, statements (values always bound as
parameters, never written into the text), attached databases, and the SQLite shell's CSV import
and export. How `execute` logs is the generation's `logger.LOG_QUERY_PLANS`."""

import logging
import os
import re
import sqlite3
import subprocess
import time

from .error import MediaDcrError
from .logger import LOG_QUERY_PLANS, get_logger
from .sql import quote_identifier, sanitize_sql_string

__all__ = ["add_noise", "assert_table_exists", "attach_database", "check_sqlite_shell_result", "connection_pragmas",
           "create_cursor", "create_indexes", "create_table", "create_udf_add_noise", "csv_export_commands",
           "detach_database", "execute", "get_column_names_from_cursor", "import_csv_file", "log_explain_query_plan",
           "no_noise", "run_sqlite_shell", "write_csv_file"]

SQLITE_SHELL = "sqlite3"


def create_cursor(db_path, temp_store_directory):
    """(cursor, connection) on the database file, without journal and synchronous writes, its
    temporary store in `temp_store_directory`."""
    connection = sqlite3.connect(db_path)
    cursor = connection.cursor()
    for pragma in connection_pragmas(temp_store_directory):
        cursor.execute(pragma)
    return cursor, connection


def connection_pragmas(temp_store_directory):
    return ["PRAGMA synchronous = OFF", "PRAGMA journal_mode = OFF",
            f"PRAGMA temp_store_directory = '{sanitize_sql_string(str(temp_store_directory))}'"]


def execute(cursor, statement, parameters=()):
    """Runs the statement with its parameter values and returns the cursor. With query plans, debug
    mode also logs the statement's plan and duration; without, every statement is logged at debug
    level with the whole seconds it took."""
    logger = get_logger()
    if not LOG_QUERY_PLANS:
        started = time.time()
        cursor.execute(statement, parameters)
        logger.debug(f"Running query:\n\n{statement}\n\nTime elapsed [s]: {int(time.time() - started)}")
        return cursor
    if logger.getEffectiveLevel() != logging.DEBUG:
        return cursor.execute(statement, parameters)
    plan = log_explain_query_plan(cursor, statement, parameters)
    started = time.perf_counter()
    cursor.execute(statement, parameters)
    elapsed = time.perf_counter() - started
    plan_text = "\n" + plan if plan else " ---"
    logger.debug(f"Running query\n> Stmt: {statement}\n> Plan:{plan_text}:\n> Time elapsed [s]: {elapsed}")
    return cursor


def log_explain_query_plan(cursor, statement, parameters=()):
    """The statement's query plan, one line "  * detail" per step; none for a pragma."""
    if "PRAGMA" in statement:
        return None
    rows = cursor.execute(f"EXPLAIN QUERY PLAN {statement}", parameters).fetchall()
    return "\n".join(f"  * {row[3]}" for row in rows)


def attach_database(cursor, path, schema):
    execute(cursor, f"ATTACH DATABASE ? AS {quote_identifier(schema)}", (str(path),))


def detach_database(cursor, schema):
    execute(cursor, f"DETACH DATABASE {quote_identifier(schema)}")


def create_indexes(cursor, indexes):
    """Creates each (index name, table, columns) index."""
    for name, table, columns in indexes:
        columns_sql = ", ".join(quote_identifier(c) for c in columns)
        execute(cursor, f"CREATE INDEX {quote_identifier(name)} ON {quote_identifier(table)} ({columns_sql})")


def add_noise(value):
    """The value plus one draw of Laplace noise (scale 10) from numpy's global generator, at least 0,
    rounded to a whole number."""
    import numpy as np

    return int(round(max(value + np.random.laplace(0.0, 10.0), 0)))


def no_noise(value):
    return value


def create_udf_add_noise(connection, include_noise):
    connection.create_function("add_noise", 1, add_noise if include_noise else no_noise)


def create_table(cursor, table_name, columns, suffix=""):
    """Creates the table with the (name, type) columns; `suffix` follows the column list."""
    columns_sql = ", ".join(f"{quote_identifier(name)} {column_type}" for name, column_type in columns)
    statement = f"CREATE TABLE {quote_identifier(table_name)} ({columns_sql}){suffix}"
    get_logger().debug(statement)
    cursor.execute(statement)


def _shell_argument(text):
    """A path or name as a double-quoted argument of a dot command of the SQLite shell."""
    return '"' + str(text).replace("\\", "\\\\").replace('"', '\\"') + '"'


def _shell_path(path):
    # An absolute path never starts with "|", which the shell would run as a command.
    return _shell_argument(os.path.abspath(path))


def run_sqlite_shell(db_file, commands, capture_output=True):
    """Runs the SQLite shell on the database with the dot commands and statements in order (no shell
    in between); returns the finished run and the whole seconds it took."""
    started = time.time()
    result = subprocess.run([SQLITE_SHELL, str(db_file), "-cmd", *commands], capture_output=capture_output)
    return result, int(time.time() - started)


def check_sqlite_shell_result(result):
    if result.returncode != 0:
        raise MediaDcrError.from_sqlite_cli_result(result)


def import_csv_file(db_file, path, table_name):
    """Appends the CSV file's rows, the first line included, to the existing table through the SQLite
    shell; the table has no index or constraint yet."""
    logger = get_logger()
    logger.debug(f"Importing CSV file '{path}' into table '{table_name}'")
    result, elapsed = run_sqlite_shell(db_file, [".mode csv", ".separator ,",
                                                 f".import {_shell_path(path)} {_shell_argument(table_name)}"])
    if result.returncode != 0:
        logger.debug(f"Importing failed after {elapsed} seconds")
        check_sqlite_shell_result(result)
    logger.debug(f"Importing finished after {elapsed} seconds")


def csv_export_commands(output_path, query):
    """The SQLite shell commands that write the query's rows as CSV to `output_path`."""
    return [".mode csv", ".separator ,", f".output {_shell_path(output_path)}", query, ".quit"]


def write_csv_file(db_file, output_path, query):
    """Runs the query, its white space collapsed to single blanks, through the SQLite shell and
    writes its rows as CSV without a header line to `output_path`."""
    query = re.sub(r"\s+", " ", query).strip()
    result, _ = run_sqlite_shell(db_file, csv_export_commands(output_path, query))
    check_sqlite_shell_result(result)


def get_column_names_from_cursor(cursor):
    return [d[0] for d in cursor.description]


def assert_table_exists(cursor, table):
    found = cursor.execute("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?",
                           (table,)).fetchone()
    if found is None:
        raise MediaDcrError.from_safe(f"Assertion error, table does not exist: '{table}'")
