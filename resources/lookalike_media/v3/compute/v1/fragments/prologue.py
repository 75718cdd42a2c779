import json
import os
import shutil
import sys
import tarfile

@include feature/fragments/unpack_package.py


PACKAGE_DIR = "/tmp/lumq-media-dcr"
os.makedirs(PACKAGE_DIR, exist_ok=True)
unpack_package("/input/lumq_media_dcr.tar.gz", PACKAGE_DIR)

import lumq_media_dcr as lumq
from quarlex_util.error import catch_safe_error

CONFIG_PATH = "/input/lm_dcr_config.json"
DEMOGRAPHICS_DB = "/input/ingest_demographics/demographics.db"
EMBEDDINGS_DB = "/input/ingest_embeddings/embeddings.db"


def if_present(path):
    return path if os.path.exists(path) else None


def remove_scratch_database(path="/output/db.db"):
    if os.path.exists(path):
        os.remove(path)
