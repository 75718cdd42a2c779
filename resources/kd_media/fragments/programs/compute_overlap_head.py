import tarfile
import sys
import pathlib

@include kd_media/fragments/package/preamble.py

if __name__ == '__main__':
    with catch_safe_error():
