"""Audience insights: per audience and aggregation of the publisher's segments and demographics, how
strongly the audience's matched users are represented against the publisher population, every
published count with Laplace noise seeded from the running task."""

from .helper import AGE_COLUMN, AUDIENCE_SEP, AUDIENCE_TYPE_COLUMN, GENDER_COLUMN, NA, SEGMENT_COLUMN, USER_ID_COLUMN
from .helper import csv_file_name, default_aggregations, generate_seed, lookalike_insights, split_audience_type
from .helper import prepare_created_audiences as prepare_advertiser_data_for_created_audiences
from .helper import prepare_lookalike_advertiser_data as prepare_advertiser_data
from .timing import timed, with_timer_report

__all__ = ["AGE_COLUMN", "AUDIENCE_SEP", "AUDIENCE_TYPE_COLUMN", "GENDER_COLUMN", "NA", "SEGMENT_COLUMN",
           "USER_ID_COLUMN", "compute_data_insights", "csv_file_name", "default_aggregations", "generate_seed",
           "prepare_advertiser_data", "prepare_advertiser_data_for_created_audiences", "split_audience_type"]


@with_timer_report
@timed("data_insights")
def compute_data_insights(db_path, segments_path, relevant_users_path, min_postmatch_postround_segment_size,
                          min_overlap_size_in_statistics, matching_path=None, demographics_path=None,
                          round_floats_to=3, output_dir="/output", drop_na_segments=True, store_results_as_csv=False,
                          aggregations_override=None, add_noise=True, timer_ref=None):
    """overlap.json (with the publisher total) and segments.json, every count with noise when
    `add_noise`, else exact; the noise generator is seeded from "RESULT_HASH_HASH" in either case.
    Returns {audience type string: {aggregation: CSV path}}, empty unless `store_results_as_csv`."""
    return lookalike_insights(**locals())
