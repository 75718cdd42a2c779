from .db import check_sqlite_shell_result, connection_pragmas, create_cursor, csv_export_commands, run_sqlite_shell
from .error import MediaDcrError


def retargeting(output_dir, overlap_path, output_csv_path, audience_type):
    """Exports the user ids of the matched users of one audience type as a CSV list, through the
    SQLite shell straight from the overlap database."""
    cursor, connection = create_cursor(overlap_path, output_dir)
    codes = dict(cursor.execute("SELECT audience_type, rowid FROM audience_type_map").fetchall())
    connection.close()
    if audience_type not in codes:
        raise MediaDcrError.from_safe(f"Audience type '{audience_type}' does not exist")
    # The audience enters the query by its code, looked up above with the name as a bound value.
    query = f"SELECT user_id FROM matched WHERE audience_type = {int(codes[audience_type])}"
    commands = [*connection_pragmas(output_dir), *csv_export_commands(output_csv_path, query)]
    result, _ = run_sqlite_shell(overlap_path, commands, capture_output=False)
    check_sqlite_shell_result(result)
