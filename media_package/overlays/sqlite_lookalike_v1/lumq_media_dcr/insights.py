from .helper import (AUDIENCE_SEP, compute_insights, prepare_advertiser_data,
                     prepare_advertiser_data_for_created_audiences, split_audience_type)

__all__ = ["AUDIENCE_SEP", "compute_data_insights", "prepare_advertiser_data",
           "prepare_advertiser_data_for_created_audiences", "split_audience_type"]


def compute_data_insights(db_path, segments_path, relevant_users_path, min_postmatch_postround_segment_size,
                          min_overlap_size_in_statistics, round_counts_to, matching_path=None, demographics_path=None,
                          round_floats_to=3, output_dir="/output", drop_na_segments=True, store_results_as_csv=False,
                          aggregations_override=None):
    """The overlap and the audience insights with every count that enters a share rounded, small
    overlaps suppressed and the groups below the thresholds left out (see `helper.compute_insights`)."""
    return compute_insights(db_path, segments_path, relevant_users_path, matching_path, demographics_path,
                            min_postmatch_postround_segment_size, min_overlap_size_in_statistics, round_floats_to,
                            round_counts_to, output_dir, drop_na_segments, store_results_as_csv, aggregations_override,
                            rounded_shares=True)
