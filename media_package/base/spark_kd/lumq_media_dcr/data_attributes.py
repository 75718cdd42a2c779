"""The attributes (demographic columns and segments) that audience filters may use, with their
values."""
import json
import os

from .config import RESULT_MODELS_FROM_API_PACKAGE
from .logger import get_logger
from .timing import timed, with_timer_report

__all__ = ["VALUE_TYPE_NUMERIC_RANGE", "VALUE_TYPE_CATEGORICAL", "get_data_attributes", "attribute_entry"]

if RESULT_MODELS_FROM_API_PACKAGE:  # the model clients read this module's results with
    from lumq_media_dcr_api import DataAttributesResult

    __all__ += ["DataAttributesResult"]

VALUE_TYPE_NUMERIC_RANGE = "NUMERIC_RANGE"
VALUE_TYPE_CATEGORICAL = "CATEGORICAL"
DEMOGRAPHIC_FILTERS = ["contains_any_of", "contains_none_of", "empty", "not_empty"]
SEGMENT_FILTERS = ["contains_all_of", "contains_any_of", "contains_none_of", "empty", "not_empty"]
ATTRIBUTES_FILE = "attributes.json"


def _sorted_values(values):
    """Distinct values in ascending order; a missing value (null) comes first."""
    return sorted(values, key=lambda v: (v is not None, "" if v is None else v))


def attribute_entry(values, value_type, filters):
    return {"values": _sorted_values(values), "value_type": value_type, "filters": list(filters)}


def _column_values(df, column):
    return [row[0] for row in df.select(column).distinct().collect()]


@with_timer_report
@timed("get_data_attributes")
def get_data_attributes(ss, demographics_path, segments_path, timer_ref=None, output_dir="/output",
                        temp_dir="/scratch"):
    logger = get_logger()
    logger.debug("Get data attributes")
    attributes = {}
    if os.path.exists(demographics_path):
        df = ss.read.parquet(demographics_path)
        for column in df.columns:
            if column != "user_id":
                value_type = VALUE_TYPE_NUMERIC_RANGE if column == "age" else VALUE_TYPE_CATEGORICAL
                attributes[column] = attribute_entry(_column_values(df, column), value_type, DEMOGRAPHIC_FILTERS)
    else:
        logger.warning("Unable to get demographic attributes. Demographics not provided.")
    if os.path.exists(segments_path):
        df = ss.read.parquet(segments_path)
        for column in df.columns:
            if column != "user_id":
                name = "segments" if column == "segment" else column
                attributes[name] = attribute_entry(_column_values(df, column), VALUE_TYPE_CATEGORICAL, SEGMENT_FILTERS)
    else:
        logger.warning("Unable to get segment attributes. Segments not provided.")
    with open(os.path.join(output_dir, ATTRIBUTES_FILE), "w") as f:
        json.dump({"attributes": attributes}, f)
