import json
import logging
import os
import pathlib
import sys
import tarfile


def unpack(archive_path, directory):
    """Extracts a package archive into `directory` and appends that directory to the module path."""
    pathlib.Path(directory).mkdir(parents=True, exist_ok=True)
    with tarfile.open(archive_path) as archive:
        if hasattr(tarfile, "data_filter"):
            archive.extractall(directory, filter="data")
        else:
            archive.extractall(directory)
    sys.path.append(directory)
