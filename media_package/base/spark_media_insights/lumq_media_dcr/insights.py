"""Audience insights on Spark: per audience type of the advertiser, how its matched publisher
users spread over the publisher's segments and demographics compared with the whole publisher
population, with noised counts, withheld small rows and, on request, no absolute numbers."""
import csv
import json
import os
import secrets
import time

from . import get_logger
from .ingest import NA
from .insights_pandas import default_aggregations, insights_csv_path
from .overlap import generate_seed, make_add_noise_fn
from .timing import timed, with_timer_report

__all__ = ["compute_data_insights", "make_add_noise_fn", "generate_seed",
           "USER_ID_COLUMN", "SEGMENT_COLUMN", "AGE_COLUMN", "GENDER_COLUMN", "AUDIENCE_TYPE_COLUMN"]

USER_ID_COLUMN = "user_id"
SEGMENT_COLUMN = "interest"
AGE_COLUMN = "age"
GENDER_COLUMN = "gender"
AUDIENCE_TYPE_COLUMN = "audience_type"
SHARE_COLUMNS = ["affinity_ratio", "share_in_overlap", "share_in_addressable_audience"]
COUNT_COLUMNS = ["addressable_audience_size", "count_users_overlap"]


def entry_columns(aggregation, hide_absolute_values):
    return list(aggregation) + SHARE_COLUMNS + ([] if hide_absolute_values else COUNT_COLUMNS)


def aggregation_entry(aggregation, possible_values, audience_type, rows, columns):
    """One aggregation of an audience in segments.json, with a fresh id."""
    return {"id": secrets.token_hex(32),
            "aggregation": [{"column": column, "possible_values": possible_values[column]} for column in aggregation],
            "audience_type": audience_type, "rows": rows, "columns": columns}


def segments_document(total_publisher, audiences, hide_absolute_values):
    """The text of segments.json: {"total_publisher" (unless hidden), "audiences": [...]}."""
    document = {} if hide_absolute_values else {"total_publisher": total_publisher}
    document["audiences"] = [{"audience_type": audience_type, "aggregations": aggregations}
                             for audience_type, aggregations in audiences.items()]
    return json.dumps(document)


def write_csv(path, columns, rows):
    with open(path, "w", newline="") as csv_file:
        writer = csv.writer(csv_file)
        writer.writerow(columns)
        writer.writerows(rows)


def _identity(kind, *columns):
    """The noise identity of a count: its kind and the values that say which count it is."""
    from pyspark.sql import functions as F

    return F.concat_ws("/", F.lit(kind), *columns)


def _possible_values(segments, demographics):
    from pyspark.sql import functions as F

    # Spark's CSV reader makes an empty segment field null: a null is no segment value.
    segment_values = segments.select("segment").distinct().filter(F.col("segment").isNotNull())
    values = {SEGMENT_COLUMN: sorted(r["segment"] for r in segment_values.collect())}
    for column in (AGE_COLUMN, GENDER_COLUMN):
        if demographics is None:
            values[column] = []
        else:
            shown = demographics.select(F.coalesce(F.col(column), F.lit(NA)).alias(column)).distinct()
            values[column] = sorted(r[column] for r in shown.collect())
    return values


@with_timer_report
@timed("data_insights")
def compute_data_insights(segments_path, relevant_users_path, overlap_path, matching_path, audiences_path,
                          min_postmatch_postround_segment_size, min_overlap_size_in_statistics, ss, timer_ref,
                          demographics_path=None, round_floats_to=3, output_dir="/output", temp_dir="/scratch",
                          drop_na_segments=True, store_results_as_csv=False, aggregations_override=None,
                          add_noise=True, hide_absolute_values_from_insights=False):
    from pyspark.sql import functions as F

    started = time.time()
    logger = get_logger()
    logger.info("Starting to compute data insights")
    noise_fn, noise = make_add_noise_fn(add_noise, generate_seed())
    aggregations = aggregations_override or default_aggregations(demographics_path is not None)

    relevant = ss.read.parquet(relevant_users_path).select(USER_ID_COLUMN).distinct().cache()
    segments = ss.read.parquet(segments_path)
    overlap = ss.read.parquet(overlap_path).select(USER_ID_COLUMN, "matching_id", AUDIENCE_TYPE_COLUMN)
    audiences = ss.read.parquet(audiences_path)
    demographics = ss.read.parquet(demographics_path) if demographics_path is not None else None

    logger.debug("Create publisher_base table")
    with timer_ref.nested("publisher_base"):
        base = relevant.join(segments, on=USER_ID_COLUMN, how="left").select(
            USER_ID_COLUMN, F.coalesce(F.col("segment"), F.lit(NA)).alias(SEGMENT_COLUMN))
        if demographics is None:
            base = base.withColumn(AGE_COLUMN, F.lit(NA)).withColumn(GENDER_COLUMN, F.lit(NA))
        else:
            base = base.join(demographics, on=USER_ID_COLUMN, how="left").select(
                USER_ID_COLUMN, SEGMENT_COLUMN, F.coalesce(F.col(AGE_COLUMN), F.lit(NA)).alias(AGE_COLUMN),
                F.coalesce(F.col(GENDER_COLUMN), F.lit(NA)).alias(GENDER_COLUMN))
        base = base.cache()

    logger.debug("Join audience information with full publisher information")
    matched = base.join(overlap, on=USER_ID_COLUMN, how="inner").cache()
    logger.debug("Count the number matched users for each audience")
    sizes = (matched.groupBy(AUDIENCE_TYPE_COLUMN)
             .agg(F.countDistinct(USER_ID_COLUMN).alias("audience_type_count_unrounded"))
             .withColumn("audience_type_count", noise(F.col("audience_type_count_unrounded"),
                                                      _identity("audience_type_count", F.col(AUDIENCE_TYPE_COLUMN))))
             .cache())

    total_publisher = noise_fn(relevant.count(), "total_publisher")
    logger.debug(f"Rounded number of distinct users: {total_publisher}")
    logger.debug("Determine distinct values for column 'interest'")
    possible_values = _possible_values(segments, demographics)

    results, paths = {}, {}
    for aggregation in aggregations:
        logger.debug(f"Starting to process aggregation with columns: {aggregation}")
        key = "-".join(aggregation)
        logger.debug("Count distinct users by segment for current aggregation")
        groups = (base.groupBy(*aggregation).agg(F.countDistinct(USER_ID_COLUMN).alias("exact_segment_count"))
                  .withColumn("segment_count", noise(F.col("exact_segment_count"),
                                                     _identity("segment_count", F.lit(key), *aggregation)))
                  .drop("exact_segment_count").cache())
        audience_types = [r[AUDIENCE_TYPE_COLUMN] for r in audiences.groupBy(AUDIENCE_TYPE_COLUMN).count().collect()]
        logger.debug("Create table for base propensities")
        logger.debug(f"Total pub: {total_publisher}")
        combinations = audiences.select(AUDIENCE_TYPE_COLUMN).distinct().crossJoin(groups)
        overlap_counts = (matched.groupBy(AUDIENCE_TYPE_COLUMN, *aggregation)
                          .agg(F.countDistinct(USER_ID_COLUMN).alias("exact_overlap_count"))
                          .withColumn("segment_audience_type_count",
                                      noise(F.col("exact_overlap_count"),
                                            _identity("segment_audience_type_count", F.lit(key),
                                                      F.col(AUDIENCE_TYPE_COLUMN), *aggregation)))
                          .drop("exact_overlap_count"))
        share_in_addressable = (F.when(F.col("segment_count").isNull() | (F.lit(total_publisher) == 0), F.lit(0.0))
                                .otherwise(F.col("segment_count") / F.lit(total_publisher)))
        share_in_overlap = (F.when(F.col("segment_audience_type_count").isNull() | F.col("audience_type_count").isNull()
                                   | (F.col("audience_type_count") == 0), F.lit(0.0))
                            .otherwise(F.col("segment_audience_type_count") / F.col("audience_type_count")))
        table = (combinations.join(overlap_counts, on=[AUDIENCE_TYPE_COLUMN, *aggregation], how="left")
                 .join(sizes, on=AUDIENCE_TYPE_COLUMN, how="left")
                 .withColumn("share_in_addressable_audience", share_in_addressable)
                 .withColumn("share_in_overlap", share_in_overlap)
                 .withColumn("affinity_ratio", F.when(F.col("share_in_addressable_audience") == 0, F.lit(None))
                             .otherwise(F.col("share_in_overlap") / F.col("share_in_addressable_audience")))
                 .withColumn("carried_size", F.when(F.col("segment_audience_type_count").isNull(), F.lit(0))
                             .otherwise(F.col("audience_type_count_unrounded")))
                 .withColumn("addressable_audience_size", F.col("segment_count"))
                 .withColumn("count_users_overlap", F.coalesce(F.col("segment_audience_type_count"), F.lit(0))))
        logger.info(f"Filter w/ min_postmatch_postround_segment_size: {min_postmatch_postround_segment_size}")
        logger.info(f"Filter w/ min_overlap_size_in_statistics: {min_overlap_size_in_statistics}")
        table = table.filter((F.col("count_users_overlap") >= (min_postmatch_postround_segment_size or 0))
                             & (F.col("carried_size") >= (min_overlap_size_in_statistics or 0))
                             & F.col("affinity_ratio").isNotNull())
        logger.debug("Create final table for affinity scores")
        for column in SHARE_COLUMNS:
            table = table.withColumn(column, F.round(F.col(column), round_floats_to))
        table = table.orderBy(AUDIENCE_TYPE_COLUMN, *aggregation)
        if drop_na_segments and SEGMENT_COLUMN in aggregation:
            table = table.filter(F.col(SEGMENT_COLUMN) != NA)
        table = table.cache()
        columns = entry_columns(aggregation, hide_absolute_values_from_insights)
        for audience_type in audience_types:
            logger.debug("Select results and store on disk")
            rows = [list(r) for r in table.filter(F.col(AUDIENCE_TYPE_COLUMN) == audience_type)
                    .select(*columns).collect()]
            results.setdefault(audience_type, []).append(
                aggregation_entry(aggregation, possible_values, audience_type, rows, columns))
            if store_results_as_csv:
                path = insights_csv_path(output_dir, audience_type, aggregation)
                write_csv(path, columns, rows)
                logger.debug(f"Stored csv at '{path}'")
                paths.setdefault(audience_type, {})[tuple(aggregation)] = path
        table.unpersist()
        groups.unpersist()

    output_path = os.path.join(output_dir, "segments.json")
    logger.debug(f"Write out segments to: '{output_path}'")
    with open(output_path, "w") as segments_file:
        segments_file.write(segments_document(total_publisher, results, hide_absolute_values_from_insights))
    for frame in (sizes, matched, base, relevant):
        frame.unpersist()
    logger.debug(f"Computed data insights in {int(time.time() - started)} seconds")
    return paths
