@include media_insights/v0/fragments/unpack_package.py
from quarlex_util.spark import spark_session

SPARK_APP_NAME = "MDCR"
TEMP_DIR = "/scratch"
CONFIG_PATH = "/input/lm_dcr_config.json"
