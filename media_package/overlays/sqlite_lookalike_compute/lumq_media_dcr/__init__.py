"""The media package of the lookalike rooms with compute versions: ingestion into coded databases,
relevant users, overlap, insights, training data, lookalike scoring, activated audiences, audience
sizes and model quality."""

import json
import os

from .db import *  # noqa: F401,F403
from .error import MediaDcrError  # noqa: F401
from .ingest import *  # noqa: F401,F403
from .ingest import ingest_audiences, ingest_demographics, ingest_embeddings, ingest_matching, ingest_segments  # noqa: F401
from .insights import *  # noqa: F401,F403
from .insights import compute_data_insights, prepare_advertiser_data, prepare_advertiser_data_for_created_audiences  # noqa: F401
from .logger import DEBUG_MODE_VARIABLE, get_logger
from .model_quality import ModelEvaluationConfig, ModelEvaluationType  # noqa: F401
from .relevant_users import compute_relevant_users  # noqa: F401
from .score_users import (compute_audience_sizes, create_activated_audiences, prepare_training_data,  # noqa: F401
                          retrieve_model_quality_report, score_users)
from . import insights_pandas, overlap, timing  # noqa: F401
from .overlap import compute_overlap  # noqa: F401


def init_from_config(config):
    """Prepares logging from the room's configuration: its "enableDebugMode" decides the mode of the
    logger, which is created on first use and keeps its mode for the whole process."""
    os.environ[DEBUG_MODE_VARIABLE] = "true" if config.get("enableDebugMode") is True else "false"
    get_logger().info("Config:\n" + json.dumps(config, indent=2))


def init_from_path(path):
    with open(path, encoding="utf-8") as f:
        init_from_config(json.load(f))
