from .helper import compute_merged_users


def compute_overlap(db_path, relevant_users_path, matching_path, output_dir="/output"):
    """The matched users (`merged`) and the matching database's `audience_type_map`; the overlap
    statistics come from the insights alone."""
    compute_merged_users(db_path, relevant_users_path, matching_path, output_dir, None, False)
