import csv
import json
import os
import secrets

from . import db
from .logger import logger
from .sql import create_round_integer_fn, quote_identifier

NA = "N/A"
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
GROUPING_TABLES = ("publisher_segment_count", "matched_segment_audience_type_count", "share_in_addressable_audience",
                   "share_in_overlap", "affinity_ratio_rounded_final")
GROUPING_VIEWS = ("audience_type_segment", "matched_segment_audience_type_count_prerounded",
                  "matched_segment_audience_type_count_rounded_prefiltered", "affinity_ratio", "affinity_ratio_rounded")


def split_audience_type(audience_type):
    """(name, reach) of a created audience's type string "name@@reach"; (the string, None) for others."""
    if AUDIENCE_SEP not in audience_type:
        return audience_type, None
    name, reach = audience_type.split(AUDIENCE_SEP)
    return name, float(reach)


def _index(cursor, name, table, columns):
    db.execute(cursor, f"CREATE INDEX {quote_identifier(name)} ON {quote_identifier(table)} "
                       f"({', '.join(quote_identifier(c) for c in columns)})")


def prepare_advertiser_data(output_dir, db_path, matching_path):
    """The advertiser's rows and the row count of every audience type, from the matching database."""
    cursor, connection = db.create_cursor(db_path, output_dir)
    db.attach(cursor, matching_path, "matching")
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
    db.detach(cursor, "matching")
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
                   audience_type_nr)
        db.execute(cursor, 'DROP TABLE "audience_users"')
        db.execute(cursor, f'CREATE TABLE "advertiser_audience_type_count_{audience_type_nr}" AS '
                           f'SELECT ? AS "audience_type", ? AS "audience_type_str", ? AS "audience_type_count"',
                   audience_type_nr, type_string, audience["num_users"])
    bases = " UNION ALL ".join(f'SELECT * FROM "advertiser_base_{n}"' for n in range(len(audiences)))
    counts = " UNION ALL ".join(f'SELECT * FROM "advertiser_audience_type_count_{n}"' for n in range(len(audiences)))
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


def _compute_grouping(cursor, grouping, rounded, threshold, total_users, round_floats_to, drop_na_segments,
                      with_demographics):
    """Builds `affinity_ratio_rounded_final` of one grouping."""
    group_by = ", ".join(quote_identifier(c) for c in grouping)
    db.execute(cursor, f'''
        CREATE TABLE "publisher_segment_count" AS
        SELECT {_group_columns(grouping)}, {rounded('COUNT(DISTINCT "user_id")')} AS "segment_count"
        FROM "publisher_base" GROUP BY {group_by}
    ''')
    _index(cursor, "publisher_segment_count_index", "publisher_segment_count", GROUPING_COLUMNS)
    db.execute(cursor, '''
        CREATE VIEW "audience_type_segment" AS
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
    ''', threshold)
    _index(cursor, "matched_segment_audience_type_count_index", "matched_segment_audience_type_count",
           ("audience_type",) + GROUPING_COLUMNS)
    db.execute(cursor, '''
        CREATE TABLE "share_in_addressable_audience" AS
        SELECT "interest", "age", "gender", CAST("segment_count" AS FLOAT) / ? AS "share_in_addressable_audience"
        FROM "publisher_segment_count"
    ''', total_users)
    db.execute(cursor, f'''
        CREATE TABLE "share_in_overlap" AS
        SELECT "pairs"."audience_type" AS "audience_type", "pairs"."interest" AS "interest", "pairs"."age" AS "age",
               "pairs"."gender" AS "gender",
               COALESCE(CAST("counts"."count" AS FLOAT) / "totals"."audience_type_count", 0) AS "share_in_overlap"
        FROM "audience_type_segment" AS "pairs"
        LEFT JOIN "matched_segment_audience_type_count" AS "counts"
               ON "counts"."audience_type" = "pairs"."audience_type" AND {_same_group("counts", "pairs")}
        LEFT JOIN "matched_audience_type_count" AS "totals" ON "totals"."audience_type" = "pairs"."audience_type"
    ''')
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
        texts.append(f"{alias}.{quote_identifier(text)} AS {quote_identifier(column)}")
        joins.append(f"LEFT JOIN {quote_identifier(schema)}.{quote_identifier(table)} AS {alias} "
                     f"ON {alias}.{quote_identifier(code)} = \"ratios\".{quote_identifier(column)}")
        order.append(f"{alias}.{quote_identifier(text)}")
    measures = ", ".join(f'"ratios".{quote_identifier(m)} AS {quote_identifier(m)}' for m in MEASURES)
    db.execute(cursor, f'''
        CREATE TABLE "affinity_ratio_rounded_final" AS
        SELECT "ratios"."audience_type" AS "audience_type", {", ".join(texts)}, {measures}
        FROM "affinity_ratio_rounded" AS "ratios" {" ".join(joins)}
        ORDER BY {", ".join(order)}
    ''')


def _csv_path(output_dir, type_string, grouping):
    safe_name = type_string.replace(" ", "-").replace("/", "-").replace(os.sep, "-")
    return os.path.join(output_dir, f"{safe_name}_{'-'.join(grouping)}.csv")


def _write_csv(path, columns, rows):
    with open(path, "w", newline="") as file:
        writer = csv.writer(file)
        if rows:
            writer.writerow(columns)
        writer.writerows(rows)
    logger.info(f"Stored csv at '{path}'")


def _drop_grouping_objects(cursor):
    for view in GROUPING_VIEWS:
        db.execute(cursor, f"DROP VIEW IF EXISTS {quote_identifier(view)}")
    for table in GROUPING_TABLES:
        db.execute(cursor, f"DROP TABLE IF EXISTS {quote_identifier(table)}")


def compute_data_insights(db_path, segments_path, relevant_users_path, matching_path=None, demographics_path=None,
                          min_postmatch_postround_segment_size=None, round_floats_to=3, round_counts_to=None,
                          output_dir="/output", drop_na_segments=True, store_results_as_csv=False,
                          aggregations_override=None):
    """Writes `overlap.json` and `segments.json` into `output_dir`: the overlap of every audience
    type and its affinities by segment, age and gender. Returns per audience type string the CSV
    file of each grouping (none unless `store_results_as_csv`)."""
    with_demographics = demographics_path is not None
    if aggregations_override is not None:
        groupings = aggregations_override
    else:
        groupings = DEMOGRAPHICS_GROUPINGS if with_demographics else [["interest"]]
    rounded = create_round_integer_fn(round_counts_to)
    threshold = min_postmatch_postround_segment_size or 0

    cursor, connection = db.create_cursor(db_path, output_dir)
    db.attach(cursor, relevant_users_path, "relevant_users")
    db.attach(cursor, segments_path, "segments")
    if matching_path is not None:
        db.attach(cursor, matching_path, "matching")
    if with_demographics:
        db.attach(cursor, demographics_path, "demographics")

    _create_publisher_base(cursor, matching_path is not None, with_demographics)
    db.execute(cursor, '''
        CREATE TABLE "matched" AS
        SELECT "advertiser"."matching_id" AS "matching_id", "advertiser"."audience_type" AS "audience_type",
               "base"."interest" AS "interest", "base"."age" AS "age", "base"."gender" AS "gender"
        FROM "advertiser" JOIN "publisher_base" AS "base" ON "base"."matching_id" = "advertiser"."matching_id"
    ''')
    db.execute(cursor, 'CREATE TABLE "matched_audience_type_count" AS SELECT "audience_type", '
                       'COUNT(DISTINCT "matching_id") AS "audience_type_count" FROM "matched" GROUP BY "audience_type"')
    _index(cursor, "matched_audience_type_count_index", "matched_audience_type_count", ["audience_type"])

    statistics = db.execute(cursor, '''
        SELECT "types"."audience_type_str", "types"."audience_type_count", COALESCE("matched"."audience_type_count", 0)
        FROM "advertiser_audience_type_count" AS "types"
        LEFT JOIN "matched_audience_type_count" AS "matched" ON "matched"."audience_type" = "types"."audience_type"
        ORDER BY "types"."rowid"
    ''').fetchall()
    with open(os.path.join(output_dir, "overlap.json"), "w") as file:
        json.dump({"overlap_statistics": [{"audience_type": type_string, "advertiser_size": advertiser_size,
                                           "overlap_size": overlap_size}
                                          for type_string, advertiser_size, overlap_size in statistics]},
                  file, indent=2)

    total_users = db.execute(cursor, 'SELECT COUNT(*) FROM "relevant_users"."relevant_publisher_user_ids"').fetchone()[0]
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
        _compute_grouping(cursor, grouping, rounded, threshold, total_users, round_floats_to, drop_na_segments,
                          with_demographics)
        columns = list(grouping) + list(MEASURES)
        selected = ", ".join(quote_identifier(c) for c in columns)
        for code, type_string in audience_types:
            rows = [list(row) for row in db.execute(
                cursor, f'SELECT {selected} FROM "affinity_ratio_rounded_final" WHERE "audience_type" = ? '
                        f'ORDER BY "rowid"', code).fetchall()]
            name, _ = split_audience_type(type_string)
            aggregations[type_string].append({
                "id": secrets.token_hex(32),
                "aggregation": [{"column": c, "possible_values": possible_values[c]} for c in grouping],
                "audience_type": name,
                "rows": rows,
                "columns": columns,
            })
            if store_results_as_csv:
                path = _csv_path(output_dir, type_string, grouping)
                _write_csv(path, columns, rows)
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
