"""What the package's builds share behind their thin entry modules: the embeddings count of an
embeddings file and the room's configuration file "lm_dcr_config.json"."""
import csv
import dataclasses
import json
import os
import typing

from .error import MediaDcrError
from .logger import DEBUG_MODE_VARIABLE, get_logger, set_debug_mode
from .model_quality import ModelEvaluationConfig


def determine_num_embeddings(path):
    """The number of embedding values per row: the fields of the file's first record less the
    user id and the scope."""
    with open(path, newline="") as embeddings_file:
        first = next(csv.reader(embeddings_file, delimiter=",", quotechar='"'), None)
    if first is None:
        raise MediaDcrError.from_safe("Unable to determine number of embeddings")
    count = len(first) - 2
    if count == 0:
        raise MediaDcrError.from_safe("Number of embeddings cannot be zero")
    return count


@dataclasses.dataclass
class Config:
    enable_debug_mode: bool
    enable_insights: bool
    enable_lookalike: bool
    enable_retargeting: bool
    enable_exclusion_targeting: bool
    hide_absolute_values_from_insights: bool
    model_evaluation: typing.Optional[ModelEvaluationConfig] = None


def load_config(path):
    """The room's configuration; sets `LUMQ_ENABLE_DEBUG_MODE` and the logging level from its
    "enableDebugMode"."""
    if not os.path.exists(path):
        raise MediaDcrError.from_safe(f"Cannot load config from path '{path}' as it does not exist")
    with open(path, encoding="utf-8") as config_file:
        document = json.load(config_file)
    evaluation = document.get("modelEvaluation")
    config = Config(
        enable_debug_mode=document["enableDebugMode"],
        enable_insights=document["enableInsights"],
        enable_lookalike=document["enableLookalike"],
        enable_retargeting=document["enableRetargeting"],
        enable_exclusion_targeting=document["enableExclusionTargeting"],
        hide_absolute_values_from_insights=document["hideAbsoluteValuesFromInsights"],
        model_evaluation=ModelEvaluationConfig.with_stringified_types(
            evaluation["preScopeMerge"], evaluation["postScopeMerge"]) if evaluation else None)
    os.environ[DEBUG_MODE_VARIABLE] = "true" if config.enable_debug_mode else "false"
    set_debug_mode(bool(config.enable_debug_mode))
    get_logger().info("Config:\n" + json.dumps(document, indent=2))
    return config
