
EMBEDDINGS_DATASET_PATH = "/input/ingest_embeddings/embeddings.db"

use_embeddings = os.path.exists(EMBEDDINGS_DATASET_PATH)

if __name__ == '__main__':
    with catch_safe_error():
        lumq.compute_relevant_users(
            db_path="/output/relevant_users.db",
            output_dir="/output",
            segments_path="/input/ingest_segments/segments.db",
            embeddings_path=EMBEDDINGS_DATASET_PATH if use_embeddings else None,
        )
