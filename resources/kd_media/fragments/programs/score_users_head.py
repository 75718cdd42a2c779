import tarfile
import sys
import os
import pathlib

@include kd_media/fragments/package/preamble.py

TRAINING_DATA_DIR = "/input/prepare_user_data"
