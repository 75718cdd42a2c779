import json
import logging
import os
import tempfile

import lumq_validation

DATA_PATH = "/input/input_data"
CONFIG_PATH = "/input/validation_config"
ARGS_PATH = "/input/args.json"
REPORT_PATH = "/output/validation-report.json"
TYPES_PATH = "/output/types"
OUTPUT_PATH = "/output/dataset.{suffix}"

logging.getLogger("lumq_validation").setLevel(logging.INFO)

with open(ARGS_PATH, encoding="utf-8") as args_file:
    args = json.load(args_file)
should_write_parquet = args["should_write_parquet"]
should_drop_invalid_rows = args["should_drop_invalid_rows"]
force_spark_validation = args["force_spark_validation"]

suffix = "parquet" if should_write_parquet else "csv"

os.environ["VALIDATION_N_CONCURRENT_THREADS"] = "30"
os.environ["VALIDATION_DATA_CHANNEL_SIZE"] = "60"

with tempfile.TemporaryDirectory(dir="/scratch") as temp_dir:
    lumq_validation.run(
        input_path=DATA_PATH,
        config_path=CONFIG_PATH,
        types_path=TYPES_PATH,
        output_path=OUTPUT_PATH.format(suffix=suffix),
        report_path=REPORT_PATH,
        force_spark=force_spark_validation,
        drop_invalid_rows=should_drop_invalid_rows,
        temp_dir=temp_dir,
    )
