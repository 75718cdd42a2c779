"""The statistics of a data lab's validated datasets: unique users per dataset before and after
keeping the considered users, the limit checks and, when they pass, the segments-per-user,
share-per-segment and demographics distributions.

Spark reduces the datasets to small groups of counts; the shares are computed from those here,
so that the arithmetic stands apart from the engine. Every build of the package that carries the
statistics carries this module; where the builds' statistics differ, the build's `config` names
the switches (`StatisticsSwitches`)."""
import dataclasses
import json
from typing import Optional

from ..error import MediaDcrError
from ..timing import timed, with_timer_report

MATCHING, SEGMENTS, DEMOGRAPHICS, EMBEDDINGS, ALL = "matching", "segments", "demographics", "embeddings", "all"
NA = "n/a"
SEPARATOR = "||"
MATCHING_COLUMNS = ["user_id", "matching_id"]
DEMOGRAPHICS_COLUMNS = ["user_id", "age", "gender"]
SEGMENTS_COLUMNS = ["user_id", "segment"]
EMBEDDINGS_KEY_COLUMNS = ["user_id", "scope"]
DIGITS = 4


@dataclasses.dataclass(frozen=True)
class StatisticsConfig:
    max_age_values: int = 20
    max_gender_values: int = 5
    max_segments: int = 2000
    min_segments: int = 10
    max_embeddings: int = 200
    min_embeddings: int = 10


@dataclasses.dataclass(frozen=True)
class StatisticsSwitches:
    """Where the builds' statistics differ.

    `matchable_users_once`: a matchable user counts once in the segments-per-user shares among
    matchable users (else once per row of the users dataset, which also makes the divisor that
    dataset's number of rows). `drop_demographics_rows_missing_a_value`: demographics rows whose
    age or gender is missing are left out of the demographics distribution (else they count under
    "n/a")."""

    matchable_users_once: bool
    drop_demographics_rows_missing_a_value: bool


def build_switches():
    """The switches of the package build this module is part of."""
    from .. import config

    return StatisticsSwitches(**config.DATA_LAB_STATISTICS)


@dataclasses.dataclass
class Config:
    """Where the datasets lie: each a mapping {"path": ...}; an optional one is None when absent."""

    dataset_users: dict
    dataset_embeddings: Optional[dict] = None
    dataset_demographics: Optional[dict] = None
    dataset_segments: Optional[dict] = None

    @classmethod
    def load(cls, path):
        with open(path) as config_file:
            return cls(**json.load(config_file))


def _present(dataset):
    return bool(dataset) and bool(dataset.get("path"))


def _read(spark, path, is_expected, name):
    df = spark.read.parquet(path).cache()
    if not is_expected(df.columns):
        raise MediaDcrError.from_safe(f"{name} file did not have the expected column names")
    return df


def read_matching(spark, path):
    return _read(spark, path, lambda columns: columns == MATCHING_COLUMNS, "Matching")


def read_demographics(spark, path):
    return _read(spark, path, lambda columns: columns == DEMOGRAPHICS_COLUMNS, "Demographics")


def read_segments(spark, path):
    return _read(spark, path, lambda columns: columns == SEGMENTS_COLUMNS, "Segments")


def embeddings_columns(count):
    return EMBEDDINGS_KEY_COLUMNS + [f"e{i}" for i in range(count)]


def read_embeddings(spark, path):
    """The dataset and its number of embedding columns."""
    df = _read(spark, path, lambda columns: columns == embeddings_columns(len(columns) - 2), "Embeddings")
    return df, len(df.columns) - 2


def compute_unique_users(dfs, return_user_ids_for_dataset_type=None):
    """Distinct users per kind and, under "all", over every kind; with a kind asked for, also
    that kind's distinct user ids, kept cached."""
    counts = {}
    user_ids = {}
    for kind, df in dfs.items():
        user_ids[kind] = df.select("user_id").distinct().cache()
        counts[kind] = user_ids[kind].count()
    union = None
    for ids in user_ids.values():
        union = ids if union is None else union.union(ids)
    counts[ALL] = union.distinct().count() if union is not None else 0
    kept = None
    for kind, ids in user_ids.items():
        if kind == return_user_ids_for_dataset_type:
            kept = ids
        else:
            ids.unpersist()
    if return_user_ids_for_dataset_type is None:
        return counts
    return counts, kept


def filter_dfs(dfs, user_ids):
    """Every dataset restricted to the users of `user_ids`, with its own columns."""
    return {kind: df.join(user_ids, on="user_id", how="inner").select(*df.columns).cache() for kind, df in dfs.items()}


def _distinct_count(df, column):
    return df.select(column).distinct().count()


def limit_errors(limits, num_segments=None, has_matching=True, num_ages=None, num_genders=None, num_embeddings=None):
    """The texts of the failed limit checks, in check order; None is a dataset that is absent."""
    errors = []
    if num_segments is not None:
        if num_segments > limits.max_segments:
            errors.append(f"ERROR: At most {limits.max_segments} distinct segments are supported, found {num_segments}.")
        if num_segments < limits.min_segments:
            errors.append(f"ERROR: At least {limits.min_segments} distinct segments are required, found {num_segments}.")
    if not has_matching:
        errors.append("ERROR: Require Matching data.")
    if num_ages is not None and num_ages > limits.max_age_values:
        errors.append(f"ERROR: At most {limits.max_age_values} distinct age values are supported, found {num_ages}.")
    if num_genders is not None and num_genders > limits.max_gender_values:
        errors.append(
            f"ERROR: At most {limits.max_gender_values} distinct gender values are supported, found {num_genders}.")
    if num_embeddings is not None:
        if num_embeddings == 0:
            raise ValueError("The number of embeddings are required when an embeddings dataset is present")
        if num_embeddings > limits.max_embeddings:
            errors.append(
                f"ERROR: At most {limits.max_embeddings} distinct embeddings are supported, found {num_embeddings}.")
        if num_embeddings < limits.min_embeddings:
            errors.append(
                f"ERROR: At least {limits.min_embeddings} distinct embeddings are required, found {num_embeddings}.")
    return errors


def check_errors(dfs, num_embeddings, limits):
    """The limit checks over the complete datasets; a null and an empty text are two values."""
    return limit_errors(
        limits,
        num_segments=_distinct_count(dfs[SEGMENTS], "segment") if SEGMENTS in dfs else None,
        has_matching=MATCHING in dfs,
        num_ages=_distinct_count(dfs[DEMOGRAPHICS], "age") if DEMOGRAPHICS in dfs else None,
        num_genders=_distinct_count(dfs[DEMOGRAPHICS], "gender") if DEMOGRAPHICS in dfs else None,
        num_embeddings=num_embeddings if EMBEDDINGS in dfs else None)


def shares_with_rest(counts, total, rest_key):
    """Each key's count divided by `total`; `rest_key` (in its place when counted) is 1 minus the
    shares of the other keys."""
    shares = {key: count / total for key, count in counts.items()}
    shares[rest_key] = 1 - sum(share for key, share in shares.items() if key != rest_key)
    return shares


def paired_shares(shares, matchable_shares, digits):
    """Per key of `shares`: [its share, its share among matchable users or 0.0], rounded."""
    return {key: [round(share, digits), round(matchable_shares.get(key, 0.0), digits)] for key, share in shares.items()}


def with_missing_segment_counts(shares):
    """Every number of segment rows from 1 below the largest that no user has, with the share 0.0."""
    for rows in range(1, max(shares)):
        shares.setdefault(rows, 0.0)
    return shares


def segments_per_user_shares(histogram, num_users, matchable_histogram, num_matchable, digits):
    """From {segment rows per user: users} of the considered and the matchable users: the shares
    per number of rows, "0" the users without any, and every number below the largest that no user
    has at 0.0 among the considered users."""
    shares = with_missing_segment_counts(shares_with_rest(histogram, num_users, 0))
    matchable = shares_with_rest(matchable_histogram, num_matchable, 0)
    return {str(rows): pair for rows, pair in paired_shares(shares, matchable, digits).items()}


def segment_shares(segment_rows, num_users, digits):
    """Per segment value, its rows divided by the number of considered users."""
    return {segment: round(rows / num_users, digits) for segment, rows in segment_rows.items()}


def demographics_shares(buckets, num_users, matchable_buckets, num_matchable, digits):
    """From {(age, gender): rows} of the considered and the matchable users: the share of each
    bucket, ("n/a", "n/a") the rest of the considered (or matchable) users."""
    shares = shares_with_rest(buckets, num_users, (NA, NA))
    matchable = shares_with_rest(matchable_buckets, num_matchable, (NA, NA))
    return paired_shares(shares, matchable, digits)


def _histogram(segments):
    from pyspark.sql import functions as F

    rows_per_user = segments.groupBy("user_id").agg(F.count("*").alias("rows"))
    users_per_count = rows_per_user.groupBy("rows").agg(F.count("*").alias("users")).collect()
    return {row["rows"]: row["users"] for row in users_per_count}


def _matchable_users(dfs):
    return dfs[MATCHING].select("user_id").distinct()


def segments_per_user_distribution(dfs, num_users, digits, switches):
    matchable = _matchable_users(dfs) if switches.matchable_users_once else dfs[MATCHING].select("user_id")
    matchable_segments = dfs[SEGMENTS].join(matchable, on="user_id", how="inner")
    return segments_per_user_shares(_histogram(dfs[SEGMENTS]), num_users, _histogram(matchable_segments),
                                    matchable.count(), digits)


def share_of_users_per_segment(dfs, num_users, digits):
    from pyspark.sql import functions as F

    rows = dfs[SEGMENTS].groupBy("segment").agg(F.count("*").alias("rows")).collect()
    return segment_shares({row["segment"]: row["rows"] for row in rows}, num_users, digits)


def _buckets(demographics, drop_rows_missing_a_value, drop_unknown=False):
    """{(age, gender): rows}, a missing or empty value read as "n/a"; without the rows whose age or
    gender is missing when `drop_rows_missing_a_value`, without the ("n/a", "n/a") rows when
    `drop_unknown`."""
    from pyspark.sql import functions as F

    def bucket(column):
        return F.when(F.col(column).isNull() | (F.col(column) == ""), NA).otherwise(F.col(column)).alias(column)

    if drop_rows_missing_a_value:
        demographics = demographics.filter(~(F.col("age").isNull() | F.col("gender").isNull()))
    buckets = demographics.select(bucket("age"), bucket("gender"))
    if drop_unknown:
        buckets = buckets.filter(~((F.col("age") == NA) & (F.col("gender") == NA)))
    grouped = buckets.groupBy("age", "gender").agg(F.count("*").alias("rows"))
    return {(row["age"], row["gender"]): row["rows"] for row in grouped.collect()}


def demographics_distribution(dfs, num_users, digits, drop_rows_missing_a_value):
    """Per bucket, [share of the considered users, share of the matchable users]; among the
    matchable users the rows with neither value are left out before the rest is taken."""
    matchable = _matchable_users(dfs)
    matchable_demographics = dfs[DEMOGRAPHICS].join(matchable, on="user_id", how="inner")
    return demographics_shares(_buckets(dfs[DEMOGRAPHICS], drop_rows_missing_a_value), num_users,
                               _buckets(matchable_demographics, drop_rows_missing_a_value, drop_unknown=True),
                               matchable.count(), digits)


def compute_distributions(dfs, user_ids, digits, switches, remove_na_values_in_demographics=False):
    """(segments per user, share per segment, demographics), each None without its dataset."""
    num_users = user_ids.count()
    segments_per_user = share_per_segment = demographics = None
    if SEGMENTS in dfs:
        segments_per_user = segments_per_user_distribution(dfs, num_users, digits, switches)
        share_per_segment = share_of_users_per_segment(dfs, num_users, digits)
    if DEMOGRAPHICS in dfs:
        demographics = demographics_distribution(
            dfs, num_users, digits, switches.drop_demographics_rows_missing_a_value or remove_na_values_in_demographics)
    return segments_per_user, share_per_segment, demographics


def considering_kind(dfs):
    """The dataset whose users are considered: embeddings, else segments, else matching."""
    return next((kind for kind in (EMBEDDINGS, SEGMENTS) if kind in dfs), MATCHING)


def result_document(errors, original, filtered, segments_per_user, share_per_segment, demographics):
    """The published statistics; a distribution that is None or empty is null."""
    return {
        "errors": errors,
        "original_number_of_unique_users": original,
        "filtered_number_of_unique_users": filtered,
        "segments_per_user_distributions": segments_per_user or None,
        "share_of_users_per_segment_distribution": share_per_segment or None,
        "demographics_distributions":
            {f"{age}{SEPARATOR}{gender}": pair for (age, gender), pair in demographics.items()} if demographics else None,
    }


@with_timer_report
@timed("compute_statistics")
def compute_statistics(output_dir, spark, config, timer_ref=None, remove_na_values_in_demographics=False):
    """The statistics document of the datasets that `config` names; the timer report goes into
    `output_dir`. `remove_na_values_in_demographics`: leave the demographics rows whose age or
    gender is missing out, whatever the build's switch says."""
    switches = build_switches()
    dfs = {}
    num_embeddings = None
    readers = ((EMBEDDINGS, config.dataset_embeddings, read_embeddings),
               (DEMOGRAPHICS, config.dataset_demographics, read_demographics),
               (MATCHING, config.dataset_users, read_matching), (SEGMENTS, config.dataset_segments, read_segments))
    for kind, dataset, reader in readers:
        if _present(dataset):
            with timer_ref.nested(f"read_{kind}"):
                if kind == EMBEDDINGS:
                    dfs[kind], num_embeddings = reader(spark, dataset["path"])
                else:
                    dfs[kind] = reader(spark, dataset["path"])
    with timer_ref.nested("compute_unique_users"):
        original, user_ids = compute_unique_users(dfs, return_user_ids_for_dataset_type=considering_kind(dfs))
    with timer_ref.nested("filter_users"):
        filtered_dfs = filter_dfs(dfs, user_ids)
    with timer_ref.nested("compute_filtered_unique_users"):
        filtered = compute_unique_users(filtered_dfs)
    with timer_ref.nested("check_errors"):
        errors = check_errors(dfs, num_embeddings, StatisticsConfig())
    distributions = (None, None, None)
    if not errors:
        with timer_ref.nested("compute_distributions"):
            distributions = compute_distributions(filtered_dfs, user_ids, DIGITS, switches,
                                                  remove_na_values_in_demographics)
    with timer_ref.nested("uncache_dfs"):
        if user_ids is not None:
            user_ids.unpersist()
        for df in (*filtered_dfs.values(), *dfs.values()):
            df.unpersist()
    return result_document(errors, original, filtered, *distributions)
