import json
import os

import numpy as np

from .db import attach_database, create_cursor, create_indexes, create_udf_add_noise, execute
from .insights import generate_seed
from .logger import get_logger
from .timing import timed, with_timer_report

OVERLAP_STATISTICS_FILE_NAME = "overlap.json"


def create_matched(cursor):
    """`matched`: one row per publisher user and audience type sharing a matching id, with the smallest
    shared matching-id code."""
    execute(cursor, "CREATE TABLE matched AS "
                    "SELECT p.user_id AS user_id, a.audience_type AS audience_type, MIN(p.matching_id) AS matching_id "
                    "FROM matching.publisher AS p JOIN audiences.advertiser AS a ON a.matching_id = p.matching_id "
                    "GROUP BY p.user_id, a.audience_type")
    create_indexes(cursor, [("matched_user_id_index", "matched", ["user_id"]),
                            ("matched_audience_type_matching_id_index", "matched", ["audience_type", "matching_id"]),
                            ("matched_matching_id_index", "matched", ["matching_id"])])


def create_advertiser_audience_type_count(cursor):
    execute(cursor, "CREATE TABLE advertiser_audience_type_count AS "
                    "SELECT audience_type, COUNT(*) AS audience_type_count FROM advertiser GROUP BY audience_type")
    create_indexes(cursor, [("advertiser_audience_type_count_index", "advertiser_audience_type_count",
                             ["audience_type"])])


def create_overlap_statistics(cursor, min_overlap_size_in_statistics):
    """`overlap_statistics` by audience name: the noisy advertiser and overlap sizes, an overlap size
    below the cut-off as 0. Each noisy size is drawn once, and the cut-off applies to that value."""
    execute(cursor, "CREATE VIEW audience_type_size_overlap AS "
                    "SELECT audience_type, COUNT(*) AS overlap_size FROM matched GROUP BY audience_type")
    execute(cursor, "CREATE VIEW overlap_statistics_prefiltered AS "
                    "SELECT c.audience_type AS audience_type, add_noise(c.audience_type_count) AS advertiser_size, "
                    "add_noise(COALESCE(o.overlap_size, 0)) AS overlap_size "
                    "FROM advertiser_audience_type_count AS c "
                    "LEFT JOIN audience_type_size_overlap AS o ON o.audience_type = c.audience_type")
    execute(cursor, "CREATE TEMP TABLE overlap_statistics_noisy AS SELECT * FROM overlap_statistics_prefiltered")
    execute(cursor, "CREATE TABLE overlap_statistics AS "
                    "SELECT m.audience_type AS audience_type, n.advertiser_size AS advertiser_size, "
                    "CASE WHEN n.overlap_size < ? THEN 0 ELSE n.overlap_size END AS overlap_size "
                    "FROM temp.overlap_statistics_noisy AS n "
                    "JOIN audiences.audience_type_map AS m ON m.rowid = n.audience_type "
                    "ORDER BY m.audience_type", (min_overlap_size_in_statistics or 0,))
    execute(cursor, "DROP TABLE temp.overlap_statistics_noisy")


def overlap_statistics_entries(cursor):
    """The rows of `overlap_statistics` in stored order, an overlap size never above the advertiser size."""
    rows = execute(cursor, "SELECT audience_type, advertiser_size, overlap_size FROM overlap_statistics "
                           "ORDER BY rowid").fetchall()
    return [{"audience_type": name, "advertiser_size": advertiser_size,
             "overlap_size": min(overlap_size, advertiser_size)} for name, advertiser_size, overlap_size in rows]


def write_overlap_statistics(entries, output_dir):
    logger = get_logger()
    overlap_statistics_path = os.path.join(output_dir, OVERLAP_STATISTICS_FILE_NAME)
    logger.debug(f"Write statistics to path: '{overlap_statistics_path}'")
    text = json.dumps({"overlap_statistics": entries}, indent=2)
    logger.debug(f"Writing computed statistics to disk:\n{text}")
    with open(overlap_statistics_path, "w", encoding="utf-8") as f:
        f.write(text)


def copy_audience_type_map(cursor):
    """The audiences' map of audience types, every name keeping its code."""
    execute(cursor, "CREATE TABLE audience_type_map (audience_type TEXT)")
    execute(cursor, "INSERT INTO audience_type_map (rowid, audience_type) "
                    "SELECT rowid, audience_type FROM audiences.audience_type_map ORDER BY rowid")
    create_indexes(cursor, [("audience_type_map_index", "audience_type_map", ["audience_type"])])


@with_timer_report
@timed("overlap_basic")
def overlap_basic(db_path, matching_path, audiences_path, *, min_overlap_size_in_statistics, output_dir="/output",
                  add_noise=True, timer_ref=None):
    """overlap.db with the matched users by audience type, and overlap.json with the noisy sizes."""
    logger = get_logger()
    logger.info("Start overlap computation")
    cursor, connection = create_cursor(db_path, output_dir)
    np.random.seed(generate_seed())
    create_udf_add_noise(connection, add_noise)
    attach_database(cursor, matching_path, "matching")
    attach_database(cursor, audiences_path, "audiences")
    with timer_ref.nested("matching"):
        create_matched(cursor)
    with timer_ref.nested("count_audience_members"):
        logger.debug("Counting distinct number of advertiser users by audience")
        create_advertiser_audience_type_count(cursor)
    with timer_ref.nested("overlap_statistics"):
        logger.debug("Compute overlap statistics")
        create_overlap_statistics(cursor, min_overlap_size_in_statistics)
        write_overlap_statistics(overlap_statistics_entries(cursor), output_dir)
    copy_audience_type_map(cursor)
    connection.commit()
    connection.close()
