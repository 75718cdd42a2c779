"""Insights: per advertiser audience and aggregation of the publisher's attributes, how strongly
the audience's matched users are over- or under-represented, with noisy counts that can be hidden."""

from .helper import AGE_COLUMN, AUDIENCE_SEP, AUDIENCE_TYPE_COLUMN, GENDER_COLUMN, SEGMENT_COLUMN, USER_ID_COLUMN
from .helper import csv_file_name, default_aggregations, generate_seed, split_audience_type
from .helper import data_insights
from .timing import timed, with_timer_report

__all__ = ["AGE_COLUMN", "AUDIENCE_SEP", "AUDIENCE_TYPE_COLUMN", "GENDER_COLUMN", "SEGMENT_COLUMN", "USER_ID_COLUMN",
           "compute_data_insights", "csv_file_name", "default_aggregations", "generate_seed", "split_audience_type"]


@with_timer_report
@timed("data_insights")
def compute_data_insights(db_path, segments_path, relevant_users_path, overlap_path, matching_path, audiences_path,
                          min_postmatch_postround_segment_size, min_overlap_size_in_statistics, demographics_path=None,
                          round_floats_to=3, output_dir="/output", drop_na_segments=True, store_results_as_csv=False,
                          aggregations_override=None, add_noise=True, hide_absolute_values_from_insights=False,
                          timer_ref=None):
    """segments.json: per advertiser audience and aggregation of the publisher's attributes, the
    affinity ratios, shares and (unless hidden) noisy counts of the matched users; returns the CSV
    files written."""
    return data_insights(**locals())
