"""Evaluations of a lookalike model: how well its scores separate an audience's seed users from the
other publisher users (ROC curve, Jaccard index per threshold, distance to the embedding baseline)."""

import abc
import enum
from typing import List, TypedDict

import numpy as np
import pandas as pd
from sklearn.metrics import auc, jaccard_score, roc_curve

from . import timing
from .error import MediaDcrError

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

DISTANCE_TO_EMBEDDING_NUM_SAMPLES = 100
JACCARD_STEPS = 100
ROLLING_WINDOW = 100


class ModelEvaluationType(enum.Enum):
    ROC_CURVE = "ROC_CURVE"
    JACCARD = "JACCARD"
    DISTANCE_TO_EMBEDDING = "DISTANCE_TO_EMBEDDING"


class ScopedModelEvaluationResult(TypedDict):
    scope: str
    data: dict


class ModelEvaluationResult(TypedDict):
    data: dict


class ModelEvaluation(abc.ABC):
    name: str
    requires_embeddings: bool

    @abc.abstractmethod
    def calculate(self, y_test, y_pred, X=None):
        """The evaluation's result data for true labels `y_test` and scores `y_pred`."""


class ModelEvaluationRocCurve(ModelEvaluation):
    name = "roc_curve"
    requires_embeddings = False

    def calculate(self, y_test, y_pred, X=None):
        fpr, tpr, _ = roc_curve(y_test, y_pred)
        return {"fpr": fpr.tolist(), "tpr": tpr.tolist(), "auc": float(auc(fpr, tpr))}


class ModelEvaluationJaccard(ModelEvaluation):
    name = "jaccard"
    requires_embeddings = False

    def calculate(self, y_test, y_pred, X=None):
        y_pred = np.asarray(y_pred)
        scores = []
        for i in range(JACCARD_STEPS + 1):
            threshold = i * 0.01
            score = jaccard_score(y_test, y_pred > threshold, zero_division=0)
            scores.append({"score": float(score), "threshold": threshold})
        return {"scores": scores}


class ModelEvaluationDistanceToEmbedding(ModelEvaluation):
    name = "distance_to_embedding"
    requires_embeddings = True

    def calculate(self, y_test, y_pred, X=None):
        if X is None:
            raise ValueError("DistanceToEmbedding requires original data for prediction")
        features = pd.DataFrame(X).reset_index(drop=True).astype("float64")
        baseline = features.mean(axis=0).to_numpy()
        ranked = features.iloc[np.argsort(-np.asarray(y_pred, dtype="float64"), kind="stable")]
        rolling_full = ranked.expanding().mean().to_numpy() - baseline
        rolling_hundred = ranked.rolling(ROLLING_WINDOW, min_periods=1).mean().to_numpy() - baseline
        count = len(ranked)
        positions = [s * count // DISTANCE_TO_EMBEDDING_NUM_SAMPLES for s in range(DISTANCE_TO_EMBEDDING_NUM_SAMPLES)]
        return {
            "rolling_full": [float(np.linalg.norm(rolling_full[p])) for p in positions],
            "rolling_hundred": [float(np.linalg.norm(rolling_hundred[p])) for p in positions],
        }


EVALUATION_CLASSES = {
    ModelEvaluationType.ROC_CURVE: ModelEvaluationRocCurve,
    ModelEvaluationType.JACCARD: ModelEvaluationJaccard,
    ModelEvaluationType.DISTANCE_TO_EMBEDDING: ModelEvaluationDistanceToEmbedding,
}


def create_evaluation_with_type(evaluation_type):
    return EVALUATION_CLASSES[evaluation_type]()


def create_evaluation_with_stringified_type(s):
    if s not in ModelEvaluationType.__members__:
        raise MediaDcrError.from_safe(f"Unsupported evaluation type: {s}")
    return create_evaluation_with_type(ModelEvaluationType[s])


class ModelEvaluationConfig:
    """Which evaluations run on each scope's model and which on the merged scores."""

    def __init__(self, pre_scope_merge: List[ModelEvaluation], post_scope_merge: List[ModelEvaluation]):
        self.pre_scope_merge = pre_scope_merge
        self.post_scope_merge = post_scope_merge

    @staticmethod
    def with_types(pre_scope_merge, post_scope_merge):
        return ModelEvaluationConfig([create_evaluation_with_type(t) for t in pre_scope_merge],
                                     [create_evaluation_with_type(t) for t in post_scope_merge])

    @staticmethod
    def with_stringified_types(pre_scope_merge, post_scope_merge):
        return ModelEvaluationConfig([create_evaluation_with_stringified_type(s) for s in pre_scope_merge],
                                     [create_evaluation_with_stringified_type(s) for s in post_scope_merge])


def _has_embeddings(X):
    return X is not None and any(str(column).startswith("e") for column in X.columns)


def calculate_quality_for_model(y_test, y_pred, evaluations, X=None, timer_ref=None):
    """[(evaluation name, {"data": result}), ...] in the order of `evaluations`; one that needs
    embeddings is skipped when X has no embedding column."""
    has_embeddings = _has_embeddings(X)
    results = []
    for evaluation in evaluations:
        with timing.timer(evaluation.name, parent=timer_ref):
            if evaluation.requires_embeddings and not has_embeddings:
                continue
            results.append((evaluation.name, ModelEvaluationResult(data=evaluation.calculate(y_test, y_pred, X))))
    return results
