"""Audience insights: per audience and aggregation of the publisher's segments and demographics, how
strongly the audience's matched users are represented against the publisher population, every
published count rounded to a bucket."""

from .helper import AGE_COLUMN, AUDIENCE_SEP, AUDIENCE_TYPE_COLUMN, GENDER_COLUMN, NA, SEGMENT_COLUMN, USER_ID_COLUMN
from .helper import csv_file_name, default_aggregations, lookalike_insights, split_audience_type
from .helper import prepare_created_audiences as prepare_advertiser_data_for_created_audiences
from .helper import prepare_lookalike_advertiser_data as prepare_advertiser_data
from .timing import timed, with_timer_report

__all__ = ["AGE_COLUMN", "AUDIENCE_SEP", "AUDIENCE_TYPE_COLUMN", "GENDER_COLUMN", "NA", "SEGMENT_COLUMN",
           "USER_ID_COLUMN", "compute_data_insights", "csv_file_name", "default_aggregations",
           "prepare_advertiser_data", "prepare_advertiser_data_for_created_audiences", "split_audience_type"]


@with_timer_report
@timed("data_insights")
def compute_data_insights(db_path, segments_path, relevant_users_path, min_postmatch_postround_segment_size,
                          min_overlap_size_in_statistics, round_counts_to, matching_path=None, demographics_path=None,
                          round_floats_to=3, output_dir="/output", drop_na_segments=True, store_results_as_csv=False,
                          aggregations_override=None, timer_ref=None):
    """overlap.json and segments.json with every count rounded to a multiple of `round_counts_to`;
    returns {audience type string: {aggregation: CSV path}}, empty unless `store_results_as_csv`."""
    return lookalike_insights(**locals())
