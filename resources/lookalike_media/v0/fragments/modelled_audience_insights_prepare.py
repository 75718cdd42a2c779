INPUT_DIR = "/input"
CREATED_AUDIENCES_DIR = os.path.join(INPUT_DIR, "create_activated_audiences")

demographics_path = DEMOGRAPHICS_DATASET_PATH if os.path.exists(DEMOGRAPHICS_DATASET_PATH) else None

if __name__ == '__main__':
    with catch_safe_error():
        lumq.prepare_advertiser_data_for_created_audiences(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
            created_audiences_dir=CREATED_AUDIENCES_DIR,
