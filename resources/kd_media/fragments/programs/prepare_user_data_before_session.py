    with catch_safe_error():
        lumq.load_config(CONFIG_PATH)
        embeddings_path = EMBEDDINGS_DATASET_PATH if use_embeddings else None
        demographics_path = DEMOGRAPHICS_DATASET_PATH if use_demographics else None
