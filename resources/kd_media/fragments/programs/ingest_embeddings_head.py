import os
import tarfile
import sys
import pathlib

@include kd_media/fragments/package/preamble.py

EMBEDDINGS_PATH = "/input/embeddings"

CONFIG_PATH = "/input/config.json"

if __name__ == '__main__':
    with catch_safe_error():
        has_embeddings = os.path.exists(EMBEDDINGS_PATH) and os.path.getsize(EMBEDDINGS_PATH) > 0
        if has_embeddings:
            lumq.load_config(CONFIG_PATH)
