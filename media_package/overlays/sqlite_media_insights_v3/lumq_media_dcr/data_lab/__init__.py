"""Statistics of a data lab's prepared datasets, on Spark over their validated Parquet copies:
the distinct users of every dataset before and after keeping the considered users, the checks of
the supported limits and, when they pass, the segments-per-user, per-segment and demographics
distributions."""

import dataclasses
import json
import typing

from .. import timing
from ..error import MediaDcrError

NA = "n/a"
SERIALIZATION_SEP = "||"
ROUND_DIGITS = 4

EMBEDDINGS = "embeddings"
DEMOGRAPHICS = "demographics"
MATCHING = "matching"
SEGMENTS = "segments"
ALL = "all"

MATCHING_COLUMNS = ["user_id", "matching_id"]
DEMOGRAPHICS_COLUMNS = ["user_id", "age", "gender"]
SEGMENTS_COLUMNS = ["user_id", "segment"]
EMBEDDINGS_ID_COLUMNS = ["user_id", "scope"]


@dataclasses.dataclass(frozen=True)
class StatisticsConfig:
    max_age_values: int = 20
    max_gender_values: int = 5
    max_segments: int = 2000
    min_segments: int = 10
    max_embeddings: int = 200
    min_embeddings: int = 10


@dataclasses.dataclass
class Config:
    """Where the datasets lie: each a {"path": ...} object; the users dataset is required."""

    dataset_users: dict
    dataset_embeddings: typing.Optional[dict] = None
    dataset_demographics: typing.Optional[dict] = None
    dataset_segments: typing.Optional[dict] = None

    @classmethod
    def load(cls, path):
        """The configuration of the JSON object in the file; a key that is no field fails."""
        with open(path) as file:
            return cls(**json.load(file))


def _present(dataset):
    return bool(dataset) and bool(dataset.get("path"))


def _read_checked(ss, path, columns, message):
    frame = ss.read.parquet(path).cache()
    if frame.columns != columns:
        raise MediaDcrError.from_safe(message)
    return frame


def read_matching(ss, path):
    return _read_checked(ss, path, MATCHING_COLUMNS, "Matching file did not have the expected column names")


def read_demographics(ss, path):
    return _read_checked(ss, path, DEMOGRAPHICS_COLUMNS, "Demographics file did not have the expected column names")


def read_segments(ss, path):
    return _read_checked(ss, path, SEGMENTS_COLUMNS, "Segments file did not have the expected column names")


def read_embeddings(ss, path):
    """The embeddings and their number of embedding columns (e0, e1, ...)."""
    frame = ss.read.parquet(path).cache()
    num_embeddings = len(frame.columns) - len(EMBEDDINGS_ID_COLUMNS)
    if frame.columns != EMBEDDINGS_ID_COLUMNS + [f"e{i}" for i in range(max(num_embeddings, 0))]:
        raise MediaDcrError.from_safe("Embeddings file did not have the expected column names")
    return frame, num_embeddings


def compute_unique_users(frames, considering=None):
    """The distinct user ids of every dataset and, under "all", of their union; with the cached
    distinct ids of the `considering` dataset (None when not asked for or absent)."""
    counts, ids_by_kind = {}, {}
    for kind, frame in frames.items():
        ids = frame.select("user_id").distinct().cache()
        counts[kind] = ids.count()
        ids_by_kind[kind] = ids
    union = None
    for ids in ids_by_kind.values():
        union = ids if union is None else union.union(ids)
    counts[ALL] = union.distinct().count() if union is not None else 0
    kept = ids_by_kind.pop(considering, None)
    for ids in ids_by_kind.values():
        ids.unpersist()
    return counts, kept


def filter_dfs(frames, considered):
    """Every dataset restricted to the considered users, with its own columns; cached."""
    return {kind: frame.join(considered, on="user_id", how="inner").select(*frame.columns).cache()
            for kind, frame in frames.items()}


def _distinct_count(frame, column):
    return frame.select(column).distinct().count()


def check_errors(frames, num_embeddings, limits):
    """The texts of the failed limit checks, on the unrestricted datasets."""
    errors = []
    if SEGMENTS in frames:
        found = _distinct_count(frames[SEGMENTS], "segment")
        if found > limits.max_segments:
            errors.append(f"ERROR: At most {limits.max_segments} distinct segments are supported, found {found}.")
        if found < limits.min_segments:
            errors.append(f"ERROR: At least {limits.min_segments} distinct segments are required, found {found}.")
    if MATCHING not in frames:
        errors.append("ERROR: Require Matching data.")
    if DEMOGRAPHICS in frames:
        ages = _distinct_count(frames[DEMOGRAPHICS], "age")
        genders = _distinct_count(frames[DEMOGRAPHICS], "gender")
        if ages > limits.max_age_values:
            errors.append(f"ERROR: At most {limits.max_age_values} distinct age values are supported, found {ages}.")
        if genders > limits.max_gender_values:
            errors.append(f"ERROR: At most {limits.max_gender_values} distinct gender values are supported, "
                          f"found {genders}.")
    if EMBEDDINGS in frames:
        if not num_embeddings:
            raise AssertionError("The number of embeddings are required when an embeddings dataset is present")
        if num_embeddings > limits.max_embeddings:
            errors.append(f"ERROR: At most {limits.max_embeddings} distinct embeddings are supported, "
                          f"found {num_embeddings}.")
        if num_embeddings < limits.min_embeddings:
            errors.append(f"ERROR: At least {limits.min_embeddings} distinct embeddings are required, "
                          f"found {num_embeddings}.")
    return errors


def shares_with_rest(counts, total, rest_key):
    """{key: count / total}, then `rest_key` (in its place when counted) set to 1 minus the shares of
    the other keys: the share that no other key covers."""
    shares = {key: count / total for key, count in counts.items()}
    shares[rest_key] = 1 - sum(share for key, share in shares.items() if key != rest_key)
    return shares


def with_missing_segment_counts(shares):
    """Every number of segment rows from 1 below the largest that no user has, with the share 0.0."""
    for k in range(1, max(shares)):
        shares.setdefault(k, 0.0)
    return shares


def paired_shares(shares, matchable, digits):
    """{key: [share, share of the same key among matchable users or 0.0]}, rounded."""
    return {key: [round(share, digits), round(matchable.get(key, 0.0), digits)] for key, share in shares.items()}


def _users_by_row_count(segment_rows):
    """{k: number of users with k rows}."""
    from pyspark.sql import functions as F

    per_user = segment_rows.groupBy("user_id").agg(F.count("*").alias("k"))
    return {row["k"]: row["users"] for row in per_user.groupBy("k").agg(F.count("*").alias("users")).collect()}


def segments_per_user_distribution(segments, matching, num_users, digits):
    """Per number k of segment rows: [share of considered users, share of matchable users]. A
    matchable user's rows are its segment rows joined with its rows of the users dataset, and the
    matchable total is that dataset's number of rows."""
    shares = with_missing_segment_counts(shares_with_rest(_users_by_row_count(segments), num_users, 0))
    matchable = {}
    if matching is not None:
        matchable_rows = segments.join(matching.select("user_id"), on="user_id", how="inner")
        matchable = shares_with_rest(_users_by_row_count(matchable_rows), matching.count(), 0)
    return {str(k): pair for k, pair in paired_shares(shares, matchable, digits).items()}


def share_of_users_per_segment(segments, num_users, digits):
    from pyspark.sql import functions as F

    rows = segments.groupBy("segment").agg(F.count("*").alias("rows")).collect()
    return {row["segment"]: round(row["rows"] / num_users, digits) for row in rows}


def _rows_by_bucket(demographics, drop_unknown):
    """{(age, gender): rows} over the rows with both values set, an empty value read as "n/a";
    without the ("n/a", "n/a") rows when `drop_unknown`."""
    from pyspark.sql import functions as F

    known = demographics.filter(F.col("age").isNotNull() & F.col("gender").isNotNull())
    buckets = known.select(F.when(F.col("age") == "", NA).otherwise(F.col("age")).alias("age"),
                           F.when(F.col("gender") == "", NA).otherwise(F.col("gender")).alias("gender"))
    if drop_unknown:
        buckets = buckets.filter(~((F.col("age") == NA) & (F.col("gender") == NA)))
    rows = buckets.groupBy("age", "gender").agg(F.count("*").alias("rows")).collect()
    return {(row["age"], row["gender"]): row["rows"] for row in rows}


def demographics_distribution(demographics, matchable_users, num_users, digits):
    """Per (age, gender): [share of considered users, share of matchable users]; rows whose age or
    gender is missing are left out, and ("n/a", "n/a") takes the rest. Among the matchable users
    the rows with neither value are left out too."""
    shares = shares_with_rest(_rows_by_bucket(demographics, drop_unknown=False), num_users, (NA, NA))
    matchable = {}
    if matchable_users is not None:
        matchable_rows = demographics.join(matchable_users, on="user_id", how="inner")
        matchable = shares_with_rest(_rows_by_bucket(matchable_rows, drop_unknown=True), matchable_users.count(),
                                     (NA, NA))
    return {f"{age}{SERIALIZATION_SEP}{gender}": pair
            for (age, gender), pair in paired_shares(shares, matchable, digits).items()}


def compute_distributions(frames, considered, digits):
    """(segments per user, share per segment, demographics) over the restricted datasets; None
    for a distribution whose dataset is absent."""
    num_users = considered.count()
    matching = frames.get(MATCHING)
    segments_per_user = share_per_segment = demographics = None
    if SEGMENTS in frames:
        segments_per_user = segments_per_user_distribution(frames[SEGMENTS], matching, num_users, digits)
        share_per_segment = share_of_users_per_segment(frames[SEGMENTS], num_users, digits)
    if DEMOGRAPHICS in frames:
        matchable_users = matching.select("user_id").distinct() if matching is not None else None
        demographics = demographics_distribution(frames[DEMOGRAPHICS], matchable_users, num_users, digits)
    return segments_per_user, share_per_segment, demographics


@timing.with_timer_report
@timing.timed("compute_statistics")
def compute_statistics(output_dir, ss, config, timer_ref=None):
    """The statistics document of the datasets that `config` names; the timer report goes into
    `output_dir`."""
    limits = StatisticsConfig()
    frames, num_embeddings = {}, None
    if _present(config.dataset_embeddings):
        with timer_ref.nested("read_embeddings"):
            frames[EMBEDDINGS], num_embeddings = read_embeddings(ss, config.dataset_embeddings["path"])
    readers = ((DEMOGRAPHICS, config.dataset_demographics, read_demographics, "read_demographics"),
               (MATCHING, config.dataset_users, read_matching, "read_matching"),
               (SEGMENTS, config.dataset_segments, read_segments, "read_segments"))
    for kind, dataset, read, scope in readers:
        if _present(dataset):
            with timer_ref.nested(scope):
                frames[kind] = read(ss, dataset["path"])
    considering = next((kind for kind in (EMBEDDINGS, SEGMENTS, MATCHING) if kind in frames), None)

    with timer_ref.nested("compute_unique_users"):
        original, considered = compute_unique_users(frames, considering)
    filtered_frames = {}
    if considered is not None:
        with timer_ref.nested("filter_users"):
            filtered_frames = filter_dfs(frames, considered)
    with timer_ref.nested("compute_filtered_unique_users"):
        filtered, _ = compute_unique_users(filtered_frames)
    with timer_ref.nested("check_errors"):
        errors = check_errors(frames, num_embeddings, limits)
    distributions = (None, None, None)
    if not errors:
        with timer_ref.nested("compute_distributions"):
            distributions = compute_distributions(filtered_frames, considered, ROUND_DIGITS)
    with timer_ref.nested("uncache_dfs"):
        for frame in [considered, *filtered_frames.values(), *frames.values()]:
            if frame is not None:
                frame.unpersist()

    segments_per_user, share_per_segment, demographics = (value or None for value in distributions)
    return {
        "errors": errors,
        "original_number_of_unique_users": original,
        "filtered_number_of_unique_users": filtered,
        "segments_per_user_distributions": segments_per_user,
        "share_of_users_per_segment_distribution": share_per_segment,
        "demographics_distributions": demographics,
    }
