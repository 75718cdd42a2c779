from .helper import (AUDIENCE_SEP, compute_insights, prepare_advertiser_data,
                     prepare_advertiser_data_for_created_audiences, split_audience_type)

__all__ = ["AUDIENCE_SEP", "compute_data_insights", "prepare_advertiser_data",
           "prepare_advertiser_data_for_created_audiences", "split_audience_type"]


def compute_data_insights(db_path, segments_path, relevant_users_path, matching_path=None, demographics_path=None,
                          min_postmatch_postround_segment_size=None, round_floats_to=3, round_counts_to=None,
                          output_dir="/output", drop_na_segments=True, store_results_as_csv=False,
                          aggregations_override=None):
    """The overlap and the audience insights with exact overlap sizes; groups below the threshold
    stay with zeros (see `helper.compute_insights`)."""
    return compute_insights(db_path, segments_path, relevant_users_path, matching_path, demographics_path,
                            min_postmatch_postround_segment_size, None, round_floats_to, round_counts_to, output_dir,
                            drop_na_segments, store_results_as_csv, aggregations_override, rounded_shares=False)
