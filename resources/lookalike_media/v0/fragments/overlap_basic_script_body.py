
DB_PATH = "/output/overlap.db"

if __name__ == '__main__':
    with catch_safe_error():
        lumq.overlap.compute_overlap(
            DB_PATH,
            round_counts_to=100,
            relevant_users_path="/input/compute_relevant_users/relevant_users.db",
            matching_path="/input/ingest_matching_info/matching.db",
            output_dir="/output",
        )
