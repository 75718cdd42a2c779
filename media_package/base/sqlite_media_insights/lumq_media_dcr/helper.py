"""Helpers shared by the package's modules: embedding counts, and the lookalike scoring and the
activation that both builds of the package share (each build's `score_users` and `activation`
module is a whole file of its own, so the logic they have in common lives here and takes their
difference as a parameter)."""

import csv
import dataclasses
import itertools
import json
import os
import shutil
import typing

import pandas as pd
from sklearn.utils import resample
from xgboost import XGBClassifier

from . import timing
from .db import attach_database, create_cursor, execute, write_csv_file
from .error import MediaDcrError
from .logger import DEBUG_MODE_VARIABLE, get_logger, set_debug_mode
from .model_quality import ModelEvaluationConfig, calculate_quality_for_model
from .retarget import retargeting
from .sql import quote_identifier, quote_table_name
from .timing import with_timer_report

NA = "N/A"


def determine_num_embeddings(csv_path):
    """The number of embedding values of an embeddings CSV file: the fields of its first line minus
    the user id and the scope."""
    with open(csv_path, newline="", encoding="utf-8") as f:
        first = next(csv.reader(f), None)
    if first is None:
        raise MediaDcrError.from_safe("Unable to determine number of embeddings")
    num_embeddings = len(first) - 2
    if num_embeddings == 0:
        raise MediaDcrError.from_safe("Number of embeddings cannot be zero")
    return num_embeddings


def determine_num_embeddings_from_table(cursor, table_name):
    """The number of embedding columns of an embeddings table: its columns minus user id and scope."""
    cursor.execute(f"SELECT * FROM {quote_table_name(table_name)} LIMIT 1")
    return len(cursor.description) - 2


# The room's configuration.


@dataclasses.dataclass
class RoomConfig:
    enable_debug_mode: bool
    enable_insights: bool
    enable_lookalike: bool
    enable_retargeting: bool
    model_evaluation: typing.Any = None


def _model_evaluation(config):
    model_evaluation = config.get("modelEvaluation")
    if not model_evaluation:
        return None
    return ModelEvaluationConfig.with_stringified_types(pre_scope_merge=model_evaluation["preScopeMerge"],
                                                        post_scope_merge=model_evaluation["postScopeMerge"])


def _read_config_file(path):
    if not os.path.exists(path):
        raise MediaDcrError.from_safe(f"Cannot load config from path '{path}' as it does not exist")
    with open(path, encoding="utf-8") as f:
        config = json.load(f)
    get_logger().info("Config:\n" + json.dumps(config, indent=2))
    return config


def _apply_debug_mode(enable_debug_mode):
    """Records the mode for the processes this computation starts and sets this process's logger."""
    os.environ[DEBUG_MODE_VARIABLE] = "true" if enable_debug_mode else "false"
    set_debug_mode(bool(enable_debug_mode))


def load_room_config(path, config_type, hides_absolute_values=False):
    """A `config_type` from the configuration file, its keys read in the file format's order;
    `hides_absolute_values`: the build has the option to hide absolute values from the insights."""
    config = _read_config_file(path)
    fields = {"enable_debug_mode": config["enableDebugMode"], "enable_insights": config["enableInsights"],
              "enable_retargeting": config["enableRetargeting"], "enable_lookalike": config["enableLookalike"]}
    if hides_absolute_values:
        fields["hide_absolute_values_from_insights"] = config["hideAbsoluteValuesFromInsights"]
    result = config_type(model_evaluation=_model_evaluation(config), **fields)
    _apply_debug_mode(result.enable_debug_mode)
    return result


# Lookalike scoring.

AUDIENCE_COLUMN_PREFIX = "at_"
UINT8_COLUMN_PREFIXES = (AUDIENCE_COLUMN_PREFIX, "s_", "age_", "gender_")
MATCHABLE_COLUMN = "matchable"
USER_ID_COLUMN = "user_id"
LABEL_COLUMN = "label"
NO_SCOPE = "NO_SCOPE"
SCOPES_FILE = "scopes.json"
SCORED_USERS_FILE = "scored_users.json"
MODEL_QUALITY_FILE = "model_quality.json"
MODEL_NAME = "XGB"
MIN_TRAINING_USERS = 100
MAX_SCALE_FACTOR = 10


class AudienceTypeColumn(typing.TypedDict):
    full_name: str
    one_hot_column: str
    number: int


class ScopeTrainingData(typing.TypedDict):
    file: str
    columns: typing.List[str]
    audience_type_columns: typing.Dict[str, str]


class PrepareTrainingDataResult(typing.TypedDict):
    total_num_users_across_scopes: int
    scopes: typing.Dict[str, ScopeTrainingData]
    audience_type_columns: typing.List[AudienceTypeColumn]


def create_audience_type_column(full_name, number):
    return AudienceTypeColumn(full_name=full_name, one_hot_column=f"{AUDIENCE_COLUMN_PREFIX}{number}", number=number)


def _detach(cursor, schema):
    execute(cursor, f"DETACH DATABASE {quote_identifier(schema)}")


def _codes_by_name(cursor, map_table, name_column):
    """The codes of a map table's names other than "N/A", in ascending order of the name."""
    column = quote_identifier(name_column)
    return [row[0] for row in execute(cursor, f"SELECT rowid FROM {quote_table_name(map_table)} WHERE {column} != ? "
                                              f"ORDER BY {column}", (NA,)).fetchall()]


def _create_one_hot_table(cursor, table, source, one_hot):
    """Table `table` with one row per user_id of `source` and, per (column name, source column, code)
    of `one_hot`, the number of the user's rows whose source column holds the code; indexed on user_id."""
    counts = "".join(f", SUM({quote_identifier(column)} = {int(code)}) AS {quote_identifier(name)}"
                     for name, column, code in one_hot)
    execute(cursor, f"CREATE TABLE {quote_identifier(table)} AS SELECT user_id{counts} "
                    f"FROM {quote_table_name(source)} GROUP BY user_id")
    execute(cursor, f"CREATE INDEX {quote_identifier(table + '_user_id_index')} ON {quote_identifier(table)} (user_id)")


def _count_distinct_users(cursor, table):
    return execute(cursor, f"SELECT COUNT(DISTINCT user_id) FROM {quote_table_name(table)}").fetchone()[0]


def _encode_segments(cursor, segments_file, timer_ref):
    """segments_encoded with the s_ columns; returns (column names, distinct users of the segments)."""
    attach_database(cursor, segments_file, "segments")
    with timer_ref.nested("count_segments"):
        codes = _codes_by_name(cursor, "segments.segment_map", "segment")
    columns = [f"s_{i}" for i in range(len(codes))]
    with timer_ref.nested("create_segments_encoded"):
        _create_one_hot_table(cursor, "segments_encoded", "segments.segments",
                              [(name, "segment", code) for name, code in zip(columns, codes)])
    with timer_ref.nested("count_users_across_segments"):
        total = _count_distinct_users(cursor, "segments.segments")
    _detach(cursor, "segments")
    return columns, total


def _encode_demographics(cursor, demographics_file, timer_ref):
    """demographics_encoded with the age_ and gender_ columns; returns their names."""
    attach_database(cursor, demographics_file, "demographics")
    with timer_ref.nested("get_distinct_demographics"):
        ages = _codes_by_name(cursor, "demographics.age_map", "age")
        genders = _codes_by_name(cursor, "demographics.gender_map", "gender")
    one_hot = [(f"age_{i}", "age", code) for i, code in enumerate(ages)]
    one_hot += [(f"gender_{i}", "gender", code) for i, code in enumerate(genders)]
    with timer_ref.nested("create_demographics_encoded"):
        _create_one_hot_table(cursor, "demographics_encoded", "demographics.demographics", one_hot)
    _detach(cursor, "demographics")
    return [name for name, _, _ in one_hot]


def _encode_audiences(cursor, merged_db_path, timer_ref):
    """audiences_encoded with the at_ columns; returns the AudienceTypeColumn list."""
    attach_database(cursor, merged_db_path, "merged")
    with timer_ref.nested("get_audience_types"):
        rows = execute(cursor, "SELECT audience_type, rowid FROM merged.audience_type_map WHERE audience_type != ? "
                               "ORDER BY audience_type", (NA,)).fetchall()
        audience_type_columns = [create_audience_type_column(name, code) for name, code in rows]
    with timer_ref.nested("create_audiences_encoded"):
        _create_one_hot_table(cursor, "audiences_encoded", "merged.matched",
                              [(c["one_hot_column"], "audience_type", c["number"]) for c in audience_type_columns])
    _detach(cursor, "merged")
    return audience_type_columns


def _select_scope_users(cursor, scope, num_embeddings, timer_ref):
    """relevant_publisher_user_ids (and with embeddings embeddings_filtered) for one scope."""
    if scope is None:
        execute(cursor, "CREATE TABLE relevant_publisher_user_ids AS "
                        "SELECT user_id FROM relevant_users.relevant_publisher_user_ids")
        return
    with timer_ref.nested("determine_relevant_users_for_scope"):
        execute(cursor, "CREATE TABLE relevant_publisher_user_ids AS "
                        "SELECT user_id FROM relevant_users.relevant_publisher_user_ids_by_scope WHERE scope = ?",
                (scope,))
    if not num_embeddings or num_embeddings <= 0:
        raise MediaDcrError.from_safe("Number of embeddings must be defined and >0")
    with timer_ref.nested("filter_embeddings_to_scope"):
        execute(cursor, "CREATE TABLE embeddings_filtered AS SELECT * FROM embeddings.embeddings WHERE scope = ?",
                (scope,))
    with timer_ref.nested("create_filtered_embeddings_index"):
        execute(cursor, "CREATE INDEX embeddings_filtered_user_id_index ON embeddings_filtered (user_id)")


def _create_training_data(cursor, audience_type_columns, feature_joins):
    """Table training_data: the scope's users with matchable, the at_ columns and the features of
    `feature_joins` [(table, columns, fill missing with 0)]; returns its column names."""
    at_columns = [c["one_hot_column"] for c in audience_type_columns]
    selected = ["u.user_id AS user_id", f"(p.user_id IS NOT NULL) AS {MATCHABLE_COLUMN}"]
    selected += [f"COALESCE(a.{quote_identifier(c)}, 0) AS {quote_identifier(c)}" for c in at_columns]
    joins = ["LEFT JOIN audiences_encoded a ON a.user_id = u.user_id",
             "LEFT JOIN (SELECT DISTINCT user_id FROM matching.publisher) p ON p.user_id = u.user_id"]
    columns = [USER_ID_COLUMN, MATCHABLE_COLUMN, *at_columns]
    for n, (table, table_columns, zero_filled) in enumerate(feature_joins):
        alias = f"f{n}"
        joins.append(f"LEFT JOIN {quote_identifier(table)} {alias} ON {alias}.user_id = u.user_id")
        for column in table_columns:
            value = f"{alias}.{quote_identifier(column)}"
            selected.append(f"{f'COALESCE({value}, 0)' if zero_filled else value} AS {quote_identifier(column)}")
        columns += table_columns
    execute(cursor, f"CREATE TABLE training_data AS SELECT {', '.join(selected)} "
                    f"FROM relevant_publisher_user_ids u {' '.join(joins)}")
    return columns


@with_timer_report
@timing.timed("prepare_training_data")
def prepare_training_data(*, db_path, segments_file, merged_db_path, relevant_users_path, matching_db_path,
                          output_dir="/output", demographics_file=None, embeddings_file=None, timer_ref=None):
    """Writes one training file per scope and scopes.json into `output_dir`; returns the
    AudienceTypeColumn list."""
    cursor, connection = create_cursor(db_path, output_dir)
    use_embeddings = embeddings_file is not None
    use_demographics = not use_embeddings and demographics_file is not None
    num_embeddings = None
    if use_embeddings:
        attach_database(cursor, embeddings_file, "embeddings")
        num_embeddings = determine_num_embeddings_from_table(cursor, "embeddings.embeddings")
        with timer_ref.nested("count_users_across_embeddings"):
            total = _count_distinct_users(cursor, "embeddings.embeddings")
        feature_joins = [("embeddings_filtered", [f"e{i}" for i in range(num_embeddings)], False)]
    else:
        segment_columns, total = _encode_segments(cursor, segments_file, timer_ref)
        feature_joins = [("segments_encoded", segment_columns, True)]
        if use_demographics:
            feature_joins.append(("demographics_encoded", _encode_demographics(cursor, demographics_file, timer_ref),
                                  True))
    audience_type_columns = _encode_audiences(cursor, merged_db_path, timer_ref)
    if use_embeddings:
        with timer_ref.nested("get_distinct_scopes"):
            scopes = [row[0] for row in execute(cursor, "SELECT DISTINCT scope FROM embeddings.embeddings").fetchall()]
    else:
        scopes = [NO_SCOPE]
    attach_database(cursor, matching_db_path, "matching")
    attach_database(cursor, relevant_users_path, "relevant_users")
    scope_entries = {}
    for n, scope in enumerate(scopes):
        _select_scope_users(cursor, scope if use_embeddings else None, num_embeddings, timer_ref)
        with timer_ref.nested("create_training_data_table"):
            columns = _create_training_data(cursor, audience_type_columns, feature_joins)
        connection.commit()
        file_name = f"training_data_scope_{n}.csv"
        with timer_ref.nested("write_data"):
            write_csv_file(db_path, os.path.join(output_dir, file_name), "SELECT * FROM training_data;")
        scope_entries[scope] = ScopeTrainingData(
            file=file_name, columns=columns,
            audience_type_columns={c["full_name"]: c["one_hot_column"] for c in audience_type_columns})
        for table in ["training_data", "relevant_publisher_user_ids"] + (["embeddings_filtered"] if use_embeddings
                                                                          else []):
            execute(cursor, f"DROP TABLE {table}")
    result = PrepareTrainingDataResult(total_num_users_across_scopes=total, scopes=scope_entries,
                                       audience_type_columns=audience_type_columns)
    with open(os.path.join(output_dir, SCOPES_FILE), "w", encoding="utf-8") as f:
        json.dump(result, f)
    _detach(cursor, "matching")
    for table in ["audiences_encoded"] + [table for table, _, _ in feature_joins if table != "embeddings_filtered"]:
        execute(cursor, f"DROP TABLE {table}")
    get_logger().info("Preparation of training data is finished")
    connection.commit()
    connection.close()
    return audience_type_columns


def read_training_data_info(dir):
    path = os.path.join(dir, SCOPES_FILE)
    with open(path, encoding="utf-8") as f:
        return path, json.load(f)


def _column_type(name):
    if name == USER_ID_COLUMN:
        return str
    if name == MATCHABLE_COLUMN or name.startswith(UINT8_COLUMN_PREFIXES):
        return "uint8"
    return "float64"


def read_training_data(path, column_names):
    return pd.read_csv(path, header=None, names=column_names, dtype={c: _column_type(c) for c in column_names})


def load_scored_users_info(dir):
    with open(os.path.join(dir, SCORED_USERS_FILE), encoding="utf-8") as f:
        return json.load(f)


def persist_scored_users_info(dir, scored_users_info):
    with open(os.path.join(dir, SCORED_USERS_FILE), "w", encoding="utf-8") as f:
        json.dump({"scored_users": scored_users_info}, f, indent=2)


def _sample(rows, count):
    """`count` rows drawn without replacement from numpy's global generator."""
    return resample(rows, replace=False, n_samples=count)


def scale_up(input_df, scale_factor):
    """int(scale_factor) copies of the rows and, for the fraction, as many further rows drawn from them."""
    copies = int(scale_factor)
    extra = int(len(input_df) * (scale_factor - copies))
    parts = [input_df] * copies + ([_sample(input_df, extra)] if extra > 0 else [])
    return pd.concat(parts)


def _balance(seed, counterfactual):
    """The training rows: the smaller class scaled up (at most tenfold), the seed never reduced."""
    num_seed, num_counterfactual = len(seed), len(counterfactual)
    if num_seed >= num_counterfactual:
        return pd.concat([scale_up(counterfactual, min(num_seed / num_counterfactual, MAX_SCALE_FACTOR)), seed])
    ratio = num_counterfactual / num_seed
    factor = min(ratio, MAX_SCALE_FACTOR)
    rest = _sample(counterfactual, int(factor * num_seed)) if ratio >= MAX_SCALE_FACTOR else counterfactual
    return pd.concat([scale_up(seed, factor), rest])


def _feature_columns(frame):
    return [c for c in frame.columns if c != USER_ID_COLUMN and not c.startswith(AUDIENCE_COLUMN_PREFIX)]


def train_model(input_df, target_audience_column, other_audience_columns, audience, scope, model, timer_ref=None):
    """Fits `model` to tell the audience's seed users from the others; none when either class has
    fewer than 100 rows."""
    logger = get_logger()
    label = input_df[target_audience_column] == 1
    excluded = {USER_ID_COLUMN, target_audience_column, *other_audience_columns}
    frame = input_df[[c for c in input_df.columns if c not in excluded]].copy()
    frame[LABEL_COLUMN] = label
    with timing.timer("data_balancing", parent=timer_ref):
        seed, counterfactual = frame[label], frame[~label]
        if len(seed) < MIN_TRAINING_USERS:
            logger.warning(f"Not enough matched users in audience type: '{audience}' within scope: '{scope}' This "
                           "scope will not be used to train lookalike users for this audience_type ")
            return None
        if len(counterfactual) < MIN_TRAINING_USERS:
            logger.warning(f"Not enough UNMATCHED users in audience type: '{audience}' within scope: '{scope}'. This "
                           "scope will not be used to train lookalike users for this audience_type. This is "
                           "EXTREMELY surprising, and usually indicates completely inappropriate input data has "
                           "been used for matching")
            return None
        training = _balance(seed, counterfactual)
    with timing.timer("split_data", parent=timer_ref):
        X, y = training.drop(columns=[LABEL_COLUMN]), training[LABEL_COLUMN]
    with timing.timer("model_fit", parent=timer_ref):
        logger.info("Fitting model")
        model.fit(X, y)
    return model


@timing.timed("train_models")
def train_models(scopes, audience_types, training_data_dir, timer_ref):
    """(models {scope: {audience: model or none}}, scoring data {scope: frame without matchable})."""
    models, data_by_scope = {}, {}
    for scope, entry in scopes.items():
        with timer_ref.nested("read_training_data"):
            frame = read_training_data(os.path.join(training_data_dir, entry["file"]), entry["columns"])
        data_by_scope[scope] = frame.drop(columns=[MATCHABLE_COLUMN])
        matchable = frame[frame[MATCHABLE_COLUMN] == 1].drop(columns=[MATCHABLE_COLUMN])
        audience_columns = entry["audience_type_columns"]
        models[scope] = {}
        for audience in audience_types:
            target = audience_columns[audience]
            others = [c for c in audience_columns.values() if c != target]
            models[scope][audience] = train_model(matchable, target, others, audience, scope, XGBClassifier(),
                                                  timer_ref=timer_ref)
    return models, data_by_scope


def _add_results(report, results, scope=None):
    for name, result in results:
        if scope is None:
            report[name] = result
        else:
            report.setdefault(name, []).append({"data": result["data"], "scope": scope})


def _score_scopes(audience, column, scopes, models, data_by_scope, evaluations, pre_merge, timer_ref):
    """Per scored scope (user_id, in_overlap, score) of every user of the scope."""
    logger = get_logger()
    scored = []
    for scope in scopes:
        tags = {"audience_type": audience, "scope": scope}
        model = models[scope][audience]
        if model is None:
            logger.warning(f"Did not score scope: '{scope}' in audience type: '{audience}'. This is usually because "
                           "there were not enough users matched in this scope to train an audience.")
            continue
        frame = data_by_scope[scope]
        with timer_ref.nested("read_data", tags=tags):
            features = frame[_feature_columns(frame)]
        with timer_ref.nested("score", tags=tags):
            scores = model.predict_proba(features)[:, 1]
        if evaluations:
            with timing.timer("model_evaluation", tags=tags) as evaluation_timer:
                _add_results(pre_merge, calculate_quality_for_model(frame[column], scores, evaluations, X=features,
                                                                    timer_ref=evaluation_timer), scope)
        with timer_ref.nested("sort_all", tags=tags):
            scored.append(pd.DataFrame({USER_ID_COLUMN: frame[USER_ID_COLUMN], "in_overlap": frame[column],
                                        "score": scores}))
    return scored


def _select(merged, target_size, records_seed_users):
    """The first target_size users; when seed users are recorded, as many further non-seed users as
    the selection holds seed users, so that target_size remain once the seed audience is left out."""
    selection = merged.iloc[:target_size]
    if not records_seed_users:
        return selection, None
    num_seed_users = int(selection["in_overlap"].sum())
    rest = merged.iloc[target_size:]
    return pd.concat([selection, rest[rest["in_overlap"] == 0].iloc[:num_seed_users]]), num_seed_users


@timing.timed("predict_and_merge")
def predict_audience_types_and_merge_scopes(scopes, models, audience_type_columns, total_num_users_across_scopes,
                                            output_dir, data_by_scope, top_x_ratio, model_evaluation_config=None,
                                            records_seed_users=False, timer_ref=None):
    """Scores every user for every audience, keeps each user's best score across the scopes and writes
    the best-scored users per audience; returns the ScoredUsersInfo list."""
    target_size = int(top_x_ratio * total_num_users_across_scopes)
    pre_evaluations = model_evaluation_config.pre_scope_merge if model_evaluation_config else []
    post_evaluations = model_evaluation_config.post_scope_merge if model_evaluation_config else []
    file_columns = [USER_ID_COLUMN, "score"] + (["in_overlap"] if records_seed_users else [])
    infos = []
    for audience_type_column in audience_type_columns:
        audience, column = audience_type_column["full_name"], audience_type_column["one_hot_column"]
        tags = {"audience_type": audience}
        pre_merge, post_merge = {}, {}
        scored = _score_scopes(audience, column, scopes, models, data_by_scope, pre_evaluations, pre_merge,
                               timer_ref)
        if not scored:
            continue
        with timer_ref.nested("merge_scopes", tags=tags):
            merged = (pd.concat(scored).groupby(USER_ID_COLUMN, as_index=False)
                      .agg({"score": "max", "in_overlap": "max"}).sort_values("score", ascending=False, kind="stable"))
        if post_evaluations:
            with timer_ref.nested("model_quality", tags=tags) as quality_timer:
                _add_results(post_merge, calculate_quality_for_model(merged["in_overlap"], merged["score"],
                                                                     post_evaluations, timer_ref=quality_timer))
        selection, num_seed_users = _select(merged, target_size, records_seed_users)
        with timer_ref.nested("store_results", tags=tags):
            file_name = f"scored-users_audience-{audience_type_column['number']}.csv"
            selection[file_columns].to_csv(os.path.join(output_dir, file_name), header=False, index=False)
        info = {"path": file_name, "audience_type": audience, "model_name": MODEL_NAME, "num_users": len(selection),
                "publisher_population_size": total_num_users_across_scopes,
                "model_quality": {"pre_merge": pre_merge, "post_merge": post_merge} if pre_merge or post_merge
                else None}
        if records_seed_users:
            info["num_audience_users_in_overlap"] = num_seed_users
        infos.append(info)
    return infos


def lookalike_scoring_entry(records_seed_users):
    """The scoring entry point of a build; `records_seed_users`: the scored users files and their
    entries say which users belong to the seed audience, and the selection makes up for them."""

    @with_timer_report
    @timing.timed("score_users")
    def score_users(*, output_dir, training_data_dir_path, top_x_ratio=0.3, model_evaluation_config=None,
                    timer_ref=None):
        """Writes the best-scored users of every audience and scored_users.json into `output_dir`."""
        assert 0 <= top_x_ratio <= 1.0, "Top X ratio must be in the interval [0, 1.0]"
        _, training_data = read_training_data_info(training_data_dir_path)
        audience_type_columns = training_data["audience_type_columns"]
        models, data_by_scope = train_models(training_data["scopes"], [c["full_name"] for c in audience_type_columns],
                                             training_data_dir_path)
        infos = predict_audience_types_and_merge_scopes(
            training_data["scopes"], models, audience_type_columns, training_data["total_num_users_across_scopes"],
            output_dir, data_by_scope, top_x_ratio, model_evaluation_config, records_seed_users=records_seed_users)
        persist_scored_users_info(output_dir, infos)

    return score_users


@with_timer_report
@timing.timed("retrieve_model_quality_report")
def retrieve_model_quality_report(*, output_dir, scored_users_dir, timer_ref=None):
    """Writes model_quality.json: the model quality report of every scored audience."""
    reports = []
    for entry in load_scored_users_info(scored_users_dir)["scored_users"]:
        if not entry.get("model_quality"):
            raise MediaDcrError.from_safe("No model performance report found in result of score_users")
        reports.append({"audience_type": entry["audience_type"], "model_quality": entry["model_quality"]})
    with open(os.path.join(output_dir, MODEL_QUALITY_FILE), "w", encoding="utf-8") as f:
        json.dump({"reports": reports}, f)


# Activation.

AVAILABLE_AUDIENCES_FILE = "available_audiences.json"
CREATED_AUDIENCES_FILE = "activated_audience_users.json"
LOOKALIKE = "lookalike"
RETARGET = "retarget"


@dataclasses.dataclass
class AvailableAudience:
    audience_type: str
    reach: typing.Optional[int]
    activation_type: str
    size: int


@dataclasses.dataclass
class RequestedAudience:
    audience_type: str
    reach: typing.Optional[int]
    activation_type: str


@dataclasses.dataclass
class ActivationBuild:
    """What a build's activation takes from a scored users entry: the users a lookalike audience is
    sized on when offered and when selected, whether an activated audience leaves the seed users
    out, and whether an absent activated audiences file counts as one without entries."""
    offered_size: typing.Callable[[dict], int]
    selectable_size: typing.Callable[[dict], int]
    excludes_seed: typing.Callable[[dict], bool]
    absent_file_is_empty: bool


class CreatedAudienceUserList(typing.TypedDict):
    audience_type: str
    reach: int
    num_users: int
    users_file: str


def persist_available_audiences(output_dir, available_audiences):
    with open(os.path.join(output_dir, AVAILABLE_AUDIENCES_FILE), "w", encoding="utf-8") as f:
        json.dump({"available_audiences": [dataclasses.asdict(a) for a in available_audiences]}, f)


def load_available_audiences(output_dir):
    with open(os.path.join(output_dir, AVAILABLE_AUDIENCES_FILE), encoding="utf-8") as f:
        return json.load(f)["available_audiences"]


def persist_created_audiences(output_dir, created_audiences):
    path = os.path.join(output_dir, CREATED_AUDIENCES_FILE)
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"activated_audiences": created_audiences}, f, indent=2)
    return path


def load_created_audiences(dir):
    with open(os.path.join(dir, CREATED_AUDIENCES_FILE), encoding="utf-8") as f:
        return json.load(f)["activated_audiences"]


def _read_activated_audiences(path, build):
    if build.absent_file_is_empty and not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return json.load(f)["activated_audiences"]


def reach_size(reach_percent, population):
    """The number of users that a reach in percent of the publisher's population stands for,
    computed without the floating-point error of going through the prefiltering ratio."""
    return int(reach_percent * population // 100)


def _lookalike_audiences(scored_users_dir, offered_size):
    audiences = []
    for entry in load_scored_users_info(scored_users_dir)["scored_users"]:
        addressable, population = offered_size(entry), entry["publisher_population_size"]
        ratio = addressable / population
        max_reach_percent = round(round(ratio, 2) * 100)
        # A reach level whose size the scored users cannot fill is offered with all of them.
        audiences += [AvailableAudience(entry["audience_type"], reach, LOOKALIKE,
                                        min(reach_size(reach, population), addressable))
                      for reach in range(1, max_reach_percent + 1)]
    return audiences


def _retarget_audiences(overlap_path, output_dir):
    cursor, connection = create_cursor(overlap_path, output_dir)
    rows = execute(cursor, "SELECT audience_type, overlap_size FROM overlap_statistics "
                           "ORDER BY audience_type").fetchall()
    connection.close()
    return [AvailableAudience(name, None, RETARGET, size) for name, size in rows]


def _list_available_audiences(output_dir, scored_users_dir, overlap_path, enable_lookalike, enable_retargeting,
                              build):
    if not enable_lookalike and not enable_retargeting:
        raise MediaDcrError.from_safe("This data room was not configured to support any activation scheme")
    audiences = []
    if enable_lookalike:
        if scored_users_dir is None:
            raise MediaDcrError.from_safe("No input directory with scored users specified")
        audiences += _lookalike_audiences(scored_users_dir, build.offered_size)
    if enable_retargeting:
        if overlap_path is None:
            raise MediaDcrError.from_safe("No overlap statistics available as input")
        audiences += _retarget_audiences(overlap_path, output_dir)
    persist_available_audiences(output_dir, audiences)


def _read_users(path, count, excluded_seed):
    """The user ids of the first `count` rows of a scored users file (of its non-seed rows when the
    seed audience is excluded)."""
    if count == 0:
        return []
    with open(path, newline="", encoding="utf-8") as f:
        rows = csv.reader(f)
        if excluded_seed:
            rows = (row for row in rows if row[2] == "0")
        return [row[0] for row in itertools.islice(rows, count)]


def _write_users(path, users):
    with open(path, "w", newline="", encoding="utf-8") as f:
        csv.writer(f, lineterminator="\n").writerows([user] for user in users)


def _cut_activated_audiences(output_dir, scored_users_dir, activated_audiences_path, build):
    logger = get_logger()
    scored = {entry["audience_type"]: entry for entry in load_scored_users_info(scored_users_dir)["scored_users"]}
    lookalikes = [a for a in _read_activated_audiences(activated_audiences_path, build)
                  if a["activation_type"] == LOOKALIKE]
    created, handled = [], set()
    for ix, activated in enumerate(lookalikes):
        audience_type = activated["audience_type"]
        if audience_type not in scored:
            raise MediaDcrError.from_safe(
                f"No set of scored users exists for requested audience type '{audience_type}'")
        reach_percent = activated["reach"]
        with timing.timer("select_users", tags={"audience_type": audience_type, "reach": reach_percent}) as timer_ref:
            assert 0 <= reach_percent <= 100, f"Reach value '{reach_percent}' must be within [0, 100]"
            if (audience_type, reach_percent) in handled:
                continue
            handled.add((audience_type, reach_percent))
            entry = scored[audience_type]
            num_users_in_file = entry["num_users"]
            if num_users_in_file == 0:
                logger.warning(f"There are no scored users available for audience '{audience_type}'")
            addressable = build.selectable_size(entry)
            count = reach_size(reach_percent, entry["publisher_population_size"]) if addressable else 0
            if count > addressable:
                logger.warning(f"Trying to select {count} users while only {addressable} exist, will select all "
                               f"{addressable} users.")
                count = addressable
            with timer_ref.nested("read_users"):
                path = os.path.join(scored_users_dir, entry["path"])
                users = _read_users(path, count, build.excludes_seed(activated))
            with timer_ref.nested("write_users"):
                users_file = f"users_{ix}.csv"
                _write_users(os.path.join(output_dir, users_file), users)
            created.append(CreatedAudienceUserList(audience_type=audience_type, reach=reach_percent,
                                                   num_users=len(users), users_file=users_file))
    persist_created_audiences(output_dir, created)


def _serve_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir, overlap_db_path,
                              lookalike_audiences_config_path, output_csv_path, output_dir, build):
    published_lookalikes, published_retargets = set(), set()
    for activated in _read_activated_audiences(activated_audiences_path, build):
        activation_type = activated["activation_type"]
        if activation_type == LOOKALIKE:
            if activated.get("is_published", False):
                published_lookalikes.add((activated["audience_type"], activated.get("reach")))
        elif activation_type == RETARGET:
            if activated.get("is_published", False):
                published_retargets.add(activated["audience_type"])
        else:
            raise MediaDcrError.from_safe(f"Unknown activation type: '{activation_type}'")
    not_available = f"The requested audience '{requested_audience.audience_type}' is not available"
    if requested_audience.activation_type == LOOKALIKE:
        with open(lookalike_audiences_config_path, encoding="utf-8") as f:
            users_files = {(entry["audience_type"], entry["reach"]): entry["users_file"]
                           for entry in json.load(f)["activated_audiences"]}
        requested = (requested_audience.audience_type, requested_audience.reach)
        if requested not in published_lookalikes:
            raise MediaDcrError.from_safe(not_available)
        users_path = os.path.join(lookalike_audiences_dir, users_files[requested])
        if not os.path.exists(users_path):
            raise MediaDcrError.from_safe(f"No file '{users_path}' containing the requested audience users")
        shutil.copyfile(users_path, output_csv_path)
    elif requested_audience.activation_type == RETARGET:
        if requested_audience.audience_type not in published_retargets:
            raise MediaDcrError.from_safe(not_available)
        retargeting(output_dir=output_dir, overlap_path=overlap_db_path, output_csv_path=output_csv_path,
                    audience_type=requested_audience.audience_type)
    else:
        raise MediaDcrError.from_safe(f"Unknown activation type: '{requested_audience.activation_type}'")


def activation_entry_points(build):
    """The activation entry points of a build: (compute_available_audiences,
    create_activated_audiences, get_activated_audience)."""

    @with_timer_report
    @timing.timed("compute_available_audiences")
    def compute_available_audiences(*, output_dir, scored_users_dir, overlap_path, enable_lookalike, enable_retargeting,
                                    timer_ref=None):
        """Writes available_audiences.json: the lookalike reach levels and the retarget audiences."""
        _list_available_audiences(output_dir, scored_users_dir, overlap_path, enable_lookalike, enable_retargeting,
                                  build)

    @with_timer_report
    @timing.timed("create_activated_audiences")
    def create_activated_audiences(*, output_dir, scored_users_dir, activated_audiences_path, timer_ref=None):
        """Writes a users file per distinct activated lookalike audience and activated_audience_users.json."""
        _cut_activated_audiences(output_dir, scored_users_dir, activated_audiences_path, build)

    @with_timer_report
    @timing.timed("get_activated_audience")
    def get_activated_audience(*, requested_audience, activated_audiences_path, lookalike_audiences_dir,
                               overlap_db_path, lookalike_audiences_config_path, output_csv_path, output_dir,
                               timer_ref=None):
        """Writes the requested audience's users to `output_csv_path` when the activated audiences file
        marks it as published."""
        _serve_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir,
                                  overlap_db_path, lookalike_audiences_config_path, output_csv_path, output_dir, build)

    return compute_available_audiences, create_activated_audiences, get_activated_audience
