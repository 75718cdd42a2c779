"""Statistics of a publisher's prepared datasets (users, segments, demographics, embeddings as parquet
files) on a Spark session: distinct users per dataset before and after restricting them to the users
that can be scored, the supported limits, and the distributions of segments per user, users per
segment and demographic buckets. pyspark is imported inside the functions that use it."""

import dataclasses
import json
import typing

from .. import timing
from ..error import MediaDcrError

SERIALIZATION_SEP = "||"
NA = "n/a"
DECIMALS = 4
USER_ID = "user_id"
SEGMENTS, MATCHING, EMBEDDINGS, DEMOGRAPHICS, ALL = "segments", "matching", "embeddings", "demographics", "all"
USERS_COLUMNS = [USER_ID, "matching_id"]
DEMOGRAPHICS_COLUMNS = [USER_ID, "age", "gender"]
SEGMENTS_COLUMNS = [USER_ID, "segment"]
EMBEDDINGS_KEY_COLUMNS = [USER_ID, "scope"]


@dataclasses.dataclass
class Dataset:
    path: str


@dataclasses.dataclass
class Config:
    dataset_users: Dataset
    dataset_embeddings: typing.Optional[Dataset] = None
    dataset_demographics: typing.Optional[Dataset] = None
    dataset_segments: typing.Optional[Dataset] = None

    @staticmethod
    def load(path):
        with open(path, encoding="utf-8") as f:
            document = json.load(f)

        def dataset(key):
            value = document.get(key)
            return None if value is None else Dataset(path=value["path"])

        return Config(dataset_users=Dataset(path=document["dataset_users"]["path"]),
                      dataset_embeddings=dataset("dataset_embeddings"),
                      dataset_demographics=dataset("dataset_demographics"),
                      dataset_segments=dataset("dataset_segments"))


@dataclasses.dataclass
class StatisticsConfig:
    max_age_values: int = 20
    max_gender_values: int = 5
    max_segments: int = 2000
    min_segments: int = 10
    max_embeddings: int = 200
    min_embeddings: int = 10


def _read_checked(ss, path, columns, message):
    df = ss.read.parquet(path).cache()
    if df.columns != columns:
        raise MediaDcrError.from_safe(message)
    return df


def read_matching(ss, path):
    return _read_checked(ss, path, USERS_COLUMNS, "Users file did not have the expected column names")


def read_demographics(ss, path):
    return _read_checked(ss, path, DEMOGRAPHICS_COLUMNS, "Demographics file did not have the expected column names")


def read_segments(ss, path):
    return _read_checked(ss, path, SEGMENTS_COLUMNS, "Segments file did not have the expected column names")


def embeddings_columns(num_embeddings):
    return EMBEDDINGS_KEY_COLUMNS + [f"e{i}" for i in range(num_embeddings)]


def read_embeddings(ss, path):
    """(data frame, number of embedding values)."""
    df = ss.read.parquet(path).cache()
    num_embeddings = len(df.columns) - len(EMBEDDINGS_KEY_COLUMNS)
    if df.columns != embeddings_columns(max(num_embeddings, 0)):
        raise MediaDcrError.from_safe("Embeddings file did not have the expected column names")
    return df, num_embeddings


def limit_errors(limits, num_segments, has_users, num_ages, num_genders, num_embeddings):
    """The error texts of the datasets' sizes; a count is none when its dataset is absent."""
    errors = []
    if num_segments is not None:
        if num_segments > limits.max_segments:
            errors.append(f"ERROR: At most {limits.max_segments} distinct segments are supported, found {num_segments}.")
        elif num_segments < limits.min_segments:
            errors.append(f"ERROR: At least {limits.min_segments} distinct segments are required, found {num_segments}.")
    if not has_users:
        errors.append("ERROR: Require Matching data.")
    if num_ages is not None and num_ages > limits.max_age_values:
        errors.append(f"ERROR: At most {limits.max_age_values} distinct age values are supported, found {num_ages}.")
    if num_genders is not None and num_genders > limits.max_gender_values:
        errors.append(f"ERROR: At most {limits.max_gender_values} distinct gender values are supported, "
                      f"found {num_genders}.")
    if num_embeddings is not None:
        if num_embeddings > limits.max_embeddings:
            errors.append(f"ERROR: At most {limits.max_embeddings} distinct embeddings are supported, "
                          f"found {num_embeddings}.")
        elif num_embeddings < limits.min_embeddings:
            errors.append(f"ERROR: At least {limits.min_embeddings} distinct embeddings are required, "
                          f"found {num_embeddings}.")
    return errors


def _share(count, total):
    return count / total if total else 0.0


def _shares_with_rest(counts, total, rest_key):
    """{key: share of `total`} with `rest_key` as 1 minus the shares of the other keys."""
    shares = {key: _share(count, total) for key, count in counts.items() if key != rest_key}
    shares[rest_key] = 1 - sum(shares.values())
    return shares


def segments_per_user_shares(users_by_count, num_users, matchable_users_by_count, num_matchable_users):
    """{k: [share of all considered users, share of matchable users]} from the number of users with k
    segment rows; k = 0 is the rest, and every k below the largest that no user has is 0.0."""
    shares = _shares_with_rest(users_by_count, num_users, 0)
    for k in range(1, max(users_by_count, default=0)):
        shares.setdefault(k, 0.0)
    matchable = _shares_with_rest(matchable_users_by_count, num_matchable_users, 0)
    return {str(k): [round(shares[k], DECIMALS), round(matchable.get(k, 0.0), DECIMALS)] for k in sorted(shares)}


def demographics_shares(users_by_bucket, num_users, matchable_users_by_bucket, num_matchable_users):
    """{"age||gender": [share of all considered users, share of matchable users]}; the bucket
    ("n/a", "n/a") is the rest in both (the matchable rows of that bucket are left out first)."""
    rest = (NA, NA)
    shares = _shares_with_rest(users_by_bucket, num_users, rest)
    matchable = _shares_with_rest(matchable_users_by_bucket, num_matchable_users, rest)
    return {SERIALIZATION_SEP.join(key): [round(share, DECIMALS), round(matchable.get(key, 0.0), DECIMALS)]
            for key, share in shares.items()}


def _distinct_users(df):
    return df.select(USER_ID).distinct()


def _count_users(dfs):
    """Distinct users per dataset kind and of their union."""
    counts = {kind: _distinct_users(df).count() for kind, df in dfs.items()}
    union = None
    for df in dfs.values():
        union = _distinct_users(df) if union is None else union.union(_distinct_users(df))
    counts[ALL] = union.distinct().count() if union is not None else 0
    return counts


def _counts_by(df, column):
    return {row[0]: row[1] for row in df.groupBy(column).count().collect()}


def _segments_per_user(segments, matchable_users, num_users, num_matchable_users):
    per_user = segments.groupBy(USER_ID).count().withColumnRenamed("count", "k")
    matchable = per_user.join(matchable_users, USER_ID, "inner")
    return segments_per_user_shares(_counts_by(per_user, "k"), num_users, _counts_by(matchable, "k"),
                                    num_matchable_users)


def _buckets(demographics):
    from pyspark.sql import functions as F

    known = demographics.where(F.col("age").isNotNull() & F.col("gender").isNotNull())
    return known.select(USER_ID, *[F.when(F.col(c) == "", F.lit(NA)).otherwise(F.col(c)).alias(c)
                                   for c in ("age", "gender")])


def _bucket_counts(buckets):
    return {(row[0], row[1]): row[2] for row in buckets.groupBy("age", "gender").count().collect()}


def _demographics(demographics, matchable_users, num_users, num_matchable_users):
    from pyspark.sql import functions as F

    buckets = _buckets(demographics)
    matchable = buckets.join(matchable_users, USER_ID, "inner").where(~((F.col("age") == NA) & (F.col("gender") == NA)))
    return demographics_shares(_bucket_counts(buckets), num_users, _bucket_counts(matchable), num_matchable_users)


@timing.with_timer_report
@timing.timed("compute_statistics")
def compute_statistics(output_dir, ss, config, timer_ref=None):
    """The statistics map of the configured datasets; writes the timer report into `output_dir`."""
    readers = [(EMBEDDINGS, config.dataset_embeddings, read_embeddings),
               (DEMOGRAPHICS, config.dataset_demographics, read_demographics),
               (MATCHING, config.dataset_users, read_matching), (SEGMENTS, config.dataset_segments, read_segments)]
    dfs, num_embeddings = {}, None
    for kind, dataset, reader in readers:
        with timer_ref.nested(reader.__name__):
            if dataset is not None:
                if kind == EMBEDDINGS:
                    dfs[kind], num_embeddings = reader(ss, dataset.path)
                else:
                    dfs[kind] = reader(ss, dataset.path)
    assert EMBEDDINGS not in dfs or num_embeddings is not None, \
        "The number of embeddings are required when an embeddings dataset is present"
    considered = _distinct_users(next(dfs[kind] for kind in (EMBEDDINGS, SEGMENTS, MATCHING) if kind in dfs)).cache()
    with timer_ref.nested("compute_unique_users"):
        original = _count_users(dfs)
    with timer_ref.nested("filter_users"):
        filtered_dfs = {kind: df.join(considered, USER_ID, "inner").cache() for kind, df in dfs.items()}
    with timer_ref.nested("compute_filtered_unique_users"):
        filtered = _count_users(filtered_dfs)
    with timer_ref.nested("check_errors"):
        errors = limit_errors(
            StatisticsConfig(),
            dfs[SEGMENTS].select("segment").distinct().count() if SEGMENTS in dfs else None, MATCHING in dfs,
            dfs[DEMOGRAPHICS].select("age").distinct().count() if DEMOGRAPHICS in dfs else None,
            dfs[DEMOGRAPHICS].select("gender").distinct().count() if DEMOGRAPHICS in dfs else None,
            num_embeddings if EMBEDDINGS in dfs else None)
    statistics = {"errors": errors, "original_number_of_unique_users": original,
                  "filtered_number_of_unique_users": filtered, "segments_per_user_distributions": None,
                  "share_of_users_per_segment_distribution": None, "demographics_distributions": None}
    if not errors:
        with timer_ref.nested("compute_distributions"):
            num_users = considered.count()
            matchable_users = _distinct_users(filtered_dfs[MATCHING]).cache()
            num_matchable_users = matchable_users.count()
            if SEGMENTS in filtered_dfs:
                segments = filtered_dfs[SEGMENTS]
                statistics["segments_per_user_distributions"] = _segments_per_user(
                    segments, matchable_users, num_users, num_matchable_users)
                statistics["share_of_users_per_segment_distribution"] = {
                    segment: round(_share(count, num_users), DECIMALS)
                    for segment, count in _counts_by(segments, "segment").items()}
            if DEMOGRAPHICS in filtered_dfs:
                statistics["demographics_distributions"] = _demographics(
                    filtered_dfs[DEMOGRAPHICS], matchable_users, num_users, num_matchable_users)
            matchable_users.unpersist()
    with timer_ref.nested("uncache_dfs"):
        for df in [*dfs.values(), *filtered_dfs.values(), considered]:
            df.unpersist()
    return statistics
