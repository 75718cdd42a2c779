from .helper import compute_merged_users


def compute_overlap(db_path, relevant_users_path, matching_path, audiences_path, output_dir="/output"):
    """The matched users (`merged`: each relevant publisher user with every audience type that
    holds one of the user's matching ids) and the audiences database's `audience_type_map`."""
    compute_merged_users(db_path, relevant_users_path, matching_path, output_dir, None, False, audiences_path)
