from .helper import compute_merged_users


def compute_overlap(db_path, relevant_users_path, matching_path, round_counts_to=3, output_dir="/output"):
    """The matched users (`merged`) and, per audience type, the rounded advertiser and overlap
    sizes (`overlap_rounded`, `overlap.json` in `output_dir`)."""
    compute_merged_users(db_path, relevant_users_path, matching_path, output_dir, round_counts_to, True)
