"""The statistics of a data lab's validated datasets: unique users per dataset before and after
keeping the considered users, the limit checks and, when they pass, the segments-per-user,
share-per-segment and demographics distributions.

Spark reduces the datasets to small groups of counts; the shares are computed from those here,
so that the arithmetic stands apart from the engine. Every build of the package that carries the
statistics carries this module; where the builds' statistics differ, the build's `config` names
the switches (`StatisticsSwitches`)."""
import contextlib
import dataclasses
import json
from typing import Optional

from ..error import MediaDcrError
from ..timing import timed, with_timer_report

MATCHING, SEGMENTS, DEMOGRAPHICS, EMBEDDINGS, ALL = "matching", "segments", "demographics", "embeddings", "all"
# The order in which the datasets are read and counted, without and with
# `StatisticsSwitches.counts_from_user_id_frames`.
READING_ORDER = (EMBEDDINGS, DEMOGRAPHICS, MATCHING, SEGMENTS)
USER_ID_FRAMES_READING_ORDER = (MATCHING, SEGMENTS, EMBEDDINGS, DEMOGRAPHICS)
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
    "n/a").

    `frames_on_disk`: every frame kept for reuse is persisted on disk only and kept to the end
    (else cached in memory and released at the end). `counts_from_user_id_frames`: the datasets
    are read matching first, without timers; the unique users are counted per dataset from its
    user-id frame and in total from their union, and each dataset is restricted to the considered
    users as `filtered_frames` says, the counts in the order of `USER_ID_FRAMES_READING_ORDER`
    and of `filtered_frames` (else every dataset is restricted to the considered users and its
    distinct users counted, all in `READING_ORDER`). `filtered_matching_counts_rows` (with
    `counts_from_user_id_frames`): restricted to the users of another dataset, the matching
    dataset counts its rows, not its users.
    `empty_dataset_errors`: an empty matching or considered dataset is an error, first of all."""

    matchable_users_once: bool
    drop_demographics_rows_missing_a_value: bool
    frames_on_disk: bool = False
    counts_from_user_id_frames: bool = False
    filtered_matching_counts_rows: bool = False
    empty_dataset_errors: bool = False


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


class FrameStore:
    """Keeps the frames a run reuses: on disk only, for the whole run (`on_disk`), or cached in
    memory until `release` or `release_all`."""

    def __init__(self, on_disk):
        self.on_disk = on_disk
        self.kept = []

    def keep(self, df):
        if self.on_disk:
            from pyspark import StorageLevel

            return df.persist(StorageLevel.DISK_ONLY)
        self.kept.append(df)
        return df.persist()

    def release(self, df):
        if not self.on_disk:
            self.kept = [kept for kept in self.kept if kept is not df]
            df.unpersist()

    def release_all(self):
        for df in self.kept:
            df.unpersist()
        self.kept = []


def _present(dataset):
    return bool(dataset) and bool(dataset.get("path"))


def _read(ss, path, is_expected, name, store):
    """The dataset without its rows that have no user id: such a row belongs to no user, and
    Spark's joins on "user_id" never match it, so it is left out of every count and check rather
    than counted as one more user (which no distribution then holds). Without a `store` the frame
    is kept the way the build keeps its frames, for the caller to release."""
    from pyspark.sql import functions as F

    df = ss.read.parquet(path)
    if not is_expected(df.columns):
        raise MediaDcrError.from_safe(f"{name} file did not have the expected column names")
    if store is None:
        store = FrameStore(build_switches().frames_on_disk)
    return store.keep(df.filter(F.col("user_id").isNotNull()))


def read_matching(ss, path, store=None):
    return _read(ss, path, lambda columns: columns == MATCHING_COLUMNS, "Matching", store)


def read_demographics(ss, path, store=None):
    return _read(ss, path, lambda columns: columns == DEMOGRAPHICS_COLUMNS, "Demographics", store)


def read_segments(ss, path, store=None):
    return _read(ss, path, lambda columns: columns == SEGMENTS_COLUMNS, "Segments", store)


def embeddings_columns(count):
    return EMBEDDINGS_KEY_COLUMNS + [f"e{i}" for i in range(count)]


def read_embeddings(ss, path, store=None):
    """The dataset and its number of embedding columns."""
    df = _read(ss, path, lambda columns: columns == embeddings_columns(len(columns) - 2), "Embeddings", store)
    return df, len(df.columns) - 2


def dataset_entries(config):
    return {MATCHING: config.dataset_users, SEGMENTS: config.dataset_segments,
            DEMOGRAPHICS: config.dataset_demographics, EMBEDDINGS: config.dataset_embeddings}


def read_datasets(ss, config, order, store, timer_ref=None):
    """The present datasets in `order`, each under the timer "read_{kind}" when `timer_ref` is
    given, and the number of embedding columns (None without embeddings)."""
    readers = {MATCHING: read_matching, SEGMENTS: read_segments, DEMOGRAPHICS: read_demographics}
    entries = dataset_entries(config)
    dfs, num_embeddings = {}, None
    for kind in order:
        if not _present(entries[kind]):
            continue
        with timer_ref.nested(f"read_{kind}") if timer_ref else contextlib.nullcontext():
            if kind == EMBEDDINGS:
                dfs[kind], num_embeddings = read_embeddings(ss, entries[kind]["path"], store)
            else:
                dfs[kind] = readers[kind](ss, entries[kind]["path"], store)
    return dfs, num_embeddings


def _union(frames):
    union = None
    for frame in frames:
        union = frame if union is None else union.union(frame)
    return union


def compute_unique_users(dfs, store, return_user_ids_for_dataset_type=None):
    """Distinct users per kind and, under "all", over every kind; with a kind asked for, also
    that kind's distinct user ids, kept in `store`."""
    counts = {}
    user_ids = {}
    for kind, df in dfs.items():
        user_ids[kind] = store.keep(df.select("user_id").distinct())
        counts[kind] = user_ids[kind].count()
    union = _union(user_ids.values())
    counts[ALL] = union.distinct().count() if union is not None else 0
    kept = None
    for kind, ids in user_ids.items():
        if kind == return_user_ids_for_dataset_type:
            kept = ids
        else:
            store.release(ids)
    if return_user_ids_for_dataset_type is None:
        return counts
    return counts, kept


def restricted(df, user_ids, store):
    """`df` restricted to the users of `user_ids`, with its own columns."""
    return store.keep(df.join(user_ids, on="user_id", how="inner").select(*df.columns))


def filter_dfs(dfs, user_ids, store):
    """Every dataset restricted to the users of `user_ids`."""
    return {kind: restricted(df, user_ids, store) for kind, df in dfs.items()}


def counts_of_filtered_datasets(dfs, store, timer_ref):
    """(original counts, filtered counts, filtered datasets, considered kind): every dataset
    restricted to the considered users, the distinct users of each counted."""
    considered = considering_kind(dfs)
    with timer_ref.nested("compute_unique_users"):
        original, user_ids = compute_unique_users(dfs, store, return_user_ids_for_dataset_type=considered)
    with timer_ref.nested("filter_users"):
        filtered_dfs = filter_dfs(dfs, user_ids, store)
    with timer_ref.nested("compute_filtered_unique_users"):
        filtered = compute_unique_users(filtered_dfs, store)
    return original, filtered, filtered_dfs, considered


def user_id_frames(frames, store, timer_ref):
    """Adds "{kind}_user_ids" of every dataset of `frames` and their union "all_user_ids", each
    counted under a timer of its name; the counts by kind, "all" last."""
    counts = {}
    for kind in [kind for kind in USER_ID_FRAMES_READING_ORDER if kind in frames]:
        name = f"{kind}_user_ids"
        frames[name] = store.keep(frames[kind].select("user_id").distinct())
        with timer_ref.nested(name):
            counts[kind] = frames[name].count()
    frames["all_user_ids"] = store.keep(_union([frames[f"{kind}_user_ids"] for kind in counts]).distinct())
    with timer_ref.nested("all_user_ids"):
        counts[ALL] = frames["all_user_ids"].count()
    return counts


def filtered_frames(frames, original, considered, switches, store, timer_ref):
    """Adds "{kind}_filtered" of every dataset: the considered dataset itself, counted by its
    original count; every other one restricted to the considered users and counted under a timer
    of its name, demographics by rows, matching by rows or users (`filtered_matching_counts_rows`),
    segments by users. The counts in the order matching, segments, demographics, embeddings, then
    "all", the number of considered users."""
    ids = frames[f"{considered}_user_ids"]
    counts = {}
    for kind in (MATCHING, SEGMENTS, DEMOGRAPHICS, EMBEDDINGS):
        if kind not in frames:
            continue
        name = f"{kind}_filtered"
        if kind == considered:
            frames[name] = frames[kind]
            counts[kind] = original[kind]
            continue
        frames[name] = restricted(frames[kind], ids, store)
        by_rows = kind == DEMOGRAPHICS or (kind == MATCHING and switches.filtered_matching_counts_rows)
        with timer_ref.nested(name):
            counts[kind] = frames[name].count() if by_rows else _distinct_count(frames[name], "user_id")
    counts[ALL] = original[considered]
    return counts


def counts_of_user_id_frames(frames, switches, store, timer_ref):
    """(original counts, filtered counts, filtered datasets, considered kind) from the user-id
    frames of the datasets; `frames` receives every frame made."""
    considered = considering_kind(frames)
    original = user_id_frames(frames, store, timer_ref)
    filtered = filtered_frames(frames, original, considered, switches, store, timer_ref)
    kinds = [kind for kind in (MATCHING, SEGMENTS, DEMOGRAPHICS) if f"{kind}_filtered" in frames]
    return original, filtered, {kind: frames[f"{kind}_filtered"] for kind in kinds}, considered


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


def empty_dataset_errors(num_matchable_users, num_considered_users_with_source):
    """The errors of an empty matching dataset and of no considered users, the same text once."""
    errors = []
    if num_matchable_users == 0:
        errors.append("ERROR: There were no users in the dataset Matching.")
    num_considered, source = num_considered_users_with_source
    text = f"ERROR: There were no users in the dataset {source.capitalize()}."
    if num_considered == 0 and text not in errors:
        errors.append(text)
    return errors


def check_errors(dfs, num_embeddings, limits, num_considered_users_with_source=None, num_matchable_users=None):
    """The empty-dataset errors (when the numbers of matchable and considered users are given),
    then the limit checks over the complete datasets; a null and an empty text are two values."""
    errors = []
    if num_matchable_users is not None:
        errors = empty_dataset_errors(num_matchable_users, num_considered_users_with_source)
    return errors + limit_errors(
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


def compute_distributions(dfs, num_users, digits, switches, remove_na_values_in_demographics=False):
    """(segments per user, share per segment, demographics) of the datasets restricted to the
    `num_users` considered users, each None without its dataset."""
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
def compute_statistics(output_dir, ss, config, remove_na_values_in_demographics=False, timer_ref=None):
    """The statistics document of the datasets that `config` names; the timer report goes into
    `output_dir`. `remove_na_values_in_demographics`: leave the demographics rows whose age or
    gender is missing out, whatever the build's switch says."""
    switches = build_switches()
    store = FrameStore(switches.frames_on_disk)
    if switches.counts_from_user_id_frames:
        dfs, num_embeddings = read_datasets(ss, config, USER_ID_FRAMES_READING_ORDER, store)
        frames = dict(dfs)
        original, filtered, filtered_dfs, considered = counts_of_user_id_frames(frames, switches, store, timer_ref)
    else:
        dfs, num_embeddings = read_datasets(ss, config, READING_ORDER, store, timer_ref)
        original, filtered, filtered_dfs, considered = counts_of_filtered_datasets(dfs, store, timer_ref)
    num_users = original.get(considered, 0)
    empty_checks = {}
    if switches.empty_dataset_errors:
        empty_checks = {"num_considered_users_with_source": (num_users, considered),
                        "num_matchable_users": original.get(MATCHING, 0)}
    with timer_ref.nested("check_errors"):
        errors = check_errors(dfs, num_embeddings, StatisticsConfig(), **empty_checks)
    distributions = (None, None, None)
    if not errors:
        with timer_ref.nested("compute_distributions"):
            distributions = compute_distributions(filtered_dfs, num_users, DIGITS, switches,
                                                  remove_na_values_in_demographics)
    if not switches.frames_on_disk:
        with timer_ref.nested("uncache_dfs"):
            store.release_all()
    return result_document(errors, original, filtered, *distributions)
