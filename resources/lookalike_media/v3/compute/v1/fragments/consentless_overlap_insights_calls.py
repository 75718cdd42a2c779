
if __name__ == '__main__':
    with catch_safe_error():
        lumq.init_from_path(CONFIG_PATH)
        demographics = if_present(DEMOGRAPHICS_DB)
        lumq.prepare_advertiser_data(db_path="/output/db.db", output_dir="/output",
                                     audiences_path="/input/ingest_audiences/audiences.db")
        lumq.compute_data_insights(
            db_path="/output/db.db",
            output_dir="/output",
            matching_path="/input/ingest_matching/matching.db",
