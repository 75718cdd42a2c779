import tarfile
import sys
import os
import pathlib

@include kd_media/fragments/package/preamble.py

TEMP_DIR = "/scratch"
DEMOGRAPHICS_DATASET_PATH = "/input/ingest_demographics/dataset.parquet"
EMBEDDINGS_DATASET_PATH = "/input/ingest_embeddings/embeddings.parquet"
SEGMENTS_DATASET_PATH = "/input/ingest_segments/dataset.parquet"
MATCHING_DATASET_PATH = "/input/ingest_matching/dataset.parquet"
RELEVANT_USERS_PATH = "/input/compute_relevant_users/relevant_users.parquet"
OVERLAP_DIR = "/input/compute_overlap"
