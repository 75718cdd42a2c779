"""The overlap: the relevant publisher users that share a matching id with an advertiser audience."""

from .db import attach_database, create_cursor, create_indexes
from .helper import copy_audience_type_map
from .timing import timed, with_timer_report

__all__ = ["compute_overlap"]


@with_timer_report
@timed("compute_overlap")
def compute_overlap(db_path, relevant_users_path, matching_path, audiences_path, output_dir="/output",
                    timer_ref=None):
    """overlap.db: `merged`, each relevant publisher user once with every audience type that holds one
    of its matching ids, and a copy of the audiences' `audience_type_map` with the same codes."""
    cursor, connection = create_cursor(db_path, output_dir)
    attach_database(cursor, matching_path, "matching")
    attach_database(cursor, audiences_path, "audiences")
    attach_database(cursor, relevant_users_path, "relevant_users")
    cursor.execute("CREATE TABLE merged AS SELECT DISTINCT r.user_id AS user_id, a.audience_type AS audience_type "
                   "FROM relevant_users.relevant_publisher_user_ids AS r "
                   "JOIN matching.publisher AS p ON p.user_id = r.user_id "
                   "JOIN audiences.advertiser AS a ON a.matching_id = p.matching_id")
    copy_audience_type_map(cursor)
    create_indexes(cursor, [("merged_user_id_index", "merged", ["user_id"])])
    connection.commit()
    connection.close()
