"""The model of the model type HOWSO: a classifier over the howso engine (package "howso-engine",
pinned in the rooms' Python environment) with the fit and probability interface of the others."""

__all__ = ["HowsoModel"]

LABEL = "label"


class HowsoModel:
    def __init__(self):
        self._trainee = None
        self._features = None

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
        return self

    def predict_proba(self, X):
        import numpy as np

        reaction = self._trainee.react(X[self._features], context_features=self._features, action_features=[LABEL],
                                       details={"categorical_action_probabilities": True})
        probabilities = reaction["details"]["categorical_action_probabilities"]
        positive = [float(p.get(LABEL, {}).get(1, p.get(LABEL, {}).get("1", 0.0))) for p in probabilities]
        return np.column_stack([1.0 - np.asarray(positive), np.asarray(positive)])
