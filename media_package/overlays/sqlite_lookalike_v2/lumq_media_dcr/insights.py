from . import helper
from .helper import AUDIENCE_SEP, compute_insights, prepare_advertiser_data_for_created_audiences, split_audience_type

__all__ = ["AUDIENCE_SEP", "compute_data_insights", "prepare_advertiser_data",
           "prepare_advertiser_data_for_created_audiences", "split_audience_type"]


def prepare_advertiser_data(db_path, output_dir, audiences_path):
    """The advertiser's coded rows and the row count of every audience type, from the audiences database."""
    helper.prepare_advertiser_data(output_dir, db_path, audiences_path)


def compute_data_insights(db_path, segments_path, relevant_users_path, min_postmatch_postround_segment_size,
                          min_overlap_size_in_statistics, round_counts_to, matching_path=None, demographics_path=None,
                          round_floats_to=3, output_dir="/output", drop_na_segments=True, store_results_as_csv=False,
                          aggregations_override=None):
    """The overlap and the audience insights with every count that enters a share rounded, the
    number of relevant publisher users included, small overlaps suppressed and the groups below
    the thresholds left out (see `helper.compute_insights`)."""
    return compute_insights(db_path, segments_path, relevant_users_path, matching_path, demographics_path,
                            min_postmatch_postround_segment_size, min_overlap_size_in_statistics, round_floats_to,
                            round_counts_to, output_dir, drop_na_segments, store_results_as_csv, aggregations_override,
                            rounded_shares=True, total_half_even=False)
