"""The lookalike model's evaluation metrics and the configuration of which run before and after
the scopes are merged."""
import abc
import dataclasses
import enum
from typing import List

from .error import MediaDcrError

__all__ = ["DISTANCE_TO_EMBEDDING_NUM_SAMPLES", "ModelEvaluationType", "ModelEvaluation", "ModelEvaluationRocCurve",
           "ModelEvaluationJaccard", "ModelEvaluationDistanceToEmbedding", "ModelEvaluationResult",
           "ScopedModelEvaluationResult", "ModelEvaluationConfig", "create_evaluation_with_type",
           "create_evaluation_with_stringified_type", "calculate_quality_for_model"]

DISTANCE_TO_EMBEDDING_NUM_SAMPLES = 100
JACCARD_THRESHOLDS = [i * 0.01 for i in range(101)]


class ModelEvaluationType(enum.Enum):
    ROC_CURVE = "ROC_CURVE"
    JACCARD = "JACCARD"
    DISTANCE_TO_EMBEDDING = "DISTANCE_TO_EMBEDDING"


class ModelEvaluation(abc.ABC):
    name: str
    requires_embeddings: bool

    @abc.abstractmethod
    def calculate(self, y_test, y_pred, X=None):
        ...


def reach_per_threshold(y_pred, thresholds):
    """The share of scores at or above each threshold."""
    import bisect

    scores = sorted(y_pred)
    total = len(scores)
    return [(total - bisect.bisect_left(scores, t)) / total if total else 0.0 for t in thresholds]


class ModelEvaluationRocCurve(ModelEvaluation):
    name = "roc_curve"
    requires_embeddings = False

    def calculate(self, y_test, y_pred, X=None):
        from sklearn.metrics import auc, roc_curve

        fpr, tpr, thresholds = roc_curve(y_test, y_pred)
        return {"fpr": [float(v) for v in fpr], "tpr": [float(v) for v in tpr], "auc": float(auc(fpr, tpr)),
                "reach": reach_per_threshold(list(y_pred), thresholds), "test_set_size": len(y_test),
                "test_set_positive_examples_size": int(sum(1 for label in y_test if label == 1))}


class ModelEvaluationJaccard(ModelEvaluation):
    name = "jaccard"
    requires_embeddings = False

    def calculate(self, y_test, y_pred, X=None):
        from sklearn.metrics import jaccard_score

        return {"scores": [{"score": float(jaccard_score(y_test, [1 if s > t else 0 for s in y_pred], pos_label=1)),
                            "threshold": t} for t in JACCARD_THRESHOLDS]}


def sample_positions(n, samples=DISTANCE_TO_EMBEDDING_NUM_SAMPLES):
    return [int(j * n / samples) for j in range(samples)]


class ModelEvaluationDistanceToEmbedding(ModelEvaluation):
    name = "distance_to_embedding"
    requires_embeddings = True

    def calculate(self, y_test, y_pred, X=None):
        import numpy as np

        if X is None:
            raise ValueError("DistanceToEmbedding requires original data for prediction")
        values = X.to_numpy(dtype=float)
        baseline = values.mean(axis=0)
        ordered = values[np.argsort(-np.asarray(y_pred), kind="stable")]
        cumulative = np.cumsum(ordered, axis=0)
        counts = np.arange(1, len(ordered) + 1)[:, None]
        rolling_full = np.linalg.norm(cumulative / counts - baseline, axis=1)
        window = np.array([ordered[max(0, i - 99):i + 1].mean(axis=0) for i in range(len(ordered))])
        rolling_hundred = np.linalg.norm(window - baseline, axis=1) if len(ordered) else np.array([])
        positions = sample_positions(len(ordered))
        return {"rolling_full": [float(rolling_full[p]) for p in positions if p < len(ordered)],
                "rolling_hundred": [float(rolling_hundred[p]) for p in positions if p < len(ordered)]}


@dataclasses.dataclass
class ModelEvaluationResult:
    data: dict


@dataclasses.dataclass
class ScopedModelEvaluationResult:
    data: dict
    scope: str


def _evaluations_by_type():
    return {ModelEvaluationType.ROC_CURVE: ModelEvaluationRocCurve(),
            ModelEvaluationType.JACCARD: ModelEvaluationJaccard(),
            ModelEvaluationType.DISTANCE_TO_EMBEDDING: ModelEvaluationDistanceToEmbedding()}


def create_evaluation_with_type(tpe):
    evaluation = _evaluations_by_type().get(tpe)
    if evaluation is None:
        raise MediaDcrError.from_safe(f"Unsupported evaluation type: {tpe}")
    return evaluation


def create_evaluation_with_stringified_type(s):
    if s not in ModelEvaluationType.__members__:
        raise MediaDcrError.from_safe(f"Unsupported evaluation type: {s}")
    return create_evaluation_with_type(ModelEvaluationType[s])


@dataclasses.dataclass
class ModelEvaluationConfig:
    pre_scope_merge: List[ModelEvaluation] = dataclasses.field(default_factory=list)
    post_scope_merge: List[ModelEvaluation] = dataclasses.field(default_factory=list)

    @staticmethod
    def with_types(pre_scope_merge, post_scope_merge):
        return ModelEvaluationConfig([create_evaluation_with_type(t) for t in pre_scope_merge],
                                     [create_evaluation_with_type(t) for t in post_scope_merge])

    @staticmethod
    def with_stringified_types(pre_scope_merge, post_scope_merge):
        return ModelEvaluationConfig([create_evaluation_with_stringified_type(s) for s in pre_scope_merge],
                                     [create_evaluation_with_stringified_type(s) for s in post_scope_merge])


def calculate_quality_for_model(y_test, y_pred, evaluations, X=None, timer_ref=None):
    """(metric name, result) per metric in order; metrics that need embeddings skip without them."""
    import contextlib

    has_embeddings = X is not None and any(str(c).startswith("e") for c in X.columns)
    results = []
    for evaluation in evaluations:
        scope = timer_ref.nested(evaluation.name) if timer_ref is not None else contextlib.nullcontext()
        with scope:
            if evaluation.requires_embeddings and not has_embeddings:
                continue
            results.append((evaluation.name, ModelEvaluationResult(evaluation.calculate(y_test, y_pred, X))))
    return results
