import os
import json
import tarfile
import sys
import pathlib

pathlib.Path("/tmp/lumq-media-dcr").mkdir(parents=True, exist_ok=True)
with tarfile.open("/input/lumq_media_dcr.tar.gz") as archive:
    if hasattr(tarfile, "data_filter"):
        archive.extractall("/tmp/lumq-media-dcr", filter="data")
    else:
        archive.extractall("/tmp/lumq-media-dcr")
sys.path.append("/tmp/lumq-media-dcr")

import lumq_media_dcr as lumq
from quarlex_util.error import catch_safe_error
from quarlex_util.spark import spark_session

config_path = os.environ.get("PDS_CONFIG_PATH", "/input/datalab_config.json")
result_path = os.environ.get("PDS_RESULT_PATH", "/output/statistics.json")

if __name__ == "__main__":
    with catch_safe_error():
        config = lumq.data_lab.Config.load(config_path)
        input_files = [config.dataset_users.get("path")]
        for dataset in (config.dataset_embeddings, config.dataset_demographics, config.dataset_segments):
            if dataset:
                input_files.append(dataset.get("path"))
        input_files = [path for path in input_files if path is not None]
        spark_config = lumq.utils.get_spark_config(input_files)
        with spark_session("/scratch", name="DataLab", config=spark_config) as spark:
            statistics = lumq.data_lab.compute_statistics("/output", spark, config)
            with open(result_path, "w") as result_file:
                result_file.write(json.dumps(statistics))
