        )
        lumq.compute_data_insights(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
@include lookalike_media/v0/fragments/insights_call_arguments.py
