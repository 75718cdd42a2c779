"""Evaluations of a lookalike model: how well its scores separate an audience's seed users from the
other publisher users (ROC curve with the reach of each threshold, Jaccard index per threshold,
distance to the embedding baseline)."""

from . import helper
from .helper import (DISTANCE_TO_EMBEDDING_NUM_SAMPLES, MODEL_QUALITY_FILE, ModelEvaluation,
                     ModelEvaluationDistanceToEmbedding, ModelEvaluationJaccard, ModelEvaluationResult,
                     ModelEvaluationType, ScopedModelEvaluationResult, StoredDocument,
                     calculate_quality_for_model)

__all__ = [
    "DISTANCE_TO_EMBEDDING_NUM_SAMPLES",
    "ModelEvaluationType",
    "ModelEvaluation",
    "ModelEvaluationRocCurve",
    "ModelEvaluationJaccard",
    "ModelEvaluationDistanceToEmbedding",
    "ModelEvaluationConfig",
    "ScopedModelEvaluationResult",
    "ModelEvaluationResult",
    "RetrieveModelQualityReportOutput",
    "calculate_quality_for_model",
    "create_evaluation_with_type",
    "create_evaluation_with_stringified_type",
]


class ModelEvaluationRocCurve(helper.ModelEvaluationRocCurve):
    reports_reach = True


class ModelEvaluationConfig(helper.ModelEvaluationConfig):
    evaluation_classes = {**helper.ModelEvaluationConfig.evaluation_classes,
                          ModelEvaluationType.ROC_CURVE: ModelEvaluationRocCurve}

    def __init__(self, pre_scope_merge=None, post_scope_merge=None):
        super().__init__(list(pre_scope_merge or []), list(post_scope_merge or []))


create_evaluation_with_type = ModelEvaluationConfig.create_evaluation_with_type
create_evaluation_with_stringified_type = ModelEvaluationConfig.create_evaluation_with_stringified_type


class RetrieveModelQualityReportOutput(StoredDocument):
    """model_quality.json: {"reports_by_model": [{"model_name", "reports_by_audience": [...]}, ...]}."""
    file_name, key = MODEL_QUALITY_FILE, "reports_by_model"
