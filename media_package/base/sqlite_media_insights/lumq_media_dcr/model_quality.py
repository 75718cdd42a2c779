"""Evaluations of a lookalike model: how well its scores separate an audience's seed users from the
other publisher users (ROC curve, Jaccard index per threshold, distance to the embedding baseline)."""

from .helper import (DISTANCE_TO_EMBEDDING_NUM_SAMPLES, ModelEvaluation, ModelEvaluationConfig,
                     ModelEvaluationDistanceToEmbedding, ModelEvaluationJaccard, ModelEvaluationResult,
                     ModelEvaluationRocCurve, ModelEvaluationType, ScopedModelEvaluationResult,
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
    "calculate_quality_for_model",
    "create_evaluation_with_type",
    "create_evaluation_with_stringified_type",
]

create_evaluation_with_type = ModelEvaluationConfig.create_evaluation_with_type
create_evaluation_with_stringified_type = ModelEvaluationConfig.create_evaluation_with_stringified_type
