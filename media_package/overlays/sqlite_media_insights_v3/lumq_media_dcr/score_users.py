"""Lookalike scoring: training data per scope, classifiers of the requested model types per scope and
audience trained on all but a hold-out set of users, the best-scored publisher users per audience and
model type (user id, score and seed-audience membership, with further users making up for the seed
users among the best), and the model quality report per model type."""

import json
import os

from . import timing
from .error import MediaDcrError
from .helper import SCOPES_FILE, SCORED_USERS_FILE, AudienceTypeColumn, ModelType, ScopeTrainingData, ScoringBuild
from .helper import StoredDocument, create_audience_type_column, prepare_training_data
from .helper import predict_audience_types_and_merge_scopes, read_training_data, read_training_data_info
from .helper import scale_up, score_users_by_model_type, train_model, train_models
from .model_quality import RetrieveModelQualityReportOutput

__all__ = ["AudienceTypeColumn", "ModelType", "PrepareTrainingDataResult", "ScopeTrainingData", "ScoreUsersOutput",
           "create_audience_type_column", "predict_audience_types_and_merge_scopes", "prepare_training_data",
           "read_training_data", "read_training_data_info", "retrieve_model_quality_report", "scale_up", "score_users",
           "train_model", "train_models"]

BUILD = ScoringBuild(records_seed_users=True, holds_out_test_set=True, names_model_types=True)


class PrepareTrainingDataResult(dict):
    """scopes.json: the training file, columns and audience columns of every scope."""

    def store(self, output_dir):
        with open(os.path.join(output_dir, SCOPES_FILE), "w", encoding="utf-8") as f:
            json.dump(self, f)

    @staticmethod
    def load(dir):
        return PrepareTrainingDataResult(read_training_data_info(dir)[1])


class ScoreUsersOutput(StoredDocument):
    """scored_users.json: {"scored_users": [{"model_name", "results": [ScoredUsersInfo, ...]}, ...]}."""
    file_name, key = SCORED_USERS_FILE, "scored_users"

    def get_results_for_single_model(self):
        if not self.scored_users:
            return []
        if len(self.scored_users) > 1:
            raise MediaDcrError.from_safe("Unable to proceed with scored users originating from multiple model types")
        return self.scored_users[0]["results"]


@timing.with_timer_report
@timing.timed("score_users")
def score_users(*, output_dir, training_data_dir_path, top_x_ratio=0.3, model_evaluation_config=None,
                model_types=(ModelType.XGB,), store_scored_users=True, timer_ref=None):
    """Writes scored_users.json and, when `store_scored_users`, the best-scored users of every audience
    and model type into `output_dir`."""
    results = score_users_by_model_type(
        output_dir=output_dir, training_data_dir_path=training_data_dir_path, top_x_ratio=top_x_ratio,
        model_evaluation_config=model_evaluation_config, model_types=list(model_types),
        store_scored_users=store_scored_users, build=BUILD)
    ScoreUsersOutput([{"model_name": model_type.name, "results": infos} for model_type, infos in results]).store(
        output_dir)


@timing.with_timer_report
@timing.timed("retrieve_model_quality_report")
def retrieve_model_quality_report(*, output_dir, scored_users_dir, timer_ref=None):
    """Writes model_quality.json: per model type the model quality report of every scored audience."""
    RetrieveModelQualityReportOutput([
        {"model_name": entry["model_name"],
         "reports_by_audience": [{"audience_type": result["audience_type"],
                                  "model_quality": result.get("model_quality")} for result in entry["results"]]}
        for entry in ScoreUsersOutput.load(scored_users_dir).scored_users]).store(output_dir)
