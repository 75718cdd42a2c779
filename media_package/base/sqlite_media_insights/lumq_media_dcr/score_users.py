"""Lookalike scoring: training data per scope, one classifier per scope and audience, the
best-scored publisher users per audience (user id and score) and the model quality report."""

from .helper import AudienceTypeColumn, PrepareTrainingDataResult, ScopeTrainingData, create_audience_type_column
from .helper import load_scored_users_info, lookalike_scoring_entry, persist_scored_users_info, prepare_training_data
from .helper import predict_audience_types_and_merge_scopes, read_training_data, read_training_data_info
from .helper import retrieve_model_quality_report, scale_up, train_model, train_models

__all__ = ["AudienceTypeColumn", "PrepareTrainingDataResult", "ScopeTrainingData", "create_audience_type_column",
           "load_scored_users_info", "persist_scored_users_info", "predict_audience_types_and_merge_scopes",
           "prepare_training_data", "read_training_data", "read_training_data_info", "retrieve_model_quality_report",
           "scale_up", "score_users", "train_model", "train_models"]

score_users = lookalike_scoring_entry(records_seed_users=False)
