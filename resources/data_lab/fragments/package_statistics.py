import json
import os
import pathlib
import sys
import tarfile

@include feature/fragments/unpack_package.py


pathlib.Path("/tmp/lumq-media-dcr").mkdir(parents=True, exist_ok=True)
unpack_package("/input/lumq_media_dcr.tar.gz", "/tmp/lumq-media-dcr")

import lumq_media_dcr as lumq  # noqa: E402
from quarlex_util.error import catch_safe_error  # noqa: E402
from quarlex_util.spark import spark_session  # noqa: E402

CONFIG_PATH = os.environ.get("PDS_CONFIG_PATH", "/input/datalab_config.json")
RESULT_PATH = os.environ.get("PDS_RESULT_PATH", "/output/statistics.json")


def input_files(config):
    """The Parquet paths the configuration names: users first, then embeddings, demographics
    and segments where present."""
    datasets = [config.dataset_users, config.dataset_embeddings, config.dataset_demographics, config.dataset_segments]
    return [dataset["path"] for dataset in datasets if dataset and dataset.get("path")]


def main(session_settings):
    """Computes the statistics in a Spark session opened with the keyword arguments that
    `session_settings` gives for the input files, and writes them as JSON."""
    with catch_safe_error():
        config = lumq.data_lab.Config.load(CONFIG_PATH)
        with spark_session("/scratch", name="DataLab", **session_settings(input_files(config))) as ss:
            result = lumq.data_lab.compute_statistics("/output", ss, config)
            with open(RESULT_PATH, "w") as out:
                out.write(json.dumps(result))
