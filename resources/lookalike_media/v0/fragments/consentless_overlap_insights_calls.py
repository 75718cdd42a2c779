MATCHING_PATH = "/input/ingest_matching_info/matching.db"

demographics_path = DEMOGRAPHICS_DATASET_PATH if os.path.exists(DEMOGRAPHICS_DATASET_PATH) else None

if __name__ == '__main__':
    with catch_safe_error():
        lumq.prepare_advertiser_data(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
            matching_path=MATCHING_PATH,
        )
        lumq.compute_data_insights(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
            matching_path=MATCHING_PATH,
@include lookalike_media/v0/fragments/insights_call_arguments.py
