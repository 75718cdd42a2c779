"""The advertiser's audience members matched with publisher users, their counts with noise, and
the overlap statistics shown to the room's users."""
import dataclasses
import json
import os
from typing import Dict

from .config import RESULT_MODELS_FROM_API_PACKAGE
from .logger import get_logger
from .rounding import AUDIENCE_ROUNDING, make_add_noise_fn, round_audience_size
from .timing import timed, with_timer_report
from .utils import write_parquet_via_scratch

__all__ = ["AudienceCount", "OverlapMetadata", "AudienceOverlapStatistics", "OverlapStatisticsOutput",
           "overlap_basic", "overlap_statistics", "noised_audience_counts", "overlap_statistics_entries"]

if RESULT_MODELS_FROM_API_PACKAGE:  # the model clients read this module's results with
    from lumq_media_dcr_api import OverlapStatisticsResult

    __all__ += ["OverlapStatisticsResult"]

OVERLAP_FILE = "overlap.parquet"
METADATA_FILE = "overlap.metadata.json"
STATISTICS_FILE = "overlap.json"


@dataclasses.dataclass
class AudienceCount:
    advertiser_count: int
    overlap_count: int
    advertiser_count_noised: int
    advertiser_count_noised_rounded: int
    overlap_count_noised: int
    overlap_count_noised_rounded: int


@dataclasses.dataclass
class OverlapMetadata:
    audiences: Dict[str, AudienceCount]

    def store(self, output_dir):
        with open(os.path.join(output_dir, METADATA_FILE), "w") as f:
            json.dump({"audiences": {k: dataclasses.asdict(v) for k, v in self.audiences.items()}}, f)

    @staticmethod
    def load(output_dir):
        with open(os.path.join(output_dir, METADATA_FILE)) as f:
            document = json.load(f)
        return OverlapMetadata({k: AudienceCount(**v) for k, v in document["audiences"].items()})


@dataclasses.dataclass
class AudienceOverlapStatistics:
    audience_type: str
    overlap_size: object
    advertiser_size: object


@dataclasses.dataclass
class OverlapStatisticsOutput:
    overlap_statistics: list

    def store(self, output_dir):
        with open(os.path.join(output_dir, STATISTICS_FILE), "w") as f:
            json.dump({"overlap_statistics": [dataclasses.asdict(s) for s in self.overlap_statistics]}, f)

    @staticmethod
    def load(output_dir):
        with open(os.path.join(output_dir, STATISTICS_FILE)) as f:
            document = json.load(f)
        return OverlapStatisticsOutput([AudienceOverlapStatistics(**s) for s in document["overlap_statistics"]])


def noised_audience_counts(counts, noise):
    """AudienceCount per audience type from (type, advertiser count, overlap count) triples; each
    figure is noised once and an overlap never shows larger than its audience."""
    audiences = {}
    for audience_type, advertiser_count, overlap_count in counts:
        advertiser_noised = noise(advertiser_count)
        advertiser_rounded = round_audience_size(advertiser_noised, AUDIENCE_ROUNDING)
        overlap_noised = noise(overlap_count)
        audiences[audience_type] = AudienceCount(
            advertiser_count=advertiser_count, overlap_count=overlap_count,
            advertiser_count_noised=advertiser_noised, advertiser_count_noised_rounded=advertiser_rounded,
            overlap_count_noised=overlap_noised,
            overlap_count_noised_rounded=min(advertiser_rounded,
                                             round_audience_size(overlap_noised, AUDIENCE_ROUNDING)))
    return audiences


@with_timer_report
@timed("overlap_basic")
def overlap_basic(ss, matching_path, audiences_path, output_dir="/output", temp_dir="/scratch", add_noise=True,
                  timer_ref=None):
    from pyspark.sql import functions as F

    logger = get_logger()
    logger.info("Start overlap computation")
    matching_df = ss.read.parquet(matching_path)
    audiences_df = ss.read.parquet(audiences_path).cache()
    with timer_ref.nested("matching"):
        matched_df = (matching_df.join(audiences_df, on="matching_id", how="inner")
                      .groupBy("user_id", "audience_type").agg(F.min("matching_id").alias("matching_id"))
                      .cache())
        logger.info(f"Number of matched users: {matched_df.count()}")
    with timer_ref.nested("overlap_statistics"):
        advertiser = audiences_df.groupBy("audience_type").agg(F.count(F.lit(1)).alias("advertiser_count"))
        overlap = matched_df.groupBy("audience_type").agg(F.countDistinct("user_id").alias("overlap_count"))
        rows = (advertiser.join(overlap, on="audience_type", how="left")
                .select("audience_type", "advertiser_count",
                        F.coalesce("overlap_count", F.lit(0)).alias("overlap_count"))
                .collect())
    noise, _ = make_add_noise_fn(add_noise)
    counts = [(row["audience_type"], row["advertiser_count"], row["overlap_count"]) for row in rows]
    OverlapMetadata(noised_audience_counts(counts, noise)).store(output_dir)
    write_parquet_via_scratch(matched_df, OVERLAP_FILE, output_dir, temp_dir)
    matched_df.unpersist()
    audiences_df.unpersist()


def overlap_statistics_entries(metadata, hide_absolute_values_from_insights):
    """The shown audience types in ascending order: those whose overlap rounds to more than 0."""
    entries = []
    for audience_type in sorted(metadata.audiences):
        count = metadata.audiences[audience_type]
        overlap_size = round_audience_size(count.overlap_count)
        if overlap_size == 0:
            continue
        advertiser_size = round_audience_size(count.advertiser_count)
        if hide_absolute_values_from_insights:
            overlap_size = advertiser_size = None
        entries.append(AudienceOverlapStatistics(audience_type, overlap_size, advertiser_size))
    return entries


@with_timer_report
@timed("overlap_statistics")
def overlap_statistics(output_dir, overlap_dir, hide_absolute_values_from_insights, timer_ref=None):
    metadata = OverlapMetadata.load(overlap_dir)
    OverlapStatisticsOutput(overlap_statistics_entries(metadata, hide_absolute_values_from_insights)).store(output_dir)
