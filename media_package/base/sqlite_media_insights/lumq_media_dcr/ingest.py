import json
import os

from .db import attach_database, create_cursor, create_indexes, create_table, execute, import_csv_file
from .helper import NA, determine_num_embeddings
from .logger import get_logger
from .timing import timed, with_timer_report

AUDIENCES_REPORT_FILE_NAME = "report.json"


class _Ingestion:
    """The encoded database NAME.db of one ingestion and its raw working database NAME_raw.db, both
    in the output directory."""

    def __init__(self, output_dir, name):
        self.output_dir = output_dir
        self.raw_path = os.path.join(output_dir, f"{name}_raw.db")
        self.cursor, self.connection = create_cursor(os.path.join(output_dir, f"{name}.db"), output_dir)
        self.raw_cursor, self.raw_connection = create_cursor(self.raw_path, output_dir)

    def import_raw(self, csv_path, table, columns):
        """Creates the raw table (committed at once: the raw connection holds no open transaction
        while the SQLite shell writes) and imports the CSV file into it."""
        create_table(self.raw_cursor, table, columns)
        self.raw_connection.commit()
        import_csv_file(self.raw_path, csv_path, table)

    def index_raw(self, indexes):
        create_indexes(self.raw_cursor, indexes)

    def close_raw(self):
        self.raw_connection.commit()
        self.raw_connection.close()

    def attach_raw(self, schema):
        attach_database(self.cursor, self.raw_path, schema)

    def execute(self, statement, parameters=()):
        return execute(self.cursor, statement, parameters)

    def count(self, table):
        return self.execute(f"SELECT COUNT(*) FROM {table}").fetchone()[0]

    def delete_raw(self, schema):
        self.connection.commit()
        self.execute(f"DETACH DATABASE {schema}")
        os.remove(self.raw_path)

    def close(self):
        self.connection.commit()
        self.connection.close()


@with_timer_report
@timed("ingest_audiences")
def ingest_audiences(output_dir, csv_path, timer_ref=None):
    """audiences.db: the advertiser's (matching id, audience type) pairs as codes, deduplicated, and
    report.json with the row counts."""
    ingestion = _Ingestion(output_dir, "audiences")
    with timer_ref.nested("import_data"):
        ingestion.import_raw(csv_path, "advertiser_raw", [("matching_id", "TEXT"), ("audience_type", "TEXT")])
        ingestion.index_raw([("advertiser_raw_matching_id_index", "advertiser_raw", ["matching_id"]),
                             ("advertiser_raw_audience_type_index", "advertiser_raw", ["audience_type"]),
                             ("advertiser_raw_index", "advertiser_raw", ["matching_id", "audience_type"])])
        ingestion.close_raw()
    with timer_ref.nested("distinct_matching_ids"):
        ingestion.attach_raw("advertiser_raw")
        ingestion.execute("CREATE TABLE matching_ids AS SELECT DISTINCT matching_id FROM advertiser_raw.advertiser_raw")
        create_indexes(ingestion.cursor, [("matching_ids_matching_id_index", "matching_ids", ["matching_id"])])
    with timer_ref.nested("create_map"):
        ingestion.execute("CREATE TABLE audience_type_map AS "
                          "SELECT DISTINCT audience_type FROM advertiser_raw.advertiser_raw")
        create_indexes(ingestion.cursor, [("audience_type_map_index", "audience_type_map", ["audience_type"])])
    with timer_ref.nested("create_encoded_table"):
        ingestion.execute(
            "CREATE TABLE advertiser_pre_deduplicated AS "
            "SELECT m.rowid AS matching_id, a.rowid AS audience_type FROM advertiser_raw.advertiser_raw AS r "
            "JOIN matching_ids AS m ON m.matching_id = r.matching_id "
            "JOIN audience_type_map AS a ON a.audience_type = r.audience_type")
        create_indexes(ingestion.cursor, [("advertiser_pre_deduplicated_index", "advertiser_pre_deduplicated",
                                           ["matching_id", "audience_type"])])
        ingestion.execute("CREATE TABLE advertiser AS "
                          "SELECT DISTINCT matching_id, audience_type FROM advertiser_pre_deduplicated")
    with timer_ref.nested("create_index"):
        create_indexes(ingestion.cursor, [("advertiser_matching_id_index", "advertiser", ["matching_id"]),
                                          ("advertiser_audience_type_index", "advertiser", ["audience_type"])])
    num_advertiser_rows = ingestion.count("advertiser")
    num_deduplicated_advertiser_rows = ingestion.count("advertiser_pre_deduplicated") - num_advertiser_rows
    with timer_ref.nested("cleanup"):
        ingestion.delete_raw("advertiser_raw")
        ingestion.execute("DROP TABLE advertiser_pre_deduplicated")
    get_logger().debug(f"Inserted {num_advertiser_rows} rows for the advertiser dataset "
                       f"({num_deduplicated_advertiser_rows} rows deduplicated)")
    report = {"audiences": {"num_ingested_rows": num_advertiser_rows,
                            "num_deduplicated_rows": num_deduplicated_advertiser_rows}}
    with open(os.path.join(output_dir, AUDIENCES_REPORT_FILE_NAME), "w", encoding="utf-8") as f:
        json.dump(report, f)
    ingestion.close()


@with_timer_report
@timed("ingest_matching")
def ingest_matching(output_dir, audiences_db_path, matching_csv_path, timer_ref=None):
    """matching.db: the publisher's (user id, matching id) rows, the matching ids coded in the code
    space of audiences.db extended by the publisher's other ids."""
    ingestion = _Ingestion(output_dir, "matching")
    with timer_ref.nested("import_data"):
        ingestion.import_raw(matching_csv_path, "publisher_raw", [("user_id", "TEXT"), ("matching_id", "TEXT")])
        ingestion.index_raw([("publisher_raw_matching_id_index", "publisher_raw", ["matching_id"])])
        ingestion.close_raw()
    with timer_ref.nested("copy_ids"):
        attach_database(ingestion.cursor, audiences_db_path, "audiences")
        ingestion.execute("CREATE TABLE matching_ids (matching_id TEXT)")
        ingestion.execute("INSERT INTO matching_ids (rowid, matching_id) "
                          "SELECT rowid, matching_id FROM audiences.matching_ids ORDER BY rowid")
        ingestion.attach_raw("matching_raw")
        ingestion.execute("INSERT INTO matching_ids (matching_id) "
                          "SELECT DISTINCT matching_id FROM matching_raw.publisher_raw "
                          "WHERE matching_id NOT IN (SELECT matching_id FROM audiences.matching_ids)")
        create_indexes(ingestion.cursor, [("matching_ids_matching_id_index", "matching_ids", ["matching_id"])])
    with timer_ref.nested("create_encoded_table"):
        ingestion.execute("CREATE TABLE publisher AS SELECT r.user_id AS user_id, m.rowid AS matching_id "
                          "FROM matching_raw.publisher_raw AS r "
                          "JOIN matching_ids AS m ON m.matching_id = r.matching_id")
    with timer_ref.nested("create_index"):
        create_indexes(ingestion.cursor, [("publisher_user_id_index", "publisher", ["user_id"]),
                                          ("publisher_matching_id_index", "publisher", ["matching_id"])])
    with timer_ref.nested("cleanup"):
        ingestion.delete_raw("matching_raw")
    ingestion.close()


@with_timer_report
@timed("ingest_segments")
def ingest_segments(output_dir, csv_path, timer_ref=None):
    """segments.db: the publisher's (user id, segment) rows, segments coded 1 to n, and the map with
    the "N/A" row of code -1."""
    ingestion = _Ingestion(output_dir, "segments")
    with timer_ref.nested("import_data"):
        ingestion.import_raw(csv_path, "segments_raw", [("user_id", "TEXT"), ("segment", "TEXT")])
        ingestion.index_raw([("segments_raw_index", "segments_raw", ["segment", "user_id"])])
        ingestion.close_raw()
    ingestion.attach_raw("segments_raw")
    ingestion.execute("CREATE TABLE segment_map AS SELECT DISTINCT segment FROM segments_raw.segments_raw")
    create_indexes(ingestion.cursor, [("segment_map_index", "segment_map", ["segment"])])
    with timer_ref.nested("create_encoded_table"):
        ingestion.execute("CREATE TABLE segments AS SELECT r.user_id AS user_id, m.rowid AS segment "
                          "FROM segments_raw.segments_raw AS r JOIN segment_map AS m ON m.segment = r.segment")
    ingestion.execute("INSERT INTO segment_map (rowid, segment) VALUES (-1, ?)", (NA,))
    with timer_ref.nested("create_index"):
        create_indexes(ingestion.cursor, [("segments_user_id_index", "segments", ["user_id"])])
    with timer_ref.nested("cleanup"):
        ingestion.delete_raw("segments_raw")
    ingestion.close()


@with_timer_report
@timed("ingest_demographics")
def ingest_demographics(output_dir, csv_path, timer_ref=None):
    """demographics.db: the publisher's (user id, age, gender) rows as codes; the maps start with the
    "N/A" row of code -1, which also codes an empty or missing value."""
    ingestion = _Ingestion(output_dir, "demographics")
    with timer_ref.nested("import_data"):
        ingestion.import_raw(csv_path, "demographics_raw", [("user_id", "TEXT"), ("age", "TEXT"), ("gender", "TEXT")])
    with timer_ref.nested("create_raw_indices"):
        ingestion.index_raw([("demographics_raw_age_index", "demographics_raw", ["age"]),
                             ("demographics_raw_gender_index", "demographics_raw", ["gender"])])
        ingestion.close_raw()
    with timer_ref.nested("create_maps"):
        for column in ("age", "gender"):
            ingestion.execute(f"CREATE TABLE {column}_map ({column} TEXT)")
            ingestion.execute(f"INSERT INTO {column}_map (rowid, {column}) VALUES (-1, ?)", (NA,))
        ingestion.attach_raw("demographics_raw")
        for column in ("gender", "age"):
            ingestion.execute(f"INSERT INTO {column}_map ({column}) SELECT DISTINCT {column} "
                              f"FROM demographics_raw.demographics_raw WHERE {column} IS NOT NULL AND {column} != ''")
        create_indexes(ingestion.cursor, [("age_map_index", "age_map", ["age"]),
                                          ("gender_map_index", "gender_map", ["gender"])])
    with timer_ref.nested("create_encoded_table"):
        ingestion.execute(
            "CREATE TABLE demographics AS "
            "SELECT r.user_id AS user_id, COALESCE(a.rowid, -1) AS age, COALESCE(g.rowid, -1) AS gender "
            "FROM demographics_raw.demographics_raw AS r "
            "LEFT JOIN age_map AS a ON a.age = r.age LEFT JOIN gender_map AS g ON g.gender = r.gender")
    with timer_ref.nested("create_index"):
        create_indexes(ingestion.cursor, [("demographics_user_id_index", "demographics", ["user_id"])])
    with timer_ref.nested("cleanup"):
        ingestion.delete_raw("demographics_raw")
    ingestion.close()


@with_timer_report
@timed("ingest_embeddings")
def ingest_embeddings(output_dir, csv_path, timer_ref=None):
    """embeddings.db: every (user id, scope, e0, e1, ...) row, stored ordered by scope, then user."""
    num_embeddings = determine_num_embeddings(csv_path)
    ingestion = _Ingestion(output_dir, "embeddings")
    columns = [("user_id", "TEXT"), ("scope", "TEXT")] + [(f"e{i}", "REAL") for i in range(num_embeddings)]
    with timer_ref.nested("import_data"):
        ingestion.import_raw(csv_path, "embeddings_raw", columns)
        ingestion.close_raw()
    with timer_ref.nested("sort_by_scope"):
        ingestion.attach_raw("embeddings_raw")
        ingestion.execute("CREATE TABLE embeddings AS SELECT * FROM embeddings_raw.embeddings_raw "
                          "ORDER BY scope, user_id")
    with timer_ref.nested("create_index"):
        create_indexes(ingestion.cursor, [("embeddings_scope_user_id_index", "embeddings", ["scope", "user_id"]),
                                          ("embeddings_user_id_index", "embeddings", ["user_id"])])
    with timer_ref.nested("cleanup"):
        ingestion.delete_raw("embeddings_raw")
    ingestion.close()
