
DB_PATH = "/output/db.db"
DEMOGRAPHICS_DATASET_PATH = "/input/ingest_demographics/demographics.db"
EMBEDDINGS_DATASET_PATH = "/input/ingest_embeddings/embeddings.db"

use_demographics = os.path.exists(DEMOGRAPHICS_DATASET_PATH)
use_embeddings = os.path.exists(EMBEDDINGS_DATASET_PATH)

if __name__ == '__main__':
    with catch_safe_error():
        lumq.score_users(
            DB_PATH,
            output_dir="/output",
            relevant_users_path="/input/compute_relevant_users/relevant_users.db",
            segments_path="/input/ingest_segments/segments.db",
