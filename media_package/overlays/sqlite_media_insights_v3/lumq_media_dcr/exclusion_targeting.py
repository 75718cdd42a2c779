import os

from .db import (attach_database, check_sqlite_shell_result, connection_pragmas, create_cursor, create_indexes,
                 csv_export_commands, execute, run_sqlite_shell)
from .error import MediaDcrError

__all__ = ["exclusion_targeting"]

DB_FILE_NAME = "exclusion_targeting.db"


def exclusion_targeting(output_dir, overlap_path, matching_path, output_csv_path, audience_type):
    """Exports as a CSV list the publisher's users that are not matched to one audience type,
    whether matched to other audiences or not, through the SQLite shell from a scratch
    database in `output_dir`."""
    db_path = os.path.join(output_dir, DB_FILE_NAME)
    cursor, connection = create_cursor(db_path, output_dir)
    attach_database(cursor, overlap_path, "overlap")
    attach_database(cursor, matching_path, "matching")
    codes = dict(cursor.execute("SELECT audience_type, rowid FROM overlap.audience_type_map").fetchall())
    if audience_type not in codes:
        connection.close()
        raise MediaDcrError.from_safe(f"Audience type '{audience_type}' does not exist")
    execute(cursor, "CREATE TABLE matching_audience AS SELECT DISTINCT user_id FROM overlap.matched "
                    "WHERE audience_type = ?", (codes[audience_type],))
    create_indexes(cursor, [("matching_user_id_index", "matching_audience", ["user_id"])])
    execute(cursor, "CREATE TABLE exclusion_targeting AS SELECT DISTINCT user_id FROM matching.publisher "
                    "WHERE user_id NOT IN (SELECT user_id FROM matching_audience)")
    connection.commit()
    connection.close()

    commands = [*connection_pragmas(output_dir),
                *csv_export_commands(output_csv_path, "SELECT user_id FROM exclusion_targeting")]
    result, _ = run_sqlite_shell(db_path, commands, capture_output=False)

    cursor, connection = create_cursor(db_path, output_dir)
    execute(cursor, "DROP TABLE exclusion_targeting")
    execute(cursor, "DROP TABLE matching_audience")
    connection.commit()
    connection.close()
    check_sqlite_shell_result(result)
