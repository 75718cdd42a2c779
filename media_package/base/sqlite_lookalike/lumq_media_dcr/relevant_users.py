import datetime

from . import db
from .logger import log


def compute_relevant_users(db_path, output_dir, segments_path, embeddings_path=None):
    """Writes the publisher users that count into the database at `db_path`: those with an
    embedding row when there are embeddings (also by scope), else those with segments."""
    before = datetime.datetime.now()
    cursor, connection = db.create_cursor(db_path, output_dir)
    if embeddings_path is not None:
        source = "embeddings"
        db.attach_database(cursor, embeddings_path, source)
        db.execute(cursor, 'CREATE TABLE "relevant_publisher_user_ids" AS '
                           'SELECT DISTINCT "user_id" FROM "embeddings"."embeddings"')
        db.execute(cursor, 'CREATE TABLE "relevant_publisher_user_ids_by_scope" AS '
                           'SELECT DISTINCT "user_id", "scope" FROM "embeddings"."embeddings"')
        db.execute(cursor, 'CREATE INDEX "relevant_publisher_user_ids_by_scope_scope_index" '
                           'ON "relevant_publisher_user_ids_by_scope" ("scope")')
    else:
        source = "segments"
        db.attach_database(cursor, segments_path, source)
        db.execute(cursor, 'CREATE TABLE "relevant_publisher_user_ids" AS '
                           'SELECT DISTINCT "user_id" FROM "segments"."segments"')
    connection.commit()
    num_considered_users = db.execute(cursor, 'SELECT COUNT(*) FROM "relevant_publisher_user_ids"').fetchone()[0]
    log(f"Got a total of {num_considered_users} users.")
    log("Computed the relevant users", (before, datetime.datetime.now()))
    db.detach_database(cursor, source)
    connection.close()
