
CREATED_AUDIENCES_DIR = "/input/create_activated_audiences"

if __name__ == '__main__':
    with catch_safe_error():
        lumq.init_from_path(CONFIG_PATH)
        demographics = if_present(DEMOGRAPHICS_DB)
        lumq.prepare_advertiser_data_for_created_audiences(
            db_path="/output/db.db",
            output_dir="/output",
            created_audiences_dir=CREATED_AUDIENCES_DIR,
            created_audiences_config_path=os.path.join(CREATED_AUDIENCES_DIR, "activated_audience_users.json"),
        )
        # The user ids of the created audiences serve as matching ids.
        lumq.compute_data_insights(
            db_path="/output/db.db",
            output_dir="/output",
