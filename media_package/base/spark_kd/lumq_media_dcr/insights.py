"""How strongly each audience's matched users are over- or under-represented per segment, age and
gender bucket among the publisher's users, with noise, rounding and suppression of small counts."""
import json
import os
import secrets

from .config import RESULT_MODELS_FROM_API_PACKAGE
from .ingest import NA
from .logger import get_logger
from .overlap import OverlapMetadata
from .rounding import (AUDIENCE_ROUNDING, ROUND_FLOATS_TO, SEGMENT_ROUNDING, make_add_noise_fn, result_hash_seed,
                       round_audience_size, round_segment_size)
from .timing import timed, with_timer_report

__all__ = ["USER_ID_COLUMN", "SEGMENT_COLUMN", "AGE_COLUMN", "GENDER_COLUMN", "AUDIENCE_TYPE_COLUMN",
           "compute_data_insights", "generate_seed", "default_aggregations", "insights_columns",
           "insights_csv_file_name", "shown_audience_types", "aggregation_rows"]

if RESULT_MODELS_FROM_API_PACKAGE:  # the model clients read this module's results with
    from lumq_media_dcr_api import ComputeInsightsResult

    __all__ += ["ComputeInsightsResult"]

USER_ID_COLUMN = "user_id"
SEGMENT_COLUMN = "interest"
AGE_COLUMN = "age"
GENDER_COLUMN = "gender"
AUDIENCE_TYPE_COLUMN = "audience_type"
INSIGHTS_FILE = "segments.json"
MEASURE_COLUMNS = ["affinity_ratio", "share_in_overlap", "share_in_matchable_audience"]
SIZE_COLUMN = "addressable_audience_size"


def generate_seed():
    """The task's seed from "RESULT_HASH_HASH"; fails when the variable is not set."""
    seed = result_hash_seed()
    if seed is None:
        raise KeyError("RESULT_HASH_HASH")
    return seed


def default_aggregations(has_demographics):
    if not has_demographics:
        return [[SEGMENT_COLUMN]]
    return [[SEGMENT_COLUMN], [AGE_COLUMN], [GENDER_COLUMN], [SEGMENT_COLUMN, AGE_COLUMN],
            [SEGMENT_COLUMN, GENDER_COLUMN], [AGE_COLUMN, GENDER_COLUMN]]


def insights_columns(aggregation, hide_absolute_values):
    return list(aggregation) + MEASURE_COLUMNS + ([] if hide_absolute_values else [SIZE_COLUMN])


def insights_csv_file_name(audience_type, aggregation):
    """The CSV file of an audience type's aggregation; a "/" of the audience type becomes "-" like a
    space, so the file stays in its folder."""
    return audience_type.replace(" ", "-").replace("/", "-") + "_" + "-".join(aggregation) + ".csv"


def shown_audience_types(metadata, add_noise, audience_rounding_factor=AUDIENCE_ROUNDING):
    """{audience type: shown} in the metadata's order; a type whose overlap shows as 0 is not: the
    noised overlap as the overlap rounded it, else the exact one rounded to the insights' factor."""
    shown = {}
    for audience_type, count in metadata.audiences.items():
        overlap = (count.overlap_count_noised_rounded if add_noise
                   else round_audience_size(count.overlap_count, audience_rounding_factor))
        shown[audience_type] = overlap != 0
    return shown


def _aggregation_entry(audience_type, aggregation, possible_values, rows, columns):
    return {"id": secrets.token_bytes(32).hex(),
            "aggregation": [{"column": c, "possible_values": possible_values[c]} for c in aggregation],
            "audience_type": audience_type, "rows": rows, "columns": columns}


def _sort_key(values):
    return tuple("" if v is None else str(v) for v in values)


def aggregation_rows(audience_types, shown, buckets, audience_buckets, audience_counts, total_matchable_noised,
                     noise, audience_rounding_factor=AUDIENCE_ROUNDING, segment_rounding_factor=SEGMENT_ROUNDING,
                     round_floats_to=ROUND_FLOATS_TO, drop_na_segment_at=None):
    """The rows of one aggregation per audience type, from distinct-user counts collected on the
    driver: `buckets` {bucket values: (users, matchable users)}, `audience_buckets` {(audience type,
    bucket values): users}, `audience_counts` {audience type: noised users}. Every count is noised
    once, in sorted order, and the thresholds apply to the noised value. A row is (bucket values...,
    affinity ratio, share in overlap, share in matchable audience, addressable audience size)."""
    bucket_counts = {}
    for values in sorted(buckets, key=_sort_key):
        users, matchable_users = buckets[values]
        bucket_counts[values] = (noise(users), noise(matchable_users))
    audience_bucket_counts = {key: noise(audience_buckets[key])
                              for key in sorted(audience_buckets, key=lambda k: (k[0], _sort_key(k[1])))}
    rows = {audience_type: [] for audience_type in audience_types}
    for audience_type in sorted(audience_types):
        if not shown[audience_type]:
            continue
        audience_count = audience_counts.get(audience_type)
        for values in sorted(bucket_counts, key=_sort_key):
            if drop_na_segment_at is not None and values[drop_na_segment_at] in (None, NA):
                continue
            segment_count, matchable_segment_count = bucket_counts[values]
            share_in_matchable = matchable_segment_count / total_matchable_noised if total_matchable_noised else None
            audience_bucket_count = audience_bucket_counts.get((audience_type, values))
            share_in_overlap = (audience_bucket_count / audience_count
                                if audience_bucket_count is not None and audience_count else 0.0)
            if not share_in_matchable:
                continue
            affinity_ratio = share_in_overlap / share_in_matchable
            if round_segment_size(audience_bucket_count or 0, segment_rounding_factor) <= 0:
                continue
            size = round_audience_size(segment_count, audience_rounding_factor)
            if size <= 0:
                continue
            rows[audience_type].append(list(values) + [round(affinity_ratio, round_floats_to),
                                                       round(share_in_overlap, round_floats_to),
                                                       round(share_in_matchable, round_floats_to), size])
    return rows


def _na_if_blank(column):
    from pyspark.sql import functions as F

    return F.when(column.isNull() | (F.trim(column) == ""), F.lit(NA)).otherwise(column)


def _collect_counts(df, key_columns, count_columns):
    return {tuple(row[c] for c in key_columns): tuple(row[c] for c in count_columns) for row in df.collect()}


@with_timer_report
@timed("data_insights")
def compute_data_insights(segments_path, relevant_users_path, overlap_path, matching_path, ss,
                          audience_rounding_factor=AUDIENCE_ROUNDING, segment_rounding_factor=SEGMENT_ROUNDING,
                          demographics_path=None, round_floats_to=ROUND_FLOATS_TO, output_dir="/output",
                          temp_dir="/scratch", drop_na_segments=True, store_results_as_csv=False,
                          aggregations_override=None, add_noise=True, hide_absolute_values_from_insights=False,
                          timer_ref=None):
    """Writes "segments.json"; returns {audience type: {aggregation columns: CSV path}} (filled with
    `store_results_as_csv`). Counts are distinct users taken with Spark and noised on the driver."""
    from pyspark.sql import functions as F

    get_logger().info("Starting to compute data insights")
    noise, _ = make_add_noise_fn(add_noise, generate_seed())
    metadata = OverlapMetadata.load(os.path.dirname(overlap_path.rstrip("/")))
    shown = shown_audience_types(metadata, add_noise, audience_rounding_factor)
    audience_types = list(shown)
    has_demographics = demographics_path is not None
    aggregations = aggregations_override or default_aggregations(has_demographics)

    segments_df = ss.read.parquet(segments_path)
    overlap_df = ss.read.parquet(overlap_path)
    demographics_df = ss.read.parquet(demographics_path) if has_demographics else None
    relevant_df = ss.read.parquet(relevant_users_path).select(USER_ID_COLUMN).distinct().cache()
    matchable_df = (ss.read.parquet(matching_path).select(USER_ID_COLUMN).distinct()
                    .join(relevant_df, on=USER_ID_COLUMN, how="inner").cache())
    cached = [relevant_df, matchable_df]

    with timer_ref.nested("publisher_base"):
        base = relevant_df.join(segments_df.withColumnRenamed("segment", SEGMENT_COLUMN), on=USER_ID_COLUMN, how="left")
        if has_demographics:
            base = base.join(demographics_df.select(USER_ID_COLUMN, AGE_COLUMN, GENDER_COLUMN), on=USER_ID_COLUMN,
                             how="left")
        else:
            base = (base.withColumn(AGE_COLUMN, F.lit(None).cast("string"))
                    .withColumn(GENDER_COLUMN, F.lit(None).cast("string")))
        base = base.select(USER_ID_COLUMN, F.coalesce(F.col(SEGMENT_COLUMN), F.lit(NA)).alias(SEGMENT_COLUMN),
                           _na_if_blank(F.col(AGE_COLUMN)).alias(AGE_COLUMN),
                           _na_if_blank(F.col(GENDER_COLUMN)).alias(GENDER_COLUMN))
        base = (base.join(matchable_df.withColumn("matchable", F.lit(True)), on=USER_ID_COLUMN, how="left")
                .withColumn("matchable", F.coalesce(F.col("matchable"), F.lit(False))).cache())
        cached.append(base)
    matched = (base.join(overlap_df, on=USER_ID_COLUMN, how="inner")
               .select(USER_ID_COLUMN, "matching_id", AUDIENCE_TYPE_COLUMN, SEGMENT_COLUMN, AGE_COLUMN, GENDER_COLUMN)
               .cache())
    cached.append(matched)
    matched_users = _collect_counts(
        matched.groupBy(AUDIENCE_TYPE_COLUMN).agg(F.countDistinct(USER_ID_COLUMN).alias("n")),
                                    [AUDIENCE_TYPE_COLUMN], ["n"])
    audience_counts = {key[0]: noise(matched_users[key][0]) for key in sorted(matched_users)}

    total_publisher = relevant_df.count()
    noise(total_publisher)  # drawn like every count; the file shows the exact total's bucket
    total_matchable_noised = noise(matchable_df.count())

    possible_values = {SEGMENT_COLUMN: sorted(r[0] for r in segments_df.select("segment").distinct().collect()),
                       AGE_COLUMN: [], GENDER_COLUMN: []}
    if has_demographics:
        for column in (AGE_COLUMN, GENDER_COLUMN):
            values = demographics_df.select(F.coalesce(F.col(column), F.lit(NA))).distinct().collect()
            possible_values[column] = sorted(r[0] for r in values)

    entries = {audience_type: [] for audience_type in audience_types}
    csv_paths = {}
    for aggregation in aggregations:
        buckets = _collect_counts(
            base.groupBy(*aggregation).agg(
                F.countDistinct(USER_ID_COLUMN).alias("users"),
                F.countDistinct(F.when(F.col("matchable"), F.col(USER_ID_COLUMN))).alias("matchable_users")),
            aggregation, ["users", "matchable_users"])
        audience_buckets = {key: value[0] for key, value in _collect_counts(
            matched.groupBy(AUDIENCE_TYPE_COLUMN, *aggregation).agg(F.countDistinct(USER_ID_COLUMN).alias("users")),
            [AUDIENCE_TYPE_COLUMN, *aggregation], ["users"]).items()}
        audience_buckets = {(key[0], key[1:]): users for key, users in audience_buckets.items()}
        drop_at = aggregation.index(SEGMENT_COLUMN) if drop_na_segments and SEGMENT_COLUMN in aggregation else None
        rows = aggregation_rows(audience_types, shown, buckets, audience_buckets, audience_counts,
                                total_matchable_noised, noise, audience_rounding_factor, segment_rounding_factor,
                                round_floats_to, drop_at)
        columns = insights_columns(aggregation, hide_absolute_values_from_insights)
        for audience_type in audience_types:
            shown_rows = [row[:len(columns)] for row in rows[audience_type]]
            entries[audience_type].append(
                _aggregation_entry(audience_type, aggregation, possible_values, shown_rows, columns))
            if store_results_as_csv:
                path = os.path.join(output_dir, insights_csv_file_name(audience_type, aggregation))
                _write_csv(path, columns, shown_rows)
                csv_paths.setdefault(audience_type, {})[tuple(aggregation)] = path

    document = {}
    if not hide_absolute_values_from_insights:
        document["total_publisher"] = round_audience_size(total_publisher, audience_rounding_factor)
    document["audiences"] = [{"audience_type": t, "aggregations": entries[t]} for t in audience_types]
    with open(os.path.join(output_dir, INSIGHTS_FILE), "w") as f:
        json.dump(document, f)
    for df in cached:
        df.unpersist()
    return csv_paths


def _write_csv(path, columns, rows):
    import csv

    with open(path, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(columns)
        writer.writerows(rows)
