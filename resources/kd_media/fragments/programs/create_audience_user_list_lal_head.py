import os
import tarfile
import sys
import pathlib

@include kd_media/fragments/package/preamble.py

SEGMENTS_PATH = "/input/ingest_segments/dataset.parquet"
DEMOGRAPHICS_PATH = "/input/ingest_demographics/dataset.parquet"
RELEVANT_USERS_PATH = "/input/compute_relevant_users/relevant_users.parquet"
REQUESTED_AUDIENCE_PATH = "/input/lal_audience.json"
SCORE_USERS_DIR = "/input/score_users"
SCORE_USERS_PARQUET_GLOB = f"{SCORE_USERS_DIR}/*.parquet"
OVERLAP_PATH = "/input/compute_overlap/overlap.parquet"

if __name__ == "__main__":
    with catch_safe_error():
@include kd_media/fragments/package/refuse_rule_based_target.py
