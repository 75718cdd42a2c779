import os
import tarfile
import sys
import pathlib

@include kd_media/fragments/package/preamble.py

SEGMENTS_PATH = "/input/ingest_segments/dataset.parquet"
DEMOGRAPHICS_PATH = "/input/ingest_demographics/dataset.parquet"

if __name__ == "__main__":
    with catch_safe_error():
