            embeddings_path=EMBEDDINGS_DATASET_PATH if use_embeddings else None,
            demographics_path=DEMOGRAPHICS_DATASET_PATH if use_demographics else None,
            merged_db_path="/input/overlap_basic/overlap.db",
        )
    if os.path.exists(DB_PATH):
        os.remove(DB_PATH)
