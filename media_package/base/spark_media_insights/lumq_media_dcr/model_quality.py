"""Evaluations of a lookalike model on the hold-out users: how well its scores separate an
audience's seed users from the other users (ROC curve with the reach of each threshold, Jaccard
index per threshold, distance of the best-scored users' embeddings to the population average)."""
import abc
import enum
import typing

import numpy as np
import pandas as pd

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


class ScopedModelEvaluationResult(typing.TypedDict):
    data: dict
    scope: str


class ModelEvaluationResult(typing.TypedDict):
    data: dict


class ModelEvaluation(abc.ABC):
    name: str
    requires_embeddings: bool

    @abc.abstractmethod
    def calculate(self, y_test, y_pred, X=None):
        """The evaluation's data for the true labels `y_test` and the scores `y_pred`."""


class ModelEvaluationRocCurve(ModelEvaluation):
    """The ROC curve, its area and, per threshold, the share of test users scored at or above it."""
    name = "roc_curve"
    requires_embeddings = False

    def calculate(self, y_test, y_pred, X=None):
        from sklearn.metrics import auc, roc_curve

        fpr, tpr, thresholds = roc_curve(y_test, y_pred)
        scores = np.sort(np.asarray(y_pred, dtype="float64"))
        at_or_above = len(scores) - np.searchsorted(scores, thresholds, side="left")
        labels = np.asarray(y_test)
        return {"fpr": fpr.tolist(), "tpr": tpr.tolist(), "auc": float(auc(fpr, tpr)),
                "reach": (at_or_above / len(scores)).tolist(), "test_set_size": int(len(labels)),
                "test_set_positive_examples_size": int((labels == 1).sum())}


class ModelEvaluationJaccard(ModelEvaluation):
    """The Jaccard index of the seed against the users scored above each of 101 thresholds."""
    name = "jaccard"
    requires_embeddings = False

    def calculate(self, y_test, y_pred, X=None):
        from sklearn.metrics import jaccard_score

        y_pred = np.asarray(y_pred)
        scores = []
        for i in range(JACCARD_STEPS + 1):
            threshold = i * 0.01
            scores.append({"score": float(jaccard_score(y_test, y_pred > threshold, zero_division=0)),
                           "threshold": threshold})
        return {"scores": scores}


class ModelEvaluationDistanceToEmbedding(ModelEvaluation):
    """How far the running mean of the best-scored users' features lies from the average user."""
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
        positions = [j * count // DISTANCE_TO_EMBEDDING_NUM_SAMPLES for j in range(DISTANCE_TO_EMBEDDING_NUM_SAMPLES)]
        return {"rolling_full": [float(np.linalg.norm(rolling_full[p])) for p in positions],
                "rolling_hundred": [float(np.linalg.norm(rolling_hundred[p])) for p in positions]}


EVALUATION_CLASSES = {
    ModelEvaluationType.ROC_CURVE: ModelEvaluationRocCurve,
    ModelEvaluationType.JACCARD: ModelEvaluationJaccard,
    ModelEvaluationType.DISTANCE_TO_EMBEDDING: ModelEvaluationDistanceToEmbedding,
}


def create_evaluation_with_type(tpe):
    if tpe not in EVALUATION_CLASSES:
        raise MediaDcrError.from_safe(f"Unsupported evaluation type: {tpe}")
    return EVALUATION_CLASSES[tpe]()


def create_evaluation_with_stringified_type(s):
    if s not in ModelEvaluationType.__members__:
        raise MediaDcrError.from_safe(f"Unsupported evaluation type: {s}")
    return create_evaluation_with_type(ModelEvaluationType[s])


class ModelEvaluationConfig:
    """The evaluations run on each scope's scores before the scopes are merged, and on the merged
    ranking after it."""

    def __init__(self, pre_scope_merge=None, post_scope_merge=None):
        self.pre_scope_merge = list(pre_scope_merge or [])
        self.post_scope_merge = list(post_scope_merge or [])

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
    """[(evaluation name, {"data": ...}), ...] in the order of `evaluations`; one that needs
    embeddings is skipped (its timer still recorded) when X has no embedding column."""
    has_embeddings = _has_embeddings(X)
    results = []
    for evaluation in evaluations:
        with timing.timer(evaluation.name, parent=timer_ref):
            if evaluation.requires_embeddings and not has_embeddings:
                continue
            results.append((evaluation.name, ModelEvaluationResult(data=evaluation.calculate(y_test, y_pred, X))))
    return results
