import csv
import datetime
import json
import os
import secrets

from . import db
from .error import MediaDcrError
from .logger import log, logger
from .sql import create_round_integer_fn, quote_identifier


def _num_embeddings(fields):
    if fields is None:
        raise MediaDcrError.from_safe("Unable to determine number of embeddings")
    count = len(fields) - 2
    if count == 0:
        raise MediaDcrError.from_safe("Number of embeddings cannot be zero")
    return count


def determine_num_embeddings(csv_path):
    """The number of embedding values of the CSV file's first row (its fields but the user id
    and the scope)."""
    with open(csv_path, newline="") as file:
        return _num_embeddings(next(csv.reader(file), None))


def determine_num_embeddings_from_table(cursor, table):
    """The same for the first row of an embeddings table."""
    return _num_embeddings(cursor.execute(f"SELECT * FROM {db.quote_identifier(table)} LIMIT 1").fetchone())


BATCH_SIZE = 10000
NA = "N/A"


def read_batches(csv_path, batch_size=BATCH_SIZE):
    """The CSV file's rows (no header row) in lists of at most `batch_size`."""
    with open(csv_path, newline="") as file:
        batch = []
        for row in csv.reader(file):
            batch.append(row)
            if len(batch) == batch_size:
                yield batch
                batch = []
        if batch:
            yield batch


class CodeMap:
    """Codes of texts as they are first met, starting with "N/A" = -1; a new text gets the number
    of entries plus one. Without `code_empty`, an empty text reads as "N/A"."""

    def __init__(self, code_empty=True):
        self.codes = {NA: -1}
        self.code_empty = code_empty

    def code(self, text):
        if not self.code_empty and text == "":
            return -1
        if text not in self.codes:
            self.codes[text] = len(self.codes) + 1
        return self.codes[text]

    def rows(self):
        return [(code, text) for text, code in self.codes.items()]


def timed_ingestion(step):
    def run(*args, **kwargs):
        before = datetime.datetime.now()
        result = step(*args, **kwargs)
        after = datetime.datetime.now()
        log(f"Ingestion took {(after - before).seconds} seconds")
        return result
    return run


def _insert_matching_ids(cursor, ids):
    cursor.executemany('INSERT OR IGNORE INTO "matching_ids" ("matching_id") VALUES (?)', [(i,) for i in ids])


@timed_ingestion
def ingest_matching_info(output_dir, audiences_csv_path, matching_csv_path):
    db_path = os.path.join(output_dir, "matching.db")
    cursor, connection = db.create_cursor(db_path, output_dir)
    db.create_table(cursor, "matching_ids", [("matching_id", "TEXT NOT NULL UNIQUE")])
    db.create_table(cursor, "advertiser", [("matching_id", "INTEGER NOT NULL"), ("audience_type", "INTEGER NOT NULL")])
    db.execute(cursor, 'CREATE INDEX "advertiser_matching_id_index" ON "advertiser" ("matching_id")')
    db.create_table(cursor, "publisher", [("matching_id", "INTEGER NOT NULL PRIMARY KEY"),
                                          ("user_id", "TEXT NOT NULL UNIQUE")], " WITHOUT ROWID")
    db.create_table(cursor, "audience_type_map", [("audience_type", "INTEGER NOT NULL PRIMARY KEY"),
                                                  ("audience_type_str", "TEXT NOT NULL UNIQUE")])
    code_of = 'SELECT rowid FROM "matching_ids" WHERE "matching_id" = ?'
    for batch in read_batches(matching_csv_path):
        _insert_matching_ids(cursor, [row[1] for row in batch])
        cursor.executemany(f'INSERT INTO "publisher" ("user_id", "matching_id") VALUES (?, ({code_of}))', batch)
    audience_types = {}
    for batch in read_batches(audiences_csv_path):
        _insert_matching_ids(cursor, [row[0] for row in batch])
        for row in batch:
            audience_types.setdefault(row[1], len(audience_types) + 1)
        cursor.executemany(f'INSERT INTO "advertiser" ("matching_id", "audience_type") VALUES (({code_of}), ?)',
                           [(row[0], audience_types[row[1]]) for row in batch])
    cursor.executemany('INSERT INTO "audience_type_map" ("audience_type", "audience_type_str") VALUES (?, ?)',
                       [(code, text) for text, code in audience_types.items()])
    db.execute(cursor, 'DROP TABLE "matching_ids"')
    connection.commit()
    connection.close()


def ingest_coded(output_dir, csv_path, file_name, table, columns, maps, code_empty):
    """Ingests rows of a user id and coded texts: `columns` names the table's coded columns and
    `maps` the (map table, key column, text column) of each."""
    cursor, connection = db.create_cursor(os.path.join(output_dir, file_name), output_dir)
    for map_table, key, text in maps:
        db.create_table(cursor, map_table, [(key, "INTEGER NOT NULL PRIMARY KEY"), (text, "TEXT NOT NULL")],
                        " WITHOUT ROWID")
    db.create_table(cursor, table, columns)
    code_maps = [CodeMap(code_empty) for _ in maps]
    placeholders = ", ".join("?" for _ in columns)
    names = ", ".join(db.quote_identifier(name) for name, _ in columns)
    for batch in read_batches(csv_path):
        rows = [[row[0]] + [code_map.code(row[i + 1]) for i, code_map in enumerate(code_maps)] for row in batch]
        cursor.executemany(f"INSERT INTO {db.quote_identifier(table)} ({names}) VALUES ({placeholders})", rows)
    for (map_table, key, text), code_map in zip(maps, code_maps):
        cursor.executemany(f"INSERT INTO {db.quote_identifier(map_table)} ({db.quote_identifier(key)}, "
                           f"{db.quote_identifier(text)}) VALUES (?, ?)", code_map.rows())
    db.execute(cursor, f"CREATE INDEX {db.quote_identifier(table + '_user_id_index')} "
                       f"ON {db.quote_identifier(table)} (\"user_id\")")
    connection.commit()
    connection.close()



@timed_ingestion
def ingest_embeddings(output_dir, csv_path):
    num_embeddings = determine_num_embeddings(csv_path)
    db_path = os.path.join(output_dir, "embeddings.db")
    cursor, connection = db.create_cursor(db_path, output_dir)
    columns = [("user_id", "TEXT NOT NULL"), ("scope", "TEXT")] + [(f"e{i}", "REAL") for i in range(num_embeddings)]
    db.create_table(cursor, "embeddings", columns)
    connection.commit()
    db.import_csv_file(db_path, csv_path, "embeddings")
    db.execute(cursor, 'CREATE INDEX "embeddings_scope_index" ON "embeddings" ("scope")')
    connection.commit()
    connection.close()


@timed_ingestion
def ingest_segments(output_dir, csv_path):
    ingest_coded(output_dir, csv_path, "segments.db", "segments",
                 [("user_id", "TEXT NOT NULL"), ("segment", "INTEGER NOT NULL")],
                 [("segment_map", "segment", "segment_str")], True)


def ingest_demographics_data(output_dir, csv_path, code_empty):
    """The demographics; `code_empty` gives an empty age or gender a code of its own instead of
    reading it as "N/A"."""
    ingest_coded(output_dir, csv_path, "demographics.db", "demographics",
                 [("user_id", "TEXT"), ("age", "INTEGER"), ("gender", "INTEGER")],
                 [("age_mapping", "age", "age_str"), ("gender_mapping", "gender", "gender_str")], code_empty)


def compute_merged_users(db_path, relevant_users_path, matching_path, output_dir, round_counts_to, write_statistics,
                         audiences_path=None):
    """Writes `merged`, the relevant publisher users that share a matching id with an advertiser
    row, and the advertiser's `audience_type_map` into the database at `db_path`. The advertiser
    tables are those of the audiences database when `audiences_path` is given, else those of the
    matching database. With `write_statistics`, also `overlap_rounded` and `overlap.json` in
    `output_dir`: per audience type its advertiser size and overlap size, both rounded to
    `round_counts_to`."""
    cursor, connection = db.create_cursor(db_path, output_dir)
    db.attach_database(cursor, matching_path, "matching")
    db.attach_database(cursor, relevant_users_path, "relevant_users")
    advertiser_schema = "matching"
    if audiences_path is not None:
        advertiser_schema = "audiences"
        db.attach_database(cursor, audiences_path, advertiser_schema)
    advertiser = f'{quote_identifier(advertiser_schema)}."advertiser"'
    db.execute(cursor, f'''
        CREATE TABLE "merged" AS
        SELECT DISTINCT "relevant"."user_id" AS "user_id", "advertiser"."matching_id" AS "matching_id",
               "advertiser"."audience_type" AS "audience_type"
        FROM "relevant_users"."relevant_publisher_user_ids" AS "relevant"
        JOIN "matching"."publisher" AS "publisher" ON "publisher"."user_id" = "relevant"."user_id"
        JOIN {advertiser} AS "advertiser" ON "advertiser"."matching_id" = "publisher"."matching_id"
    ''')
    if write_statistics:
        _write_overlap_statistics(cursor, output_dir, round_counts_to, advertiser_schema)
    db.execute(cursor, f'CREATE TABLE "audience_type_map" AS '
                       f'SELECT * FROM {quote_identifier(advertiser_schema)}."audience_type_map"')
    connection.commit()
    for schema in dict.fromkeys(["matching", "relevant_users", advertiser_schema]):
        db.detach_database(cursor, schema)
    connection.close()


def _write_overlap_statistics(cursor, output_dir, round_counts_to, advertiser_schema):
    rounded = create_round_integer_fn(round_counts_to)
    schema = quote_identifier(advertiser_schema)
    db.execute(cursor, f'''
        CREATE TABLE "overlap_rounded" AS
        SELECT "map"."audience_type_str" AS "audience_type", "sizes"."audience_type" AS "audience_type_code",
               {rounded('"sizes"."advertiser_size"')} AS "advertiser_size",
               {rounded('COALESCE("overlaps"."overlap_size", 0)')} AS "overlap_size"
        FROM (SELECT "audience_type", COUNT(DISTINCT "matching_id") AS "advertiser_size"
              FROM {schema}."advertiser" GROUP BY "audience_type") AS "sizes"
        JOIN {schema}."audience_type_map" AS "map" ON "map"."audience_type" = "sizes"."audience_type"
        LEFT JOIN (SELECT "audience_type", COUNT(DISTINCT "matching_id") AS "overlap_size"
                   FROM "merged" GROUP BY "audience_type") AS "overlaps"
               ON "overlaps"."audience_type" = "sizes"."audience_type"
        ORDER BY "sizes"."audience_type"
    ''')
    rows = db.execute(cursor, 'SELECT "audience_type", "advertiser_size", "overlap_size" FROM "overlap_rounded" '
                              'ORDER BY "audience_type_code"').fetchall()
    statistics = {"audience_types": [{"audience_type": audience_type, "advertiser_size": advertiser_size,
                                      "overlap_size": overlap_size}
                                     for audience_type, advertiser_size, overlap_size in rows]}
    with open(os.path.join(output_dir, "overlap.json"), "w") as file:
        json.dump(statistics, file, indent=2)


AUDIENCE_SEP = "@@"
GROUPING_COLUMNS = ("interest", "age", "gender")
MEASURES = ("affinity_ratio", "share_in_overlap", "share_in_addressable_audience", "addressable_audience_size",
            "count_users_overlap")
DEMOGRAPHICS_GROUPINGS = [["interest"], ["age"], ["gender"], ["interest", "age"], ["interest", "gender"],
                          ["age", "gender"]]
# The map table and text column of each grouping column's codes, in the database attached as the schema.
CODE_MAPS = {"interest": ("segments", "segment_map", "segment", "segment_str"),
             "age": ("demographics", "age_mapping", "age", "age_str"),
             "gender": ("demographics", "gender_mapping", "gender", "gender_str")}
# The intermediate tables and views of one grouping.
GROUPING_OBJECTS = ("affinity_ratio_rounded_final", "affinity_ratio_rounded", "affinity_ratio", "share_in_overlap",
                    "share_in_addressable_audience", "matched_segment_audience_type_count",
                    "matched_segment_audience_type_count_rounded_prefiltered",
                    "matched_segment_audience_type_count_prerounded", "audience_type_segment",
                    "publisher_segment_count")


def round_half_away(count, round_counts_to):
    """The whole number `count` rounded to a multiple of `round_counts_to`, halves away from zero
    (the rounding of `create_round_integer_fn`), in integer arithmetic."""
    n = int(round_counts_to)
    quotient, remainder = divmod(abs(int(count)), n)
    rounded = (quotient + (2 * remainder >= n)) * n
    return rounded if count >= 0 else -rounded


def split_audience_type(audience_type):
    """(name, reach) of a created audience's type string "name@@reach"; (the string, None) for others.
    The reach is a number, so the last separator is the joining one, whatever the name holds."""
    if AUDIENCE_SEP not in audience_type:
        return audience_type, None
    name, reach = audience_type.rsplit(AUDIENCE_SEP, 1)
    return name, float(reach)


def _index(cursor, name, table, columns):
    db.execute(cursor, f"CREATE INDEX {quote_identifier(name)} ON {quote_identifier(table)} "
                       f"({', '.join(quote_identifier(c) for c in columns)})")


def prepare_advertiser_data(output_dir, db_path, matching_path):
    """The advertiser's rows and the row count of every audience type, from the matching database."""
    cursor, connection = db.create_cursor(db_path, output_dir)
    db.attach_database(cursor, matching_path, "matching")
    db.execute(cursor, 'CREATE TABLE "advertiser" AS SELECT "matching_id", "audience_type" FROM "matching"."advertiser"')
    _index(cursor, "advertiser_matching_id_index", "advertiser", ["matching_id"])
    db.execute(cursor, '''
        CREATE TABLE "advertiser_audience_type_count" AS
        SELECT "advertiser"."audience_type" AS "audience_type", "map"."audience_type_str" AS "audience_type_str",
               COUNT(*) AS "audience_type_count"
        FROM "matching"."advertiser" AS "advertiser"
        JOIN "matching"."audience_type_map" AS "map" ON "map"."audience_type" = "advertiser"."audience_type"
        GROUP BY "advertiser"."audience_type"
        ORDER BY "advertiser"."audience_type"
    ''')
    _index(cursor, "advertiser_audience_type_count_index", "advertiser_audience_type_count", ["audience_type"])
    connection.commit()
    db.detach_database(cursor, "matching")
    connection.close()


def prepare_advertiser_data_for_created_audiences(db_path, output_dir, created_audiences_dir,
                                                  created_audiences_config_path):
    """The same tables with the created audiences' user lists as advertiser audiences, each named
    by its audience type, "@@" and its reach, and their `audience_type_map`."""
    with open(created_audiences_config_path) as file:
        audiences = json.load(file)["activated_audiences"]
    cursor, connection = db.create_cursor(db_path, output_dir)
    type_strings = []
    for audience_type_nr, audience in enumerate(audiences):
        type_string = f"{audience['audience_type']}{AUDIENCE_SEP}{audience['reach']}"
        type_strings.append(type_string)
        db.create_table(cursor, "audience_users", [("user_id", "TEXT")])
        connection.commit()
        users_file = os.path.join(created_audiences_dir, os.path.basename(audience["users_file"]))
        db.import_csv_file(db_path, users_file, "audience_users")
        db.execute(cursor, f'CREATE TABLE "advertiser_base_{audience_type_nr}" AS '
                           f'SELECT "user_id" AS "matching_id", ? AS "audience_type" FROM "audience_users"',
                   (audience_type_nr,))
        db.execute(cursor, 'DROP TABLE "audience_users"')
        db.execute(cursor, f'CREATE TABLE "advertiser_audience_type_count_{audience_type_nr}" AS '
                           f'SELECT ? AS "audience_type", ? AS "audience_type_str", ? AS "audience_type_count"',
                   (audience_type_nr, type_string, audience["num_users"]))
    # No activated audience gives the tables without rows.
    bases = " UNION ALL ".join(f'SELECT * FROM "advertiser_base_{n}"' for n in range(len(audiences))) or \
        'SELECT NULL AS "matching_id", NULL AS "audience_type" WHERE 0'
    counts = " UNION ALL ".join(f'SELECT * FROM "advertiser_audience_type_count_{n}"' for n in range(len(audiences))) or \
        'SELECT NULL AS "audience_type", NULL AS "audience_type_str", NULL AS "audience_type_count" WHERE 0'
    db.execute(cursor, f'CREATE TABLE "advertiser" AS {bases}')
    _index(cursor, "advertiser_matching_id_index", "advertiser", ["matching_id"])
    db.execute(cursor, f'CREATE TABLE "advertiser_audience_type_count" AS {counts}')
    _index(cursor, "advertiser_audience_type_count_index", "advertiser_audience_type_count", ["audience_type"])
    for n in range(len(audiences)):
        db.execute(cursor, f'DROP TABLE "advertiser_base_{n}"')
        db.execute(cursor, f'DROP TABLE "advertiser_audience_type_count_{n}"')
    db.create_table(cursor, "audience_type_map", [("audience_type", "INTEGER NOT NULL PRIMARY KEY"),
                                                  ("audience_type_str", "TEXT NOT NULL UNIQUE")])
    cursor.executemany('INSERT INTO "audience_type_map" ("audience_type", "audience_type_str") VALUES (?, ?)',
                       [(n, type_string) for n, type_string in enumerate(type_strings)])
    connection.commit()
    connection.close()


def _create_publisher_base(cursor, with_matching, with_demographics):
    matching_id = '"publisher"."matching_id"' if with_matching else '"relevant"."user_id"'
    matching_join = ('LEFT JOIN "matching"."publisher" AS "publisher" ON "publisher"."user_id" = "relevant"."user_id"'
                     if with_matching else "")
    if with_demographics:
        columns = (f"""COALESCE("segments"."segment", '{NA}') AS "interest", """
                   'COALESCE("demographics"."age", -1) AS "age", COALESCE("demographics"."gender", -1) AS "gender"')
        demographics_join = ('LEFT JOIN "demographics"."demographics" AS "demographics" '
                             'ON "demographics"."user_id" = "relevant"."user_id"')
    else:
        columns = '"segments"."segment" AS "interest", -2 AS "age", -2 AS "gender"'
        demographics_join = ""
    db.execute(cursor, f'''
        CREATE TABLE "publisher_base" AS
        SELECT "relevant"."user_id" AS "user_id", {matching_id} AS "matching_id", {columns}
        FROM "relevant_users"."relevant_publisher_user_ids" AS "relevant"
        {matching_join}
        LEFT JOIN "segments"."segments" AS "segments" ON "segments"."user_id" = "relevant"."user_id"
        {demographics_join}
    ''')
    _index(cursor, "publisher_index_matching_column", "publisher_base", ["matching_id"])


def _group_columns(grouping, table=None):
    """The three grouping columns, those outside `grouping` as the constant -1."""
    prefix = f"{quote_identifier(table)}." if table else ""
    return ", ".join(f"{prefix}{quote_identifier(c)} AS {quote_identifier(c)}" if c in grouping
                     else f"-1 AS {quote_identifier(c)}" for c in GROUPING_COLUMNS)


def _same_group(left, right):
    return " AND ".join(f'{quote_identifier(left)}.{quote_identifier(c)} IS {quote_identifier(right)}.'
                        f'{quote_identifier(c)}' for c in GROUPING_COLUMNS)


def _compute_grouping(cursor, grouping, rounded, threshold, min_overlap, total_users, round_floats_to,
                      drop_na_segments, with_demographics, rounded_shares):
    """Builds `affinity_ratio_rounded_final` of one grouping (`compute_insights` tells the rules)."""
    group_by = ", ".join(quote_identifier(c) for c in grouping)
    db.execute(cursor, f'''
        CREATE TABLE "publisher_segment_count" AS
        SELECT {_group_columns(grouping)}, {rounded('COUNT(DISTINCT "user_id")')} AS "segment_count"
        FROM "publisher_base" GROUP BY {group_by}
    ''')
    _index(cursor, "publisher_segment_count_index", "publisher_segment_count", GROUPING_COLUMNS)
    db.execute(cursor, f'''
        CREATE {"TABLE" if rounded_shares else "VIEW"} "audience_type_segment" AS
        SELECT "types"."audience_type" AS "audience_type", "groups"."interest" AS "interest",
               "groups"."age" AS "age", "groups"."gender" AS "gender"
        FROM "advertiser_audience_type_count" AS "types" CROSS JOIN "publisher_segment_count" AS "groups"
    ''')
    db.execute(cursor, f'''
        CREATE VIEW "matched_segment_audience_type_count_prerounded" AS
        SELECT "audience_type", {_group_columns(grouping)}, COUNT(DISTINCT "matching_id") AS "count"
        FROM "matched" GROUP BY "audience_type", {group_by}
    ''')
    db.execute(cursor, f'''
        CREATE VIEW "matched_segment_audience_type_count_rounded_prefiltered" AS
        SELECT "audience_type", "interest", "age", "gender", {rounded('"count"')} AS "count"
        FROM "matched_segment_audience_type_count_prerounded"
    ''')
    db.execute(cursor, '''
        CREATE TABLE "matched_segment_audience_type_count" AS
        SELECT * FROM "matched_segment_audience_type_count_rounded_prefiltered" WHERE "count" >= ?
    ''', (0 if rounded_shares else threshold,))
    _index(cursor, "matched_segment_audience_type_count_index", "matched_segment_audience_type_count",
           ("audience_type",) + GROUPING_COLUMNS)
    db.execute(cursor, '''
        CREATE TABLE "share_in_addressable_audience" AS
        SELECT "interest", "age", "gender", CAST("segment_count" AS FLOAT) / ? AS "share_in_addressable_audience"
        FROM "publisher_segment_count"
    ''', (total_users,))
    db.execute(cursor, f'''
        CREATE TABLE "share_in_overlap" AS
        SELECT "pairs"."audience_type" AS "audience_type", "pairs"."interest" AS "interest", "pairs"."age" AS "age",
               "pairs"."gender" AS "gender",
               COALESCE(CAST("counts"."count" AS FLOAT) / "totals"."audience_type_count", 0) AS "share_in_overlap"
               {', "totals"."audience_type_count_unrounded" AS "matched_audience_type_count_unrounded"'
                if rounded_shares else ""}
        FROM "audience_type_segment" AS "pairs"
        LEFT JOIN "matched_segment_audience_type_count" AS "counts"
               ON "counts"."audience_type" = "pairs"."audience_type" AND {_same_group("counts", "pairs")}
        LEFT JOIN "matched_audience_type_count" AS "totals" ON "totals"."audience_type" = "pairs"."audience_type"
    ''')
    if rounded_shares:
        _filtered_affinity_ratios(cursor, threshold, min_overlap, round_floats_to)
    else:
        db.execute(cursor, f'''
            CREATE VIEW "affinity_ratio" AS
            SELECT "overlap"."audience_type" AS "audience_type", "overlap"."interest" AS "interest",
                   "overlap"."age" AS "age", "overlap"."gender" AS "gender", "overlap"."share_in_overlap" AS "share_in_overlap",
                   "addressable"."share_in_addressable_audience" AS "share_in_addressable_audience",
                   "overlap"."share_in_overlap" / NULLIF("addressable"."share_in_addressable_audience", 0) AS "affinity_ratio"
            FROM "share_in_overlap" AS "overlap"
            JOIN "share_in_addressable_audience" AS "addressable" ON {_same_group("addressable", "overlap")}
        ''')
        drop_na = ""
        if drop_na_segments and "interest" in grouping:
            drop_na = f"""WHERE NOT ("ratios"."interest" IS NULL OR "ratios"."interest" = '{NA}')"""
        digits = int(round_floats_to)
        db.execute(cursor, f'''
            CREATE VIEW "affinity_ratio_rounded" AS
            SELECT "ratios"."audience_type" AS "audience_type", "ratios"."interest" AS "interest", "ratios"."age" AS "age",
                   "ratios"."gender" AS "gender", ROUND("ratios"."affinity_ratio", {digits}) AS "affinity_ratio",
                   ROUND("ratios"."share_in_overlap", {digits}) AS "share_in_overlap",
                   ROUND("ratios"."share_in_addressable_audience", {digits}) AS "share_in_addressable_audience",
                   "groups"."segment_count" AS "addressable_audience_size",
                   COALESCE("counts"."count", 0) AS "count_users_overlap"
            FROM "affinity_ratio" AS "ratios"
            JOIN "publisher_segment_count" AS "groups" ON {_same_group("groups", "ratios")}
            LEFT JOIN "matched_segment_audience_type_count" AS "counts"
                   ON "counts"."audience_type" = "ratios"."audience_type" AND {_same_group("counts", "ratios")}
            {drop_na}
        ''')
    texts, joins, order = [], [], ['"ratios"."audience_type"']
    for column in GROUPING_COLUMNS if with_demographics else ("interest",):
        schema, table, code, text = CODE_MAPS[column]
        alias = quote_identifier(f"{column}_map")
        text_sql = f"{alias}.{quote_identifier(text)}"
        if rounded_shares:
            text_sql = f"COALESCE({text_sql}, '{NA}')"
        texts.append(f"{text_sql} AS {quote_identifier(column)}")
        joins.append(f"LEFT JOIN {quote_identifier(schema)}.{quote_identifier(table)} AS {alias} "
                     f"ON {alias}.{quote_identifier(code)} = \"ratios\".{quote_identifier(column)}")
        order.append(f"{alias}.{quote_identifier(text)}")
    measures = ", ".join(f'"ratios".{quote_identifier(m)} AS {quote_identifier(m)}' for m in MEASURES)
    db.execute(cursor, f'''
        CREATE TABLE "affinity_ratio_rounded_final" AS
        SELECT "ratios"."audience_type" AS "audience_type", {", ".join(texts)}, {measures}
        FROM "affinity_ratio_rounded" AS "ratios" {" ".join(joins)}
        {_final_filter(grouping, drop_na_segments) if rounded_shares else ""}
        ORDER BY {", ".join(order)}
    ''')


def _filtered_affinity_ratios(cursor, threshold, min_overlap, round_floats_to):
    """`affinity_ratio` as a table of the pairs whose rounded count reaches `threshold` and whose
    audience has at least `min_overlap` matched users, and its rounding `affinity_ratio_rounded`."""
    db.execute(cursor, f'''
        CREATE TABLE "affinity_ratio" AS
        SELECT "pairs"."audience_type" AS "audience_type", "pairs"."interest" AS "interest", "pairs"."age" AS "age",
               "pairs"."gender" AS "gender", "groups"."segment_count" AS "addressable_audience_size",
               COALESCE("counts"."count", 0) AS "count_users_overlap",
               COALESCE("addressable"."share_in_addressable_audience", 0) AS "share_in_addressable_audience",
               COALESCE("overlap"."share_in_overlap", 0.0) AS "share_in_overlap",
               "overlap"."share_in_overlap" / NULLIF("addressable"."share_in_addressable_audience", 0)
                   AS "affinity_ratio"
        FROM "audience_type_segment" AS "pairs"
        JOIN "publisher_segment_count" AS "groups" ON {_same_group("groups", "pairs")}
        LEFT JOIN "matched_segment_audience_type_count" AS "counts"
               ON "counts"."audience_type" = "pairs"."audience_type" AND {_same_group("counts", "pairs")}
        LEFT JOIN "share_in_addressable_audience" AS "addressable" ON {_same_group("addressable", "pairs")}
        LEFT JOIN "share_in_overlap" AS "overlap"
               ON "overlap"."audience_type" = "pairs"."audience_type" AND {_same_group("overlap", "pairs")}
        WHERE COALESCE("counts"."count", 0) >= ?
          AND COALESCE("overlap"."matched_audience_type_count_unrounded", 0) >= ?
    ''', (threshold, min_overlap))
    digits = int(round_floats_to)
    db.execute(cursor, f'''
        CREATE VIEW "affinity_ratio_rounded" AS
        SELECT "audience_type", "interest", "age", "gender", ROUND("affinity_ratio", {digits}) AS "affinity_ratio",
               ROUND("share_in_overlap", {digits}) AS "share_in_overlap",
               ROUND("share_in_addressable_audience", {digits}) AS "share_in_addressable_audience",
               "addressable_audience_size", "count_users_overlap"
        FROM "affinity_ratio"
    ''')


def _final_filter(grouping, drop_na_segments):
    """Leaves out the groups of no segment, when asked to."""
    if not (drop_na_segments and "interest" in grouping):
        return ""
    return f"""WHERE NOT ("ratios"."interest" IS NULL OR "ratios"."interest" = '{NA}')"""


def csv_path(output_dir, type_string, grouping):
    safe_name = type_string.replace(" ", "-").replace("/", "-").replace(os.sep, "-")
    return os.path.join(output_dir, f"{safe_name}_{'-'.join(grouping)}.csv")


def _write_csv(path, columns, rows, header_always):
    with open(path, "w", newline="") as file:
        writer = csv.writer(file)
        if rows or header_always:
            writer.writerow(columns)
        writer.writerows(rows)
    logger.info(f"Stored csv at '{path}'")


def _drop_grouping_objects(cursor):
    """Drops the tables and views of one grouping, each as the kind it was made."""
    for name, kind in cursor.execute("SELECT name, type FROM sqlite_master WHERE name IN "
                                     f"({', '.join('?' for _ in GROUPING_OBJECTS)})", GROUPING_OBJECTS).fetchall():
        db.execute(cursor, f"DROP {kind.upper()} {quote_identifier(name)}")


def compute_insights(db_path, segments_path, relevant_users_path, matching_path, demographics_path,
                     min_postmatch_postround_segment_size, min_overlap_size_in_statistics, round_floats_to,
                     round_counts_to, output_dir, drop_na_segments, store_results_as_csv, aggregations_override,
                     rounded_shares, total_half_even=True):
    """Writes `overlap.json` and `segments.json` into `output_dir`: the overlap of every audience
    type and its affinities by segment, age and gender. Returns per audience type string the CSV
    file of each grouping (none unless `store_results_as_csv`).

    Without `rounded_shares` (build 0.1.0) the overlap sizes are exact, the share in overlap
    divides a rounded count by the exact audience size and groups below the threshold stay with
    zeros. With it (build 0.2.0) every count that enters a share is rounded, audiences with fewer
    than `min_overlap_size_in_statistics` matched users report an overlap of 0 and no rows, and
    groups below the thresholds are left out. `total_half_even` rounds the number of relevant
    publisher users with Python's `round` (halves to even, build 0.2.0); without it (build 0.3.0)
    the total is rounded like every other count, halves away from zero, so that a group can never
    outnumber the total it is a share of."""
    if rounded_shares and round_counts_to and min_overlap_size_in_statistics is not None:
        assert min_overlap_size_in_statistics >= round_counts_to, \
            "Min overlap by audience size must be at least the bucket size"
    with_demographics = demographics_path is not None
    if aggregations_override is not None:
        groupings = aggregations_override
    else:
        groupings = DEMOGRAPHICS_GROUPINGS if with_demographics else [["interest"]]
    rounded = create_round_integer_fn(round_counts_to)
    threshold = min_postmatch_postround_segment_size or 0
    min_overlap = min_overlap_size_in_statistics or 0

    cursor, connection = db.create_cursor(db_path, output_dir)
    db.attach_database(cursor, relevant_users_path, "relevant_users")
    db.attach_database(cursor, segments_path, "segments")
    if matching_path is not None:
        db.attach_database(cursor, matching_path, "matching")
    if with_demographics:
        db.attach_database(cursor, demographics_path, "demographics")

    _create_publisher_base(cursor, matching_path is not None, with_demographics)
    db.execute(cursor, '''
        CREATE TABLE "matched" AS
        SELECT "advertiser"."matching_id" AS "matching_id", "advertiser"."audience_type" AS "audience_type",
               "base"."interest" AS "interest", "base"."age" AS "age", "base"."gender" AS "gender"
        FROM "advertiser" JOIN "publisher_base" AS "base" ON "base"."matching_id" = "advertiser"."matching_id"
    ''')
    if rounded_shares:
        distinct = 'COUNT(DISTINCT "matching_id")'
        counts = f'{distinct} AS "audience_type_count_unrounded", {rounded(distinct)} AS "audience_type_count"'
    else:
        counts = 'COUNT(DISTINCT "matching_id") AS "audience_type_count"'
    db.execute(cursor, f'CREATE TABLE "matched_audience_type_count" AS SELECT "audience_type", {counts} '
                       'FROM "matched" GROUP BY "audience_type"')
    _index(cursor, "matched_audience_type_count_index", "matched_audience_type_count", ["audience_type"])

    if rounded_shares:
        advertiser_size = rounded('"types"."audience_type_count"')
        sizes = (f'{advertiser_size}, COALESCE("matched"."audience_type_count", 0)', '"types"."audience_type_str"')
    else:
        sizes = ('"types"."audience_type_count", COALESCE("matched"."audience_type_count", 0)', '"types"."rowid"')
    statistics = db.execute(cursor, f'''
        SELECT "types"."audience_type_str", {sizes[0]}
        FROM "advertiser_audience_type_count" AS "types"
        LEFT JOIN "matched_audience_type_count" AS "matched" ON "matched"."audience_type" = "types"."audience_type"
        ORDER BY {sizes[1]}
    ''').fetchall()
    if rounded_shares:
        statistics = [(kind, size, overlap if overlap >= min_overlap else 0) for kind, size, overlap in statistics]
    with open(os.path.join(output_dir, "overlap.json"), "w") as file:
        json.dump({"overlap_statistics": [{"audience_type": type_string, "advertiser_size": advertiser_size,
                                           "overlap_size": overlap_size}
                                          for type_string, advertiser_size, overlap_size in statistics]},
                  file, indent=2)

    total_users = db.execute(cursor, 'SELECT COUNT(*) FROM "relevant_users"."relevant_publisher_user_ids"').fetchone()[0]
    if rounded_shares and round_counts_to:
        total_users = (int(round(total_users / round_counts_to) * round_counts_to) if total_half_even
                       else round_half_away(total_users, round_counts_to))
        logger.info(f"Rounded number of distinct users: {total_users}")
    possible_values = {column: [] for column in GROUPING_COLUMNS}
    for column in GROUPING_COLUMNS if with_demographics else ("interest",):
        schema, table, _, text = CODE_MAPS[column]
        possible_values[column] = [row[0] for row in db.execute(
            cursor, f"SELECT DISTINCT {quote_identifier(text)} FROM {quote_identifier(schema)}.{quote_identifier(table)} "
                    f"ORDER BY {quote_identifier(text)}").fetchall()]

    audience_types = db.execute(cursor, 'SELECT "audience_type", "audience_type_str" FROM "advertiser_audience_type_count" '
                                        'ORDER BY "audience_type_str"').fetchall()
    aggregations = {type_string: [] for _, type_string in audience_types}
    csv_paths = {type_string: {} for _, type_string in audience_types}
    for grouping in groupings:
        _compute_grouping(cursor, grouping, rounded, threshold, min_overlap, total_users, round_floats_to,
                          drop_na_segments, with_demographics, rounded_shares)
        columns = list(grouping) + list(MEASURES)
        selected = ", ".join(quote_identifier(c) for c in columns)
        for code, type_string in audience_types:
            rows = [list(row) for row in db.execute(
                cursor, f'SELECT {selected} FROM "affinity_ratio_rounded_final" WHERE "audience_type" = ? '
                        f'ORDER BY "rowid"', (code,)).fetchall()]
            name, _ = split_audience_type(type_string)
            aggregations[type_string].append({
                "id": secrets.token_hex(32),
                "aggregation": [{"column": c, "possible_values": possible_values[c]} for c in grouping],
                "audience_type": name,
                "rows": rows,
                "columns": columns,
            })
            if store_results_as_csv:
                path = csv_path(output_dir, type_string, grouping)
                _write_csv(path, columns, rows, header_always=rounded_shares)
                csv_paths[type_string]["-".join(grouping)] = path
        _drop_grouping_objects(cursor)
    connection.commit()
    connection.close()

    audiences = []
    for _, type_string in audience_types:
        name, reach = split_audience_type(type_string)
        audience = {"audience_type": name, "aggregations": aggregations[type_string]}
        if reach is not None:
            audience["reach"] = reach
        audiences.append(audience)
    with open(os.path.join(output_dir, "segments.json"), "w") as file:
        json.dump({"audiences": audiences}, file)
    return csv_paths


# The dataframe form of the insights.


def read_advertiser_frame(csv_path):
    """The advertiser's (`match_key`, `audience_type`) rows of a headerless CSV file."""
    import pandas as pd
    frame = pd.read_csv(csv_path, header=None, names=["match_key", "audience_type"], dtype=str,
                        keep_default_na=False)
    return {"advertiser_audiences": frame}


def read_advertiser_data_from_created_audiences(created_audiences_dir, created_audiences_config_path):
    import pandas as pd
    with open(created_audiences_config_path) as file:
        audiences = json.load(file)["activated_audiences"]
    frames = []
    for audience in audiences:
        path = os.path.join(created_audiences_dir, os.path.basename(audience["users_file"]))
        frame = pd.read_csv(path, header=None, names=["match_key"], dtype=str, keep_default_na=False)
        frame["audience_type"] = f"{audience['audience_type']}{AUDIENCE_SEP}{audience['reach']}"
        frames.append(frame)
    columns = ["match_key", "audience_type"]
    return {"advertiser_audiences": pd.concat(frames) if frames else pd.DataFrame(columns=columns)}


def _read_frame(path, names):
    import pandas as pd
    return pd.read_csv(path, header=None, names=names, dtype=str, keep_default_na=False)


def read_publisher_frames(segments_path, demographics_path=None, embeddings_path=None, num_embeddings=None,
                        matching_path=None):
    frames = {"segments": _read_frame(segments_path, ["user_id", "interest"])}
    if demographics_path is not None:
        frames["demographics"] = _read_frame(demographics_path, ["user_id", "age", "gender"])
    if embeddings_path is not None and num_embeddings:
        frames["embeddings"] = _read_frame(embeddings_path, ["user_id", "scope"] + [f"e{i}" for i in range(num_embeddings)])
    if matching_path is not None:
        frames["matching"] = _read_frame(matching_path, ["user_id", "match_key"])
    else:
        import pandas as pd
        users = pd.concat([frame["user_id"] for frame in frames.values()]).drop_duplicates()
        frames["matching"] = pd.DataFrame({"user_id": users, "match_key": users})
    return frames


def filter_dfs(frames, users):
    """Every frame with a `user_id` column, restricted to `users`."""
    return {name: frame[frame["user_id"].isin(users)] if "user_id" in frame.columns else frame
            for name, frame in frames.items()}


def _round_count(count, round_counts_to):
    if not round_counts_to:
        return count
    return int(round(count / round_counts_to) * round_counts_to)


def compute_insights_frames(advertiser_data, segments_path, demographics_path, matching_path, embeddings_path,
                            num_embeddings, round_counts_to, round_floats_to, min_postmatch_postround_segment_size,
                            drop_na_segments, include_count_users_overlap, output_dir, aggregations_override,
                            min_overlap_size_in_statistics, rounded_shares):
    """The measures of `compute_insights` with dataframes: one CSV file per audience type and
    grouping, their paths returned per audience type and grouping. `rounded_shares` as there:
    the numbers of users rounded like the counts, rows without an affinity ratio left out, and
    audiences below `min_overlap_size_in_statistics` matched users without rows."""
    publisher = read_publisher_frames(segments_path, demographics_path, embeddings_path, num_embeddings, matching_path)
    if "embeddings" in publisher:
        considered = publisher["embeddings"]["user_id"].unique()
        insights = publisher["embeddings"][["user_id"]].merge(publisher["segments"], on="user_id", how="left")
        insights["interest"] = insights["interest"].fillna(NA)
    else:
        considered = publisher["segments"]["user_id"].unique()
        insights = publisher["segments"]
    if "demographics" in publisher:
        insights = insights.merge(publisher["demographics"], on="user_id", how="left").fillna(NA)
        groupings = DEMOGRAPHICS_GROUPINGS
    else:
        groupings = [["interest"]]
    if aggregations_override is not None:
        groupings = aggregations_override
    frames = filter_dfs(dict(publisher, insights=insights), considered)
    insights, matching = frames["insights"], frames["matching"]
    advertiser = advertiser_data["advertiser_audiences"]
    threshold = min_postmatch_postround_segment_size or 0
    os.makedirs(output_dir, exist_ok=True)
    paths = {}
    for audience_type in advertiser["audience_type"].drop_duplicates():
        keys = advertiser[advertiser["audience_type"] == audience_type]["match_key"]
        matched_users = matching[matching["match_key"].isin(keys)]["user_id"]
        n_all = insights["user_id"].nunique()
        matched = insights[insights["user_id"].isin(matched_users)]
        n_overlap_unrounded = n_overlap = matched["user_id"].nunique()
        if rounded_shares:
            n_all = _round_count(n_all, round_counts_to)
            n_overlap = _round_count(n_overlap, round_counts_to)
        paths[audience_type] = {}
        for grouping in groupings:
            counts = insights.groupby(grouping)["user_id"].nunique().rename("count_users_all")
            overlap = matched.groupby(grouping)["user_id"].nunique().rename("count_users_overlap")
            result = counts.to_frame().join(overlap, how="left").fillna({"count_users_overlap": 0}).reset_index()
            result["count_users_all"] = result["count_users_all"].map(lambda c: _round_count(c, round_counts_to))
            result["count_users_overlap"] = result["count_users_overlap"].map(
                lambda c: _round_count(c, round_counts_to))
            result = result[result["count_users_overlap"] >= threshold]
            result["share_in_addressable_audience"] = result["count_users_all"] / n_all
            result["share_in_overlap"] = result["count_users_overlap"] / n_overlap if n_overlap else 0.0
            result["affinity_ratio"] = result["share_in_overlap"] / result["share_in_addressable_audience"]
            result["addressable_audience_size"] = result["count_users_all"]
            measures = [m for m in MEASURES if include_count_users_overlap or m != "count_users_overlap"]
            result = result[list(grouping) + measures]
            if drop_na_segments and "interest" in result.columns:
                result = result[result["interest"] != NA]
            if rounded_shares:
                result = result[result["affinity_ratio"].notna()]
                if min_overlap_size_in_statistics is not None and n_overlap_unrounded < min_overlap_size_in_statistics:
                    result = result.iloc[0:0]
            result = result.round(round_floats_to)
            if "count_users_overlap" in result.columns:
                result["count_users_overlap"] = result["count_users_overlap"].astype(int)
            path = csv_path(output_dir, audience_type, grouping)
            result.to_csv(path, index=False)
            paths[audience_type]["-".join(grouping)] = path
    return paths
