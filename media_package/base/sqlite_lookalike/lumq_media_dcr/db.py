import re
import subprocess
import time

import sqlite3

from .error import MediaDcrError
from .logger import logger
from .sql import quote_identifier

__all__ = ["attach", "create_cursor", "create_table", "detach", "execute", "import_csv_file", "write_csv_file"]

SQLITE_SHELL = "sqlite3"


def create_cursor(db_path, temp_store_directory):
    """(cursor, connection) of the database file, created if needed, without journal and
    synchronous writes and with its temporary files in `temp_store_directory`."""
    connection = sqlite3.connect(db_path)
    cursor = connection.cursor()
    cursor.execute("PRAGMA synchronous = OFF")
    cursor.execute("PRAGMA journal_mode = OFF")
    directory = str(temp_store_directory).replace("'", "''")
    cursor.execute(f"PRAGMA temp_store_directory = '{directory}'")
    return cursor, connection


def execute(cursor, query, *parameters):
    """Runs `query` with `parameters` and logs it with the whole seconds it took."""
    started = time.time()
    cursor.execute(query, parameters)
    elapsed = int(time.time() - started)
    logger.debug(f"Running query:\n\n{query}\n\nTime elapsed [s]: {elapsed}")
    return cursor


def create_table(cursor, table_name, columns, suffix=""):
    """Creates `table_name` with the (name, type) `columns`; `suffix` follows the column list."""
    columns_sql = ", ".join(f"{quote_identifier(name)} {kind}" for name, kind in columns)
    statement = f"CREATE TABLE {quote_identifier(table_name)} ({columns_sql}){suffix}"
    logger.debug(statement)
    cursor.execute(statement)


def attach(cursor, path, schema):
    execute(cursor, f"ATTACH DATABASE ? AS {quote_identifier(schema)}", str(path))


def detach(cursor, schema):
    execute(cursor, f"DETACH DATABASE {quote_identifier(schema)}")


def _shell_quoted(text):
    return '"' + str(text).replace("\\", "\\\\").replace('"', '\\"') + '"'


def _run_shell(db_path, arguments):
    result = subprocess.run([SQLITE_SHELL, str(db_path), *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        raise MediaDcrError.from_sqlite_cli_result(result)
    return result


def import_csv_file(db_path, csv_path, table_name):
    """Imports every row of the CSV file into the existing table with the `sqlite3` shell."""
    logger.debug(f"Importing CSV file '{csv_path}' into table '{table_name}'")
    started = time.time()
    command = f".import {_shell_quoted(csv_path)} {_shell_quoted(table_name)}"
    try:
        _run_shell(db_path, ["-cmd", ".mode csv", ".separator ,", command])
    except MediaDcrError:
        logger.debug(f"Importing failed after {int(time.time() - started)} seconds")
        raise
    logger.debug(f"Importing finished after {int(time.time() - started)} seconds")


def write_csv_file(db_path, csv_path, query):
    """Writes the rows of `query` into a CSV file without header row with the `sqlite3` shell."""
    query = re.sub(r"\s+", " ", query).strip()
    _run_shell(db_path, ["-cmd", ".mode csv", ".separator ,", f".output {_shell_quoted(csv_path)}", query, ".quit"])
