"""The measures of `insights` computed with dataframes over the CSV inputs: the reference form
of the insights, which no computation of the room runs."""
from .helper import compute_insights_frames, filter_dfs, read_advertiser_data_from_created_audiences
from .helper import read_advertiser_frame, read_publisher_frames

__all__ = ["compute_data_insights", "filter_dfs", "read_advertiser_data", "read_advertiser_data_from_created_audiences",
           "read_publisher_data"]


def read_advertiser_data(csv_path):
    return read_advertiser_frame(csv_path)


def read_publisher_data(segments_path, demographics_path=None, embeddings_path=None, num_embeddings=None,
                        matching_path=None):
    return read_publisher_frames(segments_path, demographics_path, embeddings_path, num_embeddings, matching_path)


def compute_data_insights(advertiser_data, segments_path, demographics_path=None, matching_path=None,
                          embeddings_path=None, num_embeddings=None, round_counts_to=None, round_floats_to=0,
                          min_postmatch_postround_segment_size=None, drop_na_segments=True,
                          include_count_users_overlap=True, output_dir="/output", aggregations_override=None,
                          min_overlap_size_in_statistics=None):
    return compute_insights_frames(advertiser_data, segments_path, demographics_path, matching_path, embeddings_path,
                                   num_embeddings, round_counts_to, round_floats_to,
                                   min_postmatch_postround_segment_size, drop_na_segments,
                                   include_count_users_overlap, output_dir, aggregations_override,
                                   min_overlap_size_in_statistics, True)
