import json
import os

from . import db
from .helper import (_insert_matching_ids, ingest_demographics_data, ingest_embeddings, ingest_segments, read_batches,
                     timed_ingestion)
from .logger import logger

__all__ = ["ingest_audiences", "ingest_demographics", "ingest_embeddings", "ingest_matching", "ingest_segments"]

MATCHING_CODE = 'SELECT rowid FROM "matching_ids" WHERE "matching_id" = ?'


@timed_ingestion
def ingest_demographics(output_dir, csv_path):
    """Ingests the demographics; an empty age or gender counts as missing ("N/A")."""
    ingest_demographics_data(output_dir, csv_path, code_empty=False)


def _create_matching_ids(cursor):
    """`matching_ids`: each matching id once, its row id its code."""
    db.create_table(cursor, "matching_ids", [("matching_id", "TEXT NOT NULL UNIQUE")])


@timed_ingestion
def ingest_audiences(output_dir, csv_path):
    """Writes `audiences.db` into `output_dir`: the coded matching ids (`matching_ids`, codes from
    1), the audience types (`audience_type_map`, codes from 1) and the distinct (matching id,
    audience type) pairs of the file as codes (`advertiser`); and `report.json` with the number
    of pairs kept and of repeated rows left out."""
    cursor, connection = db.create_cursor(os.path.join(output_dir, "audiences.db"), output_dir)
    _create_matching_ids(cursor)
    db.create_table(cursor, "audience_type_map", [("audience_type", "INTEGER NOT NULL PRIMARY KEY"),
                                                  ("audience_type_str", "TEXT NOT NULL UNIQUE")])
    db.create_table(cursor, "advertiser", [("matching_id", "INTEGER NOT NULL"), ("audience_type", "INTEGER NOT NULL")])
    db.execute(cursor, 'CREATE UNIQUE INDEX "advertiser_index" ON "advertiser" ("matching_id", "audience_type")')
    type_code = 'SELECT "audience_type" FROM "audience_type_map" WHERE "audience_type_str" = ?'
    num_rows = 0
    for batch in read_batches(csv_path):
        num_rows += len(batch)
        pairs = [(row[0], row[1]) for row in batch]
        _insert_matching_ids(cursor, [matching_id for matching_id, _ in pairs])
        cursor.executemany('INSERT OR IGNORE INTO "audience_type_map" ("audience_type_str") VALUES (?)',
                           [(audience_type,) for _, audience_type in pairs])
        cursor.executemany(f'INSERT OR IGNORE INTO "advertiser" ("matching_id", "audience_type") '
                           f'VALUES (({MATCHING_CODE}), ({type_code}))', pairs)
    db.execute(cursor, 'CREATE INDEX "advertiser_audience_type_index" ON "advertiser" ("audience_type")')
    num_ingested = db.execute(cursor, 'SELECT COUNT(*) FROM "advertiser"').fetchone()[0]
    connection.commit()
    connection.close()
    logger.debug(f"Inserted {num_ingested} rows for the advertiser dataset ({num_rows - num_ingested} rows deduplicated)")
    with open(os.path.join(output_dir, "report.json"), "w") as file:
        json.dump({"audiences": {"num_ingested_rows": num_ingested, "num_deduplicated_rows": num_rows - num_ingested}},
                  file)


@timed_ingestion
def ingest_matching(output_dir, audiences_db_path, matching_csv_path):
    """Writes `matching.db` into `output_dir`: `matching_ids` with the audiences' codes and, after
    them, codes for the matching ids that only the publisher has; and `publisher`, every (user id,
    matching id) row of the file with the matching id as its code."""
    cursor, connection = db.create_cursor(os.path.join(output_dir, "matching.db"), output_dir)
    _create_matching_ids(cursor)
    db.attach_database(cursor, audiences_db_path, "audiences")
    db.execute(cursor, 'INSERT INTO "matching_ids" ("rowid", "matching_id") '
                       'SELECT "rowid", "matching_id" FROM "audiences"."matching_ids" ORDER BY "rowid"')
    connection.commit()
    db.detach_database(cursor, "audiences")
    db.create_table(cursor, "publisher", [("user_id", "TEXT NOT NULL"), ("matching_id", "INTEGER NOT NULL")])
    for batch in read_batches(matching_csv_path):
        rows = [(row[0], row[1]) for row in batch]
        _insert_matching_ids(cursor, [matching_id for _, matching_id in rows])
        cursor.executemany(f'INSERT INTO "publisher" ("user_id", "matching_id") VALUES (?, ({MATCHING_CODE}))', rows)
    db.execute(cursor, 'CREATE INDEX "publisher_user_id_index" ON "publisher" ("user_id")')
    db.execute(cursor, 'CREATE INDEX "publisher_matching_id_index" ON "publisher" ("matching_id")')
    connection.commit()
    connection.close()
