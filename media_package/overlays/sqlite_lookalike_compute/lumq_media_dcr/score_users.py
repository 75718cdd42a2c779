"""Lookalike scoring and what is cut from it: training data per scope, one classifier per scope and
audience, the best-scored publisher users per audience, the activated audiences' user lists, the
audience size at every reach and the model quality report."""

import csv
import fractions
import itertools
import json
import os

from .error import MediaDcrError
from .helper import AudienceTypeColumn, PrepareTrainingDataResult, ScopeTrainingData, create_audience_type_column
from .helper import CREATED_AUDIENCES_FILE, load_scored_users_info, lookalike_scoring_entry, scale_up, train_model
from .helper import predict_audience_types_and_merge_scopes, read_training_data, read_training_data_info, train_models
from .helper import retrieve_model_quality_report, write_json, write_training_data
from .logger import get_logger
from .timing import timed, with_timer_report

__all__ = ["AudienceTypeColumn", "PrepareTrainingDataResult", "ScopeTrainingData", "compute_audience_sizes",
           "create_activated_audiences", "create_audience_type_column", "predict_audience_types_and_merge_scopes",
           "prepare_training_data", "read_training_data", "read_training_data_info", "recall_test_y",
           "retrieve_model_quality_report", "scale_up", "score_users", "selection_size", "train_model",
           "train_models"]

AUDIENCE_SIZES_FILE = "audience_sizes.json"

score_users = lookalike_scoring_entry(records_seed_users=False)


@with_timer_report
@timed("prepare_training_data")
def prepare_training_data(db_path, segments_file, merged_db_path, relevant_users_path, matching_db_path,
                          output_dir="/output", demographics_file=None, embeddings_file=None, timer_ref=None):
    """Writes one training table per scope and scopes.json into `output_dir` from the overlap's
    `merged` users; returns the AudienceTypeColumn list."""
    return write_training_data(db_path=db_path, segments_file=segments_file, merged_db_path=merged_db_path,
                               relevant_users_path=relevant_users_path, matching_db_path=matching_db_path,
                               output_dir=output_dir, demographics_file=demographics_file,
                               embeddings_file=embeddings_file, merged_table="merged", timer_ref=timer_ref)


def recall_test_y(audience_type, scope_info, training_df, inferred_audience_df):
    """Per user of `inferred_audience_df`, whether the training table puts the user in the audience."""
    column = scope_info["audience_type_columns"][audience_type]
    members = set(training_df.loc[training_df[column] == 1, "user_id"])
    return inferred_audience_df["user_id"].isin(members)


def selection_size(num_users, population_size, reach_percent):
    """The number of best-scored users that make `reach_percent` % of the publisher population,
    counted exactly (no floating-point truncation): reach × population / 100, rounded down."""
    if not num_users or not population_size:
        return 0
    return int(fractions.Fraction(reach_percent) * population_size // 100)


def reach_levels(num_users, population_size):
    """The whole reach percentages that the scored list supports: the share of the population it
    covers, in percent and rounded to a whole number (halves to even), counted exactly."""
    if not population_size:
        return 0
    return round(fractions.Fraction(100 * num_users, population_size))


def _scored_users_by_audience(scored_users_dir):
    return {entry["audience_type"]: entry for entry in load_scored_users_info(scored_users_dir)["scored_users"]}


def _first_user_ids(path, count):
    """The user ids of the first `count` rows of a scored users file (CSV rows of user id and score)."""
    with open(path, newline="", encoding="utf-8") as f:
        return [row[0] for row in itertools.islice(csv.reader(f), count)]


def _write_user_ids(path, users):
    """One user id a line, quoted as CSV only where the id needs it."""
    with open(path, "w", newline="", encoding="utf-8") as f:
        csv.writer(f, lineterminator="\n").writerows([user] for user in users)


@with_timer_report
@timed("create_activated_audiences")
def create_activated_audiences(output_dir, scored_users_dir, activated_audiences_path, timer_ref=None):
    """One user list "users_{ix}.csv" per activated (audience, reach), the best-scored first, and
    their index "activated_audience_users.json" (written at once, empty, and after every list)."""
    logger = get_logger()
    scored = _scored_users_by_audience(scored_users_dir)
    with open(activated_audiences_path, encoding="utf-8") as f:
        activated = json.load(f)["activated_audiences"]
    entries, processed = [], set()
    write_json(output_dir, CREATED_AUDIENCES_FILE, {"activated_audiences": entries}, indent=2)
    for ix, audience in enumerate(activated):
        audience_type = audience["audience_type"]
        if audience_type not in scored:
            raise MediaDcrError.from_safe(f"No set of scored users exists for requested audience type '{audience_type}'")
        reach_percent = audience["reach"]
        with timer_ref.nested("select_users", tags={"audience_type": audience_type, "reach": reach_percent}):
            assert 0 <= reach_percent <= 100, f"Reach value '{reach_percent}' must be within [0, 100]"
            if (audience_type, reach_percent / 100) in processed:
                continue
            processed.add((audience_type, reach_percent / 100))
            entry = scored[audience_type]
            num_users_in_file = entry["num_users"]
            if num_users_in_file == 0:
                logger.warning(f"There are no scored users available for audience '{audience_type}'")
            num_users_to_select = selection_size(num_users_in_file, entry["publisher_population_size"], reach_percent)
            if num_users_to_select > num_users_in_file:
                logger.warning(f"Trying to select {num_users_to_select} users while only {num_users_in_file} exist,"
                               f" will select all {num_users_in_file} users.")
                num_users_to_select = num_users_in_file
            with timer_ref.nested("read_users"):
                users = _first_user_ids(os.path.join(scored_users_dir, os.path.basename(entry["path"])),
                                        num_users_to_select)
            users_file = f"users_{ix}.csv"
            with timer_ref.nested("write_users"):
                _write_user_ids(os.path.join(output_dir, users_file), users)
            entries.append({"audience_type": audience_type, "reach": reach_percent, "num_users": len(users),
                            "users_file": users_file})
            write_json(output_dir, CREATED_AUDIENCES_FILE, {"activated_audiences": entries}, indent=2)


@with_timer_report
@timed("compute_audience_sizes")
def compute_audience_sizes(output_dir, scored_users_dir, timer_ref=None):
    """audience_sizes.json: per audience the size at every whole reach from 1 that its list supports."""
    sizes = []
    for entry in load_scored_users_info(scored_users_dir)["scored_users"]:
        num_users, population_size = entry["num_users"], entry["publisher_population_size"]
        for reach in range(1, reach_levels(num_users, population_size) + 1):
            sizes.append({"audience_type": entry["audience_type"], "reach": reach,
                          "size": selection_size(num_users, population_size, reach)})
    write_json(output_dir, AUDIENCE_SIZES_FILE, {"audience_sizes": sizes})
