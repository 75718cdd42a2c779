import tarfile
import sys
import os
import pathlib

@include kd_media/fragments/package/preamble.py

EMBEDDINGS_DATASET_PATH = "/input/ingest_embeddings/embeddings.parquet"
SEGMENTS_DATASET_PATH = "/input/ingest_segments/dataset.parquet"
MATCHING_DATASET_PATH = "/input/ingest_matching/dataset.parquet"

if __name__ == '__main__':
    use_embeddings = os.path.exists(EMBEDDINGS_DATASET_PATH)
    use_segments = os.path.exists(SEGMENTS_DATASET_PATH)
    with catch_safe_error():
