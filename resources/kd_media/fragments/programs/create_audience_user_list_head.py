import os
import tarfile
import sys
import pathlib

@include kd_media/fragments/package/preamble.py

OVERLAP_PATH = "/input/compute_overlap/overlap.parquet"
SEGMENTS_PATH = "/input/ingest_segments/dataset.parquet"
EMBEDDINGS_PATH = "/input/ingest_embeddings/dataset.parquet"
DEMOGRAPHICS_PATH = "/input/ingest_demographics/dataset.parquet"
RELEVANT_USERS_PATH = "/input/compute_relevant_users/relevant_users.parquet"
REQUESTED_AUDIENCE_PATH = "/input/generate_audience.json"

if __name__ == "__main__":
    with catch_safe_error():
@include kd_media/fragments/package/refuse_rule_based_target.py
