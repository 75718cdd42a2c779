            lumq.compute_relevant_users(
                temp_dir="/scratch",
                output_dir="/output",
                matching_path=MATCHING_DATASET_PATH,
                segments_path=SEGMENTS_DATASET_PATH if use_segments else None,
                embeddings_path=EMBEDDINGS_DATASET_PATH if use_embeddings else None,
                ss=ss,
            )
