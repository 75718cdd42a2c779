"""The user list of a requested audience and its downloadable form."""
import json
import os
from typing import List, Optional, TypedDict

from .audience import has_exclude_seed_audience_enabled
from .config import load_config
from .error import MediaDcrError
from .estimate_audience_size import require_published_target
from .logger import get_logger
from .score_users import ScoreUsersOutput
from .segmentation import LeafDatasets, check_requested_audience, create_segmentation_graph
from .timing import timed, with_timer_report
from .utils import copy_tree_to_scratch, write_df_as_single_file, write_parquet_via_scratch

__all__ = ["AvailableRetargetAudience", "AvailableExclusionTargetingAudience", "RocCurveMetrics",
           "AvailableLookalikeAudienceQuality", "RocCurvePointMetric", "FilteredLookalikeAudienceQuality",
           "FilteredLookalikeAudience", "get_activated_audience", "create_audience_user_list", "load_scored_users",
           "check_room_allows"]

USERS_FILE = "users.parquet"
USERS_METADATA_FILE = "users.metadata.json"
AUDIENCE_USERS_FILE = "audience_users.csv"
ROOM_CONFIG_PATH = "/input/config.json"


class AvailableRetargetAudience(TypedDict):
    audience_type: str
    size: int


class AvailableExclusionTargetingAudience(TypedDict):
    audience_type: str
    size: int


class RocCurveMetrics(TypedDict):
    auc: float
    fpr: List[float]
    tpr: List[float]
    reach: List[float]
    test_set_size: int


class AvailableLookalikeAudienceQuality(TypedDict):
    roc_curve: RocCurveMetrics


class RocCurvePointMetric(TypedDict):
    tpr: float
    fpr: float
    score: float


class FilteredLookalikeAudienceQuality(TypedDict):
    roc_curve: Optional[RocCurvePointMetric]


class FilteredLookalikeAudience(TypedDict):
    audience_type: str
    reach: int
    size: int
    quality: FilteredLookalikeAudienceQuality


def check_room_allows(requested_audience, config_path):
    """The room's remarketing and rule-based settings applied to everything the target depends
    on, whichever computation serves it (the room's configuration file, when it has one)."""
    if os.path.exists(config_path):
        config = load_config(config_path)
        check_requested_audience(requested_audience, enable_remarketing=config.enable_remarketing,
                                 enable_rulebased=config.enable_rulebased)


def _copy_and_read(ss, path, temp_dir, name):
    return ss.read.parquet(copy_tree_to_scratch(path, temp_dir, name))


def load_scored_users(ss, requested_audience, scored_users_dir, temp_dir="/scratch"):
    """The scored users a request may use, best first: without the seed users when the lookalike
    audience it depends on excludes them, else without the compensation rows."""
    from pyspark import StorageLevel
    from pyspark.sql import functions as F

    results = ScoreUsersOutput.load(scored_users_dir).get_results_for_single_model()
    if results is None:
        raise MediaDcrError.from_safe("No scored users found, cannot proceed with segmentation")
    relative = os.path.normpath(results["path"])
    if os.path.isabs(relative) or relative.startswith(".."):
        raise ValueError(f"The scored users path {results['path']!r} leaves its folder")
    df = _copy_and_read(ss, os.path.join(scored_users_dir, relative), temp_dir, relative).orderBy(F.col("score").desc())
    if has_exclude_seed_audience_enabled(requested_audience):
        df = df.filter(F.col("in_overlap") == 0)
    else:
        k = df.filter(F.col("in_overlap") == 1).count()
        df = df.limit(df.count() - k)
    return df.persist(StorageLevel.DISK_ONLY)


def create_audience_user_list(ss, requested_audience, overlap_path, demographics_path, segments_path,
                              relevant_users_path, output_dir="/output", temp_dir="/scratch", scored_users_dir=None,
                              config_path=ROOM_CONFIG_PATH):
    from pyspark import StorageLevel
    from pyspark.sql import functions as F

    check_room_allows(requested_audience, config_path)
    overlap_df = _copy_and_read(ss, overlap_path, temp_dir, "overlap.parquet")
    relevant_df = _copy_and_read(ss, relevant_users_path, temp_dir, "relevant_user.parquet")
    if demographics_path is not None and os.path.exists(demographics_path):
        demographics_df = _copy_and_read(ss, demographics_path, temp_dir, "demographics.parquet")
        overlap_df = overlap_df.join(demographics_df, on="user_id", how="left")
        relevant_df = relevant_df.join(demographics_df, on="user_id", how="left")
    lookalike_df = (load_scored_users(ss, requested_audience, scored_users_dir, temp_dir)
                    if scored_users_dir is not None else None)
    if segments_path is not None and os.path.exists(segments_path):
        segments_df = (_copy_and_read(ss, segments_path, temp_dir, "segments.parquet")
                       .groupBy("user_id").agg(F.collect_list("segment").alias("segments"))
                       .persist(StorageLevel.DISK_ONLY))
        overlap_df = overlap_df.join(segments_df, on="user_id", how="left")
        relevant_df = relevant_df.join(segments_df, on="user_id", how="left")
    overlap_df = overlap_df.persist(StorageLevel.DISK_ONLY)
    relevant_df = relevant_df.persist(StorageLevel.DISK_ONLY)
    graph = create_segmentation_graph(requested_audience.target_ref, requested_audience.audiences_by_id())
    users = graph.run(LeafDatasets(overlap_df=overlap_df, all_publisher_users_df=relevant_df,
                                   lookalike_users_df=lookalike_df))
    write_parquet_via_scratch(users, USERS_FILE, output_dir, temp_dir)
    write_users_metadata(output_dir, ss.read.parquet(os.path.join(output_dir, USERS_FILE)).count())


def write_users_metadata(output_dir, size):
    with open(os.path.join(output_dir, USERS_METADATA_FILE), "w") as f:
        json.dump({"size": size}, f, indent=2)


@with_timer_report
@timed("get_activated_audience")
def get_activated_audience(requested_audience, audience_user_list_path, audiences_json_path, require_is_published,
                           timer_ref, ss, output_dir="/output", temp_dir="/scratch",
                           config_path=ROOM_CONFIG_PATH):
    get_logger().debug("Get activated audience")
    check_room_allows(requested_audience, config_path)
    if require_is_published:
        require_published_target(requested_audience, audiences_json_path)
    with timer_ref.nested("write_audience_user_list"):
        users = ss.read.parquet(audience_user_list_path).select("user_id")
        write_df_as_single_file(users, os.path.join(output_dir, AUDIENCE_USERS_FILE), temp_dir)
