"""The room's settings, read from its "config.json"."""
import dataclasses
import json
import os
from typing import Optional

from .error import MediaDcrError
from .logger import get_logger
from .model_quality import ModelEvaluationConfig

__all__ = ["Config", "load_config"]

DEBUG_MODE_VARIABLE = "LUMQ_ENABLE_DEBUG_MODE"

# The data lab statistics (`data_lab.StatisticsSwitches`) of the build; the data lab builds of
# this generation set their own. Here: a matchable user counts once in the segments-per-user
# shares; demographics rows with a missing value count under "n/a"; the rest as the switches'
# defaults say.
DATA_LAB_STATISTICS = {"matchable_users_once": True, "drop_demographics_rows_missing_a_value": False}

# Whether the modules whose outputs clients read back import the result models of the API
# package `lumq_media_dcr_api` (which must then be importable before this package).
RESULT_MODELS_FROM_API_PACKAGE = False

# Whether a requested audience tells an advertiser target apart (`is_target_audience_advertiser`),
# which the later builds' user-list scripts ask before refusing remarketing.
ADVERTISER_TARGET_PROPERTY = False


@dataclasses.dataclass
class Config:
    enable_debug_mode: bool
    enable_insights: bool
    enable_lookalike: bool
    enable_rulebased: bool
    enable_remarketing: bool
    enable_hide_absolute_audience_sizes: bool
    model_evaluation: Optional[ModelEvaluationConfig] = None


def _model_evaluation(document):
    evaluation = document.get("modelEvaluation")
    if not evaluation:
        return None
    return ModelEvaluationConfig.with_stringified_types(pre_scope_merge=evaluation["preScopeMerge"],
                                                       post_scope_merge=evaluation["postScopeMerge"])


def load_config(path):
    """The room's configuration; publishes the debug setting as LUMQ_ENABLE_DEBUG_MODE."""
    if not os.path.exists(path):
        raise MediaDcrError.from_safe(f"Cannot load config from path '{path}' as it does not exist")
    with open(path) as f:
        document = json.load(f)
    config = Config(enable_debug_mode=document["enableDebugMode"], enable_insights=document["enableInsights"],
                    enable_lookalike=document["enableLookalikeAudiences"],
                    enable_rulebased=document["enableRuleBasedAudiences"],
                    enable_remarketing=document["enableRemarketing"],
                    enable_hide_absolute_audience_sizes=document["enableHideAbsoluteAudienceSizes"],
                    model_evaluation=_model_evaluation(document))
    os.environ[DEBUG_MODE_VARIABLE] = "true" if config.enable_debug_mode else "false"
    get_logger().info("Config:\n" + json.dumps(document, indent=2))
    return config
