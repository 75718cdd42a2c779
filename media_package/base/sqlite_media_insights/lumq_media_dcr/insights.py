import csv
import json
import os
import random
import struct

import numpy as np

from .db import add_noise as _add_noise
from .db import attach_database, create_cursor, create_indexes, create_udf_add_noise, execute
from .ingest import NA
from .logger import get_logger
from .timing import timed, with_timer_report

USER_ID_COLUMN = "user_id"
SEGMENT_COLUMN = "interest"
AGE_COLUMN = "age"
GENDER_COLUMN = "gender"
AUDIENCE_TYPE_COLUMN = "audience_type"
AUDIENCE_SEP = "@@"


def generate_seed():
    """The noise seed of this task: the first four bytes of the hexadecimal "RESULT_HASH_HASH" as an
    unsigned little-endian 32-bit integer."""
    return struct.unpack("<I", bytes.fromhex(os.environ["RESULT_HASH_HASH"])[:4])[0]


def split_audience_type(name):
    """(audience type, reach or none) of an audience name that may carry "@@" and a reach."""
    if AUDIENCE_SEP not in name:
        return name, None
    audience_type, reach = name.split(AUDIENCE_SEP)
    return audience_type, float(reach)


VALUE_COLUMNS = ["affinity_ratio", "share_in_overlap", "share_in_addressable_audience", "addressable_audience_size",
                 "count_users_overlap"]
ABSOLUTE_VALUE_COLUMNS = ["addressable_audience_size", "count_users_overlap"]
ATTRIBUTE_COLUMNS = [SEGMENT_COLUMN, AGE_COLUMN, GENDER_COLUMN]
SEGMENTS_FILE_NAME = "segments.json"
# The map table and its name column of each attribute in its input database.
ATTRIBUTE_MAPS = {SEGMENT_COLUMN: ("segments.segment_map", "segment"), AGE_COLUMN: ("demographics.age_map", "age"),
                  GENDER_COLUMN: ("demographics.gender_map", "gender")}


def default_aggregations(with_demographics):
    if not with_demographics:
        return [[SEGMENT_COLUMN]]
    return [[SEGMENT_COLUMN], [AGE_COLUMN], [GENDER_COLUMN], [SEGMENT_COLUMN, AGE_COLUMN],
            [SEGMENT_COLUMN, GENDER_COLUMN], [AGE_COLUMN, GENDER_COLUMN]]


def csv_file_name(audience_name, aggregation):
    """The results file of an audience and aggregation: the audience name with spaces and path
    separators replaced by "-", so that the file stays in its folder."""
    stem = audience_name
    for separator in {" ", "/", os.sep, os.altsep} - {None}:
        stem = stem.replace(separator, "-")
    return f"{stem}_{'-'.join(aggregation)}.csv"


def write_results_csv(path, columns, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.writer(f)
        writer.writerow(columns)
        writer.writerows(rows)


def _key_match(left, right, columns):
    return " AND ".join(f"{left}.{c} = {right}.{c}" for c in columns)


def _grouped_attributes(aggregation):
    """The attribute columns of a grouping by the aggregation: the grouped ones, the others as -1."""
    return ", ".join(c if c in aggregation else f"-1 AS {c}" for c in ATTRIBUTE_COLUMNS)


def _create_publisher_base(cursor, aggregations, with_demographics):
    if with_demographics:
        execute(cursor, "CREATE TABLE publisher_base AS "
                        "SELECT r.user_id AS user_id, COALESCE(s.segment, ?) AS interest, COALESCE(d.age, -1) AS age, "
                        "COALESCE(d.gender, -1) AS gender FROM relevant_users.relevant_publisher_user_ids AS r "
                        "LEFT JOIN segments.segments AS s ON s.user_id = r.user_id "
                        "LEFT JOIN demographics.demographics AS d ON d.user_id = r.user_id", (NA,))
    else:
        execute(cursor, "CREATE TABLE publisher_base AS "
                        "SELECT r.user_id AS user_id, s.segment AS interest, -2 AS age, -2 AS gender "
                        "FROM relevant_users.relevant_publisher_user_ids AS r "
                        "LEFT JOIN segments.segments AS s ON s.user_id = r.user_id")
    create_indexes(cursor, [("publisher_base_user_id_index", "publisher_base", ["user_id"])]
                   + [(f"publisher_base_aggregation_{i}_index", "publisher_base", [*aggregation, "user_id"])
                      for i, aggregation in enumerate(aggregations)])


def _create_matched(cursor, aggregations):
    execute(cursor, "CREATE TABLE matched AS "
                    "SELECT m.matching_id AS matching_id, m.audience_type AS audience_type, b.interest AS interest, "
                    "b.age AS age, b.gender AS gender FROM publisher_base AS b "
                    "JOIN overlap.matched AS m ON m.user_id = b.user_id")
    create_indexes(cursor, [("matched_matching_id_index", "matched", ["matching_id"]),
                            ("matched_audience_type_matching_id_index", "matched", ["audience_type", "matching_id"])]
                   + [(f"matched_aggregation_{i}_index", "matched", ["audience_type", *aggregation, "matching_id"])
                      for i, aggregation in enumerate(aggregations)])


def _create_audience_counts(cursor):
    execute(cursor, "CREATE TABLE matched_audience_type_count AS "
                    "SELECT audience_type, COUNT(DISTINCT matching_id) AS audience_type_count_unrounded, "
                    "add_noise(COUNT(DISTINCT matching_id)) AS audience_type_count FROM matched GROUP BY audience_type")
    create_indexes(cursor, [("matched_audience_type_count_index", "matched_audience_type_count", ["audience_type"])])


def _possible_values(cursor, with_demographics):
    values = {}
    for column in ATTRIBUTE_COLUMNS if with_demographics else [SEGMENT_COLUMN]:
        table, name = ATTRIBUTE_MAPS[column]
        values[column] = [r[0] for r in execute(cursor, f"SELECT DISTINCT {name} FROM {table} ORDER BY {name}")]
    return values


def _create_aggregation_tables(cursor, aggregation, total_publisher, thresholds, round_floats_to, timer_ref):
    """The counts, shares and affinity ratios of one aggregation, down to `affinity_ratio_rounded`."""
    keys = ATTRIBUTE_COLUMNS
    grouped = _grouped_attributes(aggregation)
    with timer_ref.nested("publisher_segment_count", tags={"aggregation": aggregation}):
        execute(cursor, f"CREATE TABLE publisher_segment_count AS SELECT {grouped}, "
                        f"add_noise(COUNT(DISTINCT user_id)) AS segment_count FROM publisher_base "
                        f"GROUP BY {', '.join(aggregation)}")
        create_indexes(cursor, [("publisher_segment_count_index", "publisher_segment_count", keys)])
    execute(cursor, "CREATE TABLE audience_type_segment AS "
                    "SELECT a.audience_type AS audience_type, p.interest AS interest, p.age AS age, p.gender AS gender "
                    "FROM overlap.advertiser_audience_type_count AS a CROSS JOIN publisher_segment_count AS p")
    execute(cursor, f"CREATE TABLE matched_segment_audience_type_count AS SELECT audience_type, {grouped}, "
                    f"add_noise(COUNT(DISTINCT matching_id)) AS segment_audience_type_count FROM matched "
                    f"GROUP BY audience_type, {', '.join(aggregation)}")
    create_indexes(cursor, [("matched_segment_audience_type_count_index", "matched_segment_audience_type_count",
                             ["audience_type", *keys])])
    execute(cursor, "CREATE TABLE share_in_addressable_audience AS SELECT interest, age, gender, "
                    "CAST(segment_count AS FLOAT) / ? AS share_in_addressable_audience FROM publisher_segment_count",
                    (total_publisher,))
    with timer_ref.nested("share_in_overlap", tags={"aggregation": aggregation}):
        execute(cursor, "CREATE TABLE share_in_overlap AS "
                        "SELECT c.audience_type AS audience_type, c.interest AS interest, c.age AS age, "
                        "c.gender AS gender, COALESCE(CAST(c.segment_audience_type_count AS FLOAT) "
                        "/ t.audience_type_count, 0) AS share_in_overlap, "
                        "t.audience_type_count_unrounded AS matched_audience_type_count_unrounded "
                        "FROM matched_segment_audience_type_count AS c "
                        "JOIN matched_audience_type_count AS t ON t.audience_type = c.audience_type")
    with timer_ref.nested("affinity_ratio", tags={"aggregation": aggregation}):
        audience_keys = ["audience_type", *keys]
        ratio = "COALESCE(e.share_in_overlap, 0.0) / NULLIF(d.share_in_addressable_audience, 0)"
        execute(cursor, f"CREATE TABLE affinity_ratio AS "
                        f"SELECT b.audience_type AS audience_type, b.interest AS interest, b.age AS age, "
                        f"b.gender AS gender, a.segment_count AS addressable_audience_size, "
                        f"COALESCE(c.segment_audience_type_count, 0) AS count_users_overlap, "
                        f"COALESCE(d.share_in_addressable_audience, 0) AS share_in_addressable_audience, "
                        f"COALESCE(e.share_in_overlap, 0.0) AS share_in_overlap, {ratio} AS affinity_ratio "
                        f"FROM audience_type_segment AS b "
                        f"LEFT JOIN share_in_addressable_audience AS d ON {_key_match('d', 'b', keys)} "
                        f"LEFT JOIN publisher_segment_count AS a ON {_key_match('a', 'b', keys)} "
                        f"LEFT JOIN share_in_overlap AS e ON {_key_match('e', 'b', audience_keys)} "
                        f"LEFT JOIN matched_segment_audience_type_count AS c ON {_key_match('c', 'b', audience_keys)} "
                        f"WHERE COALESCE(c.segment_audience_type_count, 0) >= ? "
                        f"AND COALESCE(e.matched_audience_type_count_unrounded, 0) >= ? AND {ratio} IS NOT NULL",
                thresholds)
    digits = int(round_floats_to)
    rounded = ", ".join(f"CAST(ROUND({c}, {digits}) AS FLOAT) AS {c}" for c in VALUE_COLUMNS[:3])
    execute(cursor, f"CREATE VIEW affinity_ratio_rounded AS SELECT audience_type, interest, age, gender, {rounded}, "
                    f"addressable_audience_size, count_users_overlap FROM affinity_ratio")


def _create_decoded_rows(cursor, aggregation, with_demographics, drop_na_segments):
    """`affinity_ratio_rounded_final`: the rounded rows with decoded attribute names, in output order."""
    decoded = ATTRIBUTE_COLUMNS if with_demographics else [SEGMENT_COLUMN]
    names, joins = [], []
    for column in decoded:
        table, name = ATTRIBUTE_MAPS[column]
        names.append(f"{column}_map.{name}")
        joins.append(f"LEFT JOIN {table} AS {column}_map ON {column}_map.rowid = r.{column}")
    where = ""
    if drop_na_segments and SEGMENT_COLUMN in aggregation:
        where = "WHERE r.interest IS NOT NULL AND r.interest IS NOT ?"
    decoded_columns = ", ".join(f"COALESCE({n}, ?) AS {c}" for n, c in zip(names, decoded))
    execute(cursor, f"CREATE TABLE affinity_ratio_rounded_final AS "
                    f"SELECT r.audience_type AS audience_type, {decoded_columns}, "
                    f"{', '.join('r.' + c for c in VALUE_COLUMNS)} FROM affinity_ratio_rounded AS r {' '.join(joins)} "
                    f"{where} ORDER BY r.audience_type, {', '.join(names)}",
            (NA,) * len(decoded) + ((NA,) if where else ()))


def _drop_aggregation_tables(cursor):
    for table in ("publisher_segment_count", "share_in_addressable_audience", "share_in_overlap",
                  "matched_segment_audience_type_count", "affinity_ratio_rounded_final", "affinity_ratio",
                  "audience_type_segment"):
        execute(cursor, f"DROP TABLE {table}")
    execute(cursor, "DROP VIEW affinity_ratio_rounded")


def _advertiser_audiences(cursor):
    """(code, name) of every audience of the advertiser's data, by name."""
    return execute(cursor, "SELECT c.audience_type, m.audience_type FROM overlap.advertiser_audience_type_count AS c "
                           "JOIN audiences.audience_type_map AS m ON m.rowid = c.audience_type "
                           "ORDER BY m.audience_type").fetchall()


def _compute_data_insights(db_path, segments_path, relevant_users_path, overlap_path, matching_path, audiences_path,
                           min_postmatch_postround_segment_size, min_overlap_size_in_statistics, demographics_path,
                           round_floats_to, output_dir, drop_na_segments, store_results_as_csv, aggregations_override,
                           add_noise, hide_absolute_values, timer_ref):
    get_logger().info("Starting to compute data insights")
    cursor, connection = create_cursor(db_path, output_dir)
    np.random.seed(generate_seed())
    create_udf_add_noise(connection, add_noise)
    with_demographics = demographics_path is not None
    aggregations = aggregations_override or default_aggregations(with_demographics)
    inputs = [("relevant_users", relevant_users_path), ("segments", segments_path), ("matching", matching_path),
              ("overlap", overlap_path), ("audiences", audiences_path), ("demographics", demographics_path)]
    for schema, path in inputs:
        if path is not None:
            attach_database(cursor, path, schema)
    with timer_ref.nested("publisher_base"):
        _create_publisher_base(cursor, aggregations, with_demographics)
    with timer_ref.nested("matching"):
        _create_matched(cursor, aggregations)
    with timer_ref.nested("count_audience"):
        _create_audience_counts(cursor)
    with timer_ref.nested("count_total_publisher"):
        total_publisher = execute(cursor, "SELECT COUNT(*) FROM relevant_users.relevant_publisher_user_ids")
        total_publisher = total_publisher.fetchone()[0]
        total_publisher = _add_noise(total_publisher) if add_noise else total_publisher
    if with_demographics:
        with timer_ref.nested("distinct_values"):
            possible_values = _possible_values(cursor, with_demographics)
    else:
        possible_values = dict(_possible_values(cursor, with_demographics), **{AGE_COLUMN: [], GENDER_COLUMN: []})
    thresholds = (min_postmatch_postround_segment_size or 0, min_overlap_size_in_statistics or 0)
    columns_shown = [c for c in VALUE_COLUMNS if not (hide_absolute_values and c in ABSOLUTE_VALUE_COLUMNS)]
    audiences, csv_paths = {}, {}
    for aggregation in aggregations:
        _create_aggregation_tables(cursor, aggregation, total_publisher, thresholds, round_floats_to, timer_ref)
        _create_decoded_rows(cursor, aggregation, with_demographics, drop_na_segments)
        columns = [*aggregation, *columns_shown]
        for code, name in _advertiser_audiences(cursor):
            rows = [list(r) for r in execute(cursor, f"SELECT {', '.join(columns)} FROM affinity_ratio_rounded_final "
                                                     f"WHERE audience_type = ? ORDER BY rowid", (code,))]
            audience_type, _ = split_audience_type(name)
            audiences.setdefault(name, []).append({
                "id": random.randbytes(32).hex(),
                "aggregation": [{"column": c, "possible_values": possible_values[c]} for c in aggregation],
                "audience_type": audience_type, "rows": rows, "columns": columns})
            if store_results_as_csv:
                path = os.path.join(output_dir, csv_file_name(name, aggregation))
                write_results_csv(path, columns, rows)
                csv_paths.setdefault(name, {})[tuple(aggregation)] = path
        with timer_ref.nested("cleanup", tags={"aggregation": aggregation}):
            _drop_aggregation_tables(cursor)
    with timer_ref.nested("write_segments"):
        _write_segments(output_dir, None if hide_absolute_values else total_publisher, audiences)
    connection.commit()
    connection.close()
    return csv_paths


def _write_segments(output_dir, total_publisher, audiences):
    entries = []
    for name, aggregations in audiences.items():
        audience_type, reach = split_audience_type(name)
        entry = {"audience_type": audience_type, "aggregations": aggregations}
        if reach is not None:
            entry["reach"] = reach
        entries.append(entry)
    segments = {} if total_publisher is None else {"total_publisher": total_publisher}
    segments["audiences"] = entries
    with open(os.path.join(output_dir, SEGMENTS_FILE_NAME), "w", encoding="utf-8") as f:
        json.dump(segments, f)


@with_timer_report
@timed("data_insights")
def compute_data_insights(db_path, segments_path, relevant_users_path, overlap_path, matching_path, audiences_path,
                          min_postmatch_postround_segment_size, min_overlap_size_in_statistics, demographics_path=None,
                          round_floats_to=3, output_dir="/output", drop_na_segments=True, store_results_as_csv=False,
                          aggregations_override=None, add_noise=True, timer_ref=None):
    """segments.json: per advertiser audience and aggregation of the publisher's attributes, the
    affinity ratios, shares and noisy counts of the matched users; returns the CSV files written."""
    return _compute_data_insights(db_path, segments_path, relevant_users_path, overlap_path, matching_path,
                                  audiences_path, min_postmatch_postround_segment_size, min_overlap_size_in_statistics,
                                  demographics_path, round_floats_to, output_dir, drop_na_segments,
                                  store_results_as_csv, aggregations_override, add_noise, False, timer_ref)
