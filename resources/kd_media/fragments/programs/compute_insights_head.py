import tarfile
import sys
import os
import pathlib
import json

@include kd_media/fragments/package/preamble.py

