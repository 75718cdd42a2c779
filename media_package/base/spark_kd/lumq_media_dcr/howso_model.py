"""The model of the model type HOWSO: a classifier over the howso engine (package "howso-engine",
pinned in the rooms' Python environment) with the fit and probability interface of the others.

Its trainee lives in this process's engine, so it is scored where it was trained (on the driver,
`scored_on_driver`), never shipped to Spark's workers."""

__all__ = ["HowsoModel"]

LABEL = "label"
POSITIVE_LABEL = 1


def _is_label(key, label):
    """Whether the class key `key` of the engine's probabilities names `label` ("1", 1 and 1.0 do)."""
    try:
        return float(key) == label
    except (TypeError, ValueError):
        return False


class HowsoModel:
    scored_on_driver = True

    def __init__(self):
        self._trainee = None
        self._features = None
        self._positive_key = None

    def fit(self, X, y):
        from howso.engine import Trainee
        from howso.utilities import infer_feature_attributes

        data = X.assign(**{LABEL: y.astype(int)})
        attributes = infer_feature_attributes(data)
        attributes[LABEL]["type"] = "nominal"
        self._features = list(X.columns)
        self._trainee = Trainee(features=attributes)
        self._trainee.train(data)
        self._trainee.analyze(context_features=self._features, action_features=[LABEL])
        self._positive_key = self._positive_class_key(X)
        return self

    def _class_probabilities(self, X):
        reaction = self._trainee.react(X[self._features], context_features=self._features, action_features=[LABEL],
                                       details={"categorical_action_probabilities": True})
        return [p.get(LABEL, {}) for p in reaction["details"]["categorical_action_probabilities"]]

    def _positive_class_key(self, X):
        """The key under which the engine gives the positive label's probability, as it spells it
        for the trained rows; an error when no key or more than one names the positive label."""
        keys = {key for probabilities in self._class_probabilities(X) for key in probabilities}
        positive = [key for key in keys if _is_label(key, POSITIVE_LABEL)]
        if len(positive) != 1:
            raise RuntimeError(f"The howso engine gives the class probabilities of the trained labels under the keys "
                               f"{sorted(map(repr, keys))}: none names the label {POSITIVE_LABEL} alone")
        return positive[0]

    def predict_proba(self, X):
        import numpy as np

        # The engine leaves out the classes of probability 0.
        positive = np.asarray([float(p.get(self._positive_key, 0.0)) for p in self._class_probabilities(X)])
        return np.column_stack([1.0 - positive, positive])
