import dataclasses
import json
import os
import typing

from .error import MediaDcrError
from .logger import DEBUG_MODE_VARIABLE, get_logger, set_debug_mode


@dataclasses.dataclass
class Config:
    enable_debug_mode: bool
    enable_insights: bool
    enable_lookalike: bool
    enable_retargeting: bool
    model_evaluation: typing.Any = None


def _model_evaluation(config):
    model_evaluation = config.get("modelEvaluation")
    if not model_evaluation:
        return None
    from .model_quality import ModelEvaluationConfig

    return ModelEvaluationConfig.with_stringified_types(pre_scope_merge=model_evaluation["preScopeMerge"],
                                                        post_scope_merge=model_evaluation["postScopeMerge"])


def _read_config_file(path):
    if not os.path.exists(path):
        raise MediaDcrError.from_safe(f"Cannot load config from path '{path}' as it does not exist")
    with open(path, encoding="utf-8") as f:
        config = json.load(f)
    get_logger().info("Config:\n" + json.dumps(config, indent=2))
    return config


def _apply_debug_mode(enable_debug_mode):
    """Records the mode for the processes this computation starts and sets this process's logger."""
    os.environ[DEBUG_MODE_VARIABLE] = "true" if enable_debug_mode else "false"
    set_debug_mode(bool(enable_debug_mode))


def load_config(path):
    """The room's configuration from its file; sets the logging mode from its "enableDebugMode"."""
    config = _read_config_file(path)
    enable_debug_mode = config["enableDebugMode"]
    enable_insights = config["enableInsights"]
    enable_retargeting = config["enableRetargeting"]
    enable_lookalike = config["enableLookalike"]
    result = Config(enable_debug_mode=enable_debug_mode, enable_insights=enable_insights,
                    enable_lookalike=enable_lookalike, enable_retargeting=enable_retargeting,
                    model_evaluation=_model_evaluation(config))
    _apply_debug_mode(result.enable_debug_mode)
    return result
