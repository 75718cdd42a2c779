"""The lookalike step: the training table of the relevant users, balanced models per scope and
audience type, every relevant user scored, the scopes merged into one ranking per model and
audience type, the best-scored users kept up to the maximum reach, and the model-quality report."""
import dataclasses
import enum
import json
import os
import shutil
import tempfile
import time
import typing

import pandas as pd
import xgboost

from . import config as build
from .error import MediaDcrError
from .ingest import NA
from .logger import get_logger
from .model_quality import ModelEvaluationConfig, calculate_quality_for_model
from .timing import timed, timer, with_timer_report

__all__ = ["ModelType", "PrepareTrainingDataResult", "AudienceTypeColumn", "TrainModelsOutput", "ScoredUsersInfo",
           "ScoredUsersByModel", "ScoreUsersOutput", "RetrieveModelQualityReportOutput", "ParquetDataIter",
           "prepare_training_data", "one_hot_encode_property", "sample_data_frame", "get_labels_for_holdout_set",
           "read_training_data", "train_models", "fit_models", "balance_data", "scale_up", "score_users",
           "predict_audience_types_and_merge_scopes", "retrieve_model_quality_report",
           "MIN_SCOPE_SEED_SIZE", "TRAINING_HOLDOUT_FRACTION"]

MIN_SCOPE_SEED_SIZE = 100
SCALE_CAP = 10
CHUNK_SIZE = 200_000
TRAINING_HOLDOUT_FRACTION = 0.1
TRAINING_DATA_FILE = "training_data.json"
SCORED_USERS_FILE = "scored_users.json"
MODEL_QUALITY_FILE = "model_quality.json"
FEATURE_PREFIXES = ("s_", "age_", "gender_", "e")
IDENTIFIER_COLUMNS = ("user_id", "matchable", "is_holdout", "label")


class ModelType(enum.Enum):
    XGB = 1
    LOGIT = 2
    KNN = 3


# Training data.


@dataclasses.dataclass
class AudienceTypeColumn:
    full_name: str
    number: int
    one_hot_column: str


@dataclasses.dataclass
class PrepareTrainingDataResult:
    scopes: typing.List[str]
    total_num_users_across_scopes: int
    path: str
    columns: typing.List[str]
    encoded_scopes: typing.Dict[str, str]
    encoded_audience_types: typing.Dict[str, str]
    encoded_segments: typing.Optional[typing.Dict[str, str]] = None
    encoded_age_values: typing.Optional[typing.Dict[str, str]] = None
    encoded_gender_values: typing.Optional[typing.Dict[str, str]] = None

    def store(self, output_dir):
        with open(os.path.join(output_dir, TRAINING_DATA_FILE), "w") as stored:
            json.dump(dataclasses.asdict(self), stored)

    @classmethod
    def load(cls, input_dir):
        with open(os.path.join(input_dir, TRAINING_DATA_FILE)) as stored:
            return cls(**json.load(stored))


def encoding(values, prefix):
    """{value: "{prefix}_{i}"} over the values in ascending order."""
    return {value: f"{prefix}_{i}" for i, value in enumerate(sorted(values))}


def ordered_columns(columns):
    """user_id, scope, matchable, then the at_, s_, age_, gender_ and e columns, each group in
    creation order."""
    groups = [[c for c in columns if c.startswith(prefix)] for prefix in ("at_",) + FEATURE_PREFIXES]
    head = [c for c in ("user_id", "scope", "matchable") if c in columns]
    return head + [c for group in groups for c in group]


def one_hot_encode_property(df, column, prefix, distinct_values=None):
    """(user_id and one 16-bit 0/1 column per value, {value: column}); the values default to the
    column's distinct values other than null and "N/A"."""
    from pyspark.sql import functions as F

    if not distinct_values:
        distinct_values = [r[column] for r in df.select(column).distinct().collect()
                           if r[column] is not None and r[column] != NA]
    encoded = encoding(distinct_values, prefix)
    # One pivot makes every column at once, the values handed to Spark as one list: a column added
    # at a time grows the plan by a level each, which a data lab's 2,000 segments take beyond what
    # the analyser gets through. The value columns are the only numeric ones, so the fill needs no
    # list of them (a list costs a lookup per name in every column).
    table = (df.groupBy("user_id").pivot(column, list(encoded)).agg(F.max(F.lit(1).cast("short")))
             .fillna(0).toDF("user_id", *encoded.values()))
    return table, encoded


def sample_data_frame(df, num):
    """`num` rows drawn uniformly without replacement (all rows when there are fewer)."""
    from pyspark.sql import functions as F

    return df.withColumn("_random_id", F.rand()).orderBy("_random_id").limit(int(num)).drop("_random_id")


def get_labels_for_holdout_set(pred_df, label_column="label", score_column="score", is_holdout_column="is_holdout"):
    """(true labels, scores) of the hold-out rows, in one row order."""
    from pyspark.sql import functions as F

    rows = pred_df.filter(F.col(is_holdout_column)).select(label_column, score_column).collect()
    return [r[label_column] for r in rows], [r[score_column] for r in rows]


def read_training_data(path, column_names):
    """A headerless CSV training file, with column types chosen by name."""
    started = time.time()
    dtypes = {}
    for name in column_names:
        if name.startswith(("at_", "s_", "age_", "gender_", "matchable")):
            dtypes[name] = "uint8"
        elif name == "user_id":
            dtypes[name] = "str"
        elif name.startswith("e"):
            dtypes[name] = "float64"
    frame = pd.read_csv(path, header=None, names=column_names, dtype=dtypes)
    get_logger().debug(f"Read training data in {int(time.time() - started)} seconds")
    return frame


def _copy_tree(temp_dir, output_dir, name, write):
    temp_path = os.path.join(temp_dir, name)
    write(temp_path)
    shutil.copytree(temp_path, os.path.join(output_dir, name))


@with_timer_report
@timed("prepare_training_data")
def prepare_training_data(ss, segments_file, overlap_file, overlap_statistics_file, relevant_users_path,
                          matching_file, timer_ref, temp_dir="/scratch", output_dir="/output", demographics_file=None,
                          embeddings_file=None):
    from pyspark.sql import functions as F
    from pyspark.sql.types import StringType

    logger = get_logger()
    relevant = ss.read.parquet(relevant_users_path).cache()
    logger.debug(f"Relevant users partitions: {relevant.rdd.getNumPartitions()}")
    with timer_ref.nested("get_distinct_scopes"):
        scopes = sorted(r["scope"] for r in relevant.select("scope").distinct().collect())
        encoded_scopes = encoding(scopes, "scope")
        scope_map = dict(encoded_scopes)
        encode_scope = F.udf(lambda scope: scope_map.get(scope, scope), StringType())
        encoded_relevant = relevant.withColumn("scope", encode_scope(F.col("scope"))).cache()
        logger.info(f"Encoded the scopes of {encoded_relevant.count()} rows")
        relevant.unpersist()
    with timer_ref.nested("count_relevant_users"):
        total_num_users = encoded_relevant.select("user_id").distinct().count()
    logger.debug(f"Total number of users: {total_num_users}")

    encoded_segments = encoded_ages = encoded_genders = None
    attributes = []
    if embeddings_file is None:
        segments = ss.read.parquet(segments_file)
        encoded_table, encoded_segments = one_hot_encode_property(segments, "segment", "s")
        attributes.append(encoded_table)
        if demographics_file is not None:
            demographics = ss.read.parquet(demographics_file)
            ages, encoded_ages = one_hot_encode_property(demographics, "age", "age")
            genders, encoded_genders = one_hot_encode_property(demographics, "gender", "gender")
            attributes.append(ages.join(genders, on="user_id", how="full_outer"))

    with open(overlap_statistics_file) as statistics_file:
        audience_types = sorted(e["audience_type"] for e in json.load(statistics_file)["overlap_statistics"])
    overlap = ss.read.parquet(overlap_file)
    labels, encoded_audience_types = one_hot_encode_property(overlap, "audience_type", "at", audience_types)

    if embeddings_file is not None:
        embeddings = ss.read.parquet(embeddings_file).withColumn("scope", encode_scope(F.col("scope")))
        table = encoded_relevant.join(embeddings, on=["user_id", "scope"], how="inner")
    else:
        table = encoded_relevant
        for attribute in attributes:
            table = table.join(attribute, on="user_id", how="left").fillna(0, [c for c in attribute.columns
                                                                                 if c != "user_id"])
    matchable = ss.read.parquet(matching_file).select("user_id", F.lit(1).cast("short").alias("matchable"))
    table = table.join(matchable.dropDuplicates(["user_id"]), on="user_id", how="left").fillna(0, ["matchable"])
    table = table.join(labels, on="user_id", how="left").fillna(0, list(encoded_audience_types.values()))

    with timer_ref.nested("write_data"):
        logger.info("Join relevant users with all attributes")
        table = table.select(*ordered_columns(table.columns)).cache()
        logger.info(f"Training data rows: {table.count()}")
        logger.debug(f"Training data partitions: {table.rdd.getNumPartitions()}")
        encoded_relevant.unpersist()
    with timer_ref.nested("write_data"):
        _copy_tree(temp_dir, output_dir, "training_data.parquet",
                   lambda path: table.write.partitionBy("scope").parquet(path))
    PrepareTrainingDataResult(
        scopes=scopes, total_num_users_across_scopes=total_num_users, path="training_data.parquet",
        columns=table.columns, encoded_scopes=encoded_scopes, encoded_audience_types=encoded_audience_types,
        encoded_segments=encoded_segments, encoded_age_values=encoded_ages,
        encoded_gender_values=encoded_genders).store(output_dir)
    table.unpersist()
    logger.info("Preparation of training data is finished")
    return [AudienceTypeColumn(full_name, i, column)
            for i, (full_name, column) in enumerate(encoded_audience_types.items())]


# Model training.


@dataclasses.dataclass
class TrainModelsOutput:
    trained_models: dict


def make_model(model_type, use_batched_learning):
    """The unfitted model of a type (None for batched XGB, which trains through `xgboost.train`)."""
    from sklearn.linear_model import LogisticRegression
    from sklearn.neighbors import KNeighborsClassifier

    if model_type == ModelType.XGB:
        return None if use_batched_learning else xgboost.XGBClassifier()
    if model_type == ModelType.LOGIT:
        return LogisticRegression()
    if model_type == ModelType.KNN:
        return KNeighborsClassifier(n_neighbors=3)
    raise MediaDcrError.from_safe(f"Unknown model type: {model_type}")


def balancing_plan(num_seed, num_counterfactual):
    """How a (scope, audience) pair is balanced: None when a class has fewer than 100 rows, else
    (the class to scale up, its factor, the counterfactual's sample size or None to keep it)."""
    if num_seed < MIN_SCOPE_SEED_SIZE or num_counterfactual < MIN_SCOPE_SEED_SIZE:
        return None
    if num_seed >= num_counterfactual:
        return "counterfactual", min(num_seed / num_counterfactual, SCALE_CAP), None
    ratio = num_counterfactual / num_seed
    factor = min(ratio, SCALE_CAP)
    return "seed", factor, (int(factor * num_seed) if ratio >= SCALE_CAP else None)


def scale_up(input_df, scale_factor):
    """int(factor) copies of the rows and a fair draw of the fractional rest."""
    copies = int(scale_factor)
    scaled = input_df
    for _ in range(copies - 1):
        scaled = scaled.union(input_df)
    rest = int(input_df.count() * (scale_factor - copies))
    if rest > 0:
        scaled = scaled.union(sample_data_frame(input_df, rest))
    return scaled


def balance_data(input_df, audience, scope, timer_ref):
    from pyspark.sql import functions as F

    logger = get_logger()
    with timer_ref.nested("data_balancing"):
        seed = input_df.filter(F.col("label") == 1)
        counterfactual = input_df.filter(F.col("label") == 0)
        num_seed, num_counterfactual = seed.count(), counterfactual.count()
        logger.debug(f"Seed size: {num_seed}, counterfactual size: {num_counterfactual}")
        plan = balancing_plan(num_seed, num_counterfactual)
        if plan is None:
            if num_seed < MIN_SCOPE_SEED_SIZE:
                logger.warning(f"Not enough matched users in audience type: '{audience}' within scope: '{scope}'"
                               " This scope will not be used to train lookalike users for this audience_type ")
            else:
                logger.warning(f"Not enough UNMATCHED users in audience type: '{audience}' within scope: '{scope}'."
                               " This scope will not be used to train lookalike users for this audience_type."
                               " This is EXTREMELY surprising, and usually indicates completely inappropriate input"
                               " data has been used for matching")
            return None
        scaled, factor, sample_size = plan
        logger.debug(f"Scaling the {scaled} by {factor}")
        if scaled == "counterfactual":
            balanced = scale_up(counterfactual, factor).union(seed)
        else:
            kept = sample_data_frame(counterfactual, sample_size) if sample_size is not None else counterfactual
            balanced = scale_up(seed, factor).union(kept)
        balanced = balanced.cache()
        logger.debug(f"Balanced rows: {balanced.filter(F.col('label') == 0).count()} with label 0, "
                     f"{balanced.filter(F.col('label') == 1).count()} with label 1")
        return balanced


class ParquetDataIter(xgboost.DataIter):
    """Hands the rows of parquet part files to XGBoost in batches of `chunk_size` rows; a batch may
    span file boundaries."""

    def __init__(self, parquet_files, chunk_size=CHUNK_SIZE, cache_prefix=None):
        self._files = list(parquet_files)
        self._chunk_size = chunk_size
        self._buffer = []
        self._open(0)
        get_logger().debug(f"Batched training over {len(self._files)} files")
        super().__init__(cache_prefix=cache_prefix)

    def _open(self, index):
        import pyarrow.parquet as pq

        self._index = index
        self._batches = pq.ParquetFile(self._files[index]).iter_batches(batch_size=self._chunk_size)

    def _finish(self, input_data, split):
        if not self._buffer:
            return 0
        frame = pd.concat(self._buffer, ignore_index=True)
        if split and len(frame) > self._chunk_size:
            batch, rest = frame.iloc[:self._chunk_size], frame.iloc[self._chunk_size:]
            self._buffer = [rest]
        else:
            batch, self._buffer = frame, []
        input_data(data=batch.drop(columns=["label"]).to_numpy(), label=batch["label"].to_numpy())
        get_logger().debug(f"Handed over a batch of {len(batch)} rows")
        return 1

    def next(self, input_data):
        while True:
            batch = next(self._batches, None)
            if batch is None:
                if self._index + 1 >= len(self._files):
                    return self._finish(input_data, split=False)
                self._open(self._index + 1)
                continue
            frame = batch.to_pandas()
            self._buffer.append(frame)
            get_logger().debug(f"Read {len(frame)} rows of file {self._index + 1} of {len(self._files)}")
            if sum(len(f) for f in self._buffer) >= self._chunk_size:
                return self._finish(input_data, split=True)

    def reset(self):
        self._buffer = []
        self._open(0)


def _directory_megabytes(path):
    return sum(os.path.getsize(os.path.join(root, name)) for root, _, names in os.walk(path) for name in names) / 1e6


def _fit_batched_xgb(rows, temp_dir):
    with tempfile.TemporaryDirectory(dir=temp_dir) as scratch:
        path = os.path.join(scratch, "training_data.parquet")
        partitions = int(rows.sparkSession.conf.get("spark.sql.shuffle.partitions"))
        rows.coalesce(partitions).write.parquet(path)
        get_logger().debug(f"Training data on disk: {_directory_megabytes(path):.2f} MB")
        files = [os.path.join(path, name) for name in os.listdir(path) if name.endswith(".parquet")]
        # The external-memory matrix keeps its pages under the prefix: in the node's scratch
        # space, never in the working directory.
        cache_prefix = os.path.join(scratch, "dmatrix-cache", "pages")
        os.makedirs(os.path.dirname(cache_prefix))
        matrix = xgboost.DMatrix(ParquetDataIter(files, CHUNK_SIZE, cache_prefix))
        booster = xgboost.train({"objective": "binary:logistic"}, matrix)
        # The matrix removes its pages when it is freed: before their folder goes.
        del matrix
        return booster


def _to_pandas(rows):
    """The rows as one pandas frame, collected through Arrow (the row-by-row collection costs a
    Python object per value); a failure of the Arrow path raises instead of falling back."""
    conf = rows.sparkSession.conf
    keys = {"spark.sql.execution.arrow.pyspark.enabled": "true",
            "spark.sql.execution.arrow.pyspark.fallback.enabled": "false"}
    previous = {key: conf.get(key, None) for key in keys}
    for key, value in keys.items():
        conf.set(key, value)
    try:
        return rows.toPandas()
    finally:
        for key, value in previous.items():
            if value is None:
                conf.unset(key)
            else:
                conf.set(key, value)


def fit_models(input_df, audience, scope, model_types, timer_ref, temp_dir, use_batched_learning=True,
               should_balance_data=True):
    logger = get_logger()
    rows = input_df
    if should_balance_data:
        logger.info("Balance positive and negative labels in training data")
        rows = balance_data(input_df, audience, scope, timer_ref)
        logger.info("Data balancing done")
        if rows is None:
            return None
    logger.info(f"Rows to fit: {rows.count()}, partitions: {rows.rdd.getNumPartitions()}")
    models = {}
    for model_type in model_types:
        model = make_model(model_type, use_batched_learning)
        tags = {"model_type": model_type.name, "scope": scope, "audience_type": audience}
        with timer_ref.nested("model_fit", tags=tags):
            logger.info(f"Fitting model '{model_type.name}', audience: '{audience}', scope: '{scope}'")
            if model is None:
                models[model_type] = _fit_batched_xgb(rows, temp_dir)
            else:
                if use_batched_learning:
                    logger.warning(f"Unable to use batched learning mode with model '{model_type.name}'")
                frame = _to_pandas(rows)
                models[model_type] = model.fit(frame.drop(columns=["label"]), frame["label"])
    rows.unpersist()
    return models


def train_models(training_data, training_data_info, model_types, temp_dir, use_batched_learning=True,
                 balance_data=True):
    from pyspark.sql import functions as F

    logger = get_logger()
    training_data = training_data.cache()
    trained = {}
    with timer("train_models") as timer_ref:
        audience_columns = list(training_data_info.encoded_audience_types.values())
        for scope, encoded_scope in training_data_info.encoded_scopes.items():
            scope_rows = training_data.filter(F.col("scope") == encoded_scope).drop("scope").cache()
            logger.debug(f"Scope '{scope}': {scope_rows.count()} rows, {scope_rows.rdd.getNumPartitions()} partitions")
            for audience, column in training_data_info.encoded_audience_types.items():
                rows = scope_rows.withColumnRenamed(column, "label").drop(*[c for c in audience_columns if c != column])
                models = fit_models(rows, audience, scope, model_types, timer_ref, temp_dir, use_batched_learning,
                                    balance_data)
                for model_type, model in (models or {}).items():
                    trained.setdefault(model_type.name, {}).setdefault(scope, {})[audience] = model
            scope_rows.unpersist()
    training_data.unpersist()
    return TrainModelsOutput(trained_models=trained)


# Scoring.


def feature_columns(columns):
    return [c for c in columns if c not in IDENTIFIER_COLUMNS]


def scored_users_list_name(model_name, audience_column):
    return f"scored-users_model-{model_name.lower()}_audience-{audience_column}.parquet"


@dataclasses.dataclass
class ScoredUsersInfo:
    path: str
    audience_type: str
    model_name: str
    num_users: int
    publisher_population_size: int
    model_quality: typing.Optional[dict]
    num_audience_users_in_overlap: int
    seed_audience_size: typing.Optional[int] = None

    def as_json(self):
        """The stored entry; this build's switch says whether it carries `seed_audience_size`."""
        entry = {"path": self.path, "audience_type": self.audience_type, "model_name": self.model_name,
                 "num_users": self.num_users, "publisher_population_size": self.publisher_population_size}
        if build.SEED_AUDIENCE_SIZE_OF_MERGED_USERS:
            entry["seed_audience_size"] = self.seed_audience_size
        entry["model_quality"] = self.model_quality
        entry["num_audience_users_in_overlap"] = self.num_audience_users_in_overlap
        return entry


@dataclasses.dataclass
class ScoredUsersByModel:
    model_name: str
    results: typing.List[ScoredUsersInfo]


@dataclasses.dataclass
class ScoreUsersOutput:
    scored_users: typing.List[ScoredUsersByModel]

    def store(self, output_dir):
        document = {"scored_users": [{"model_name": m.model_name, "results": [r.as_json() for r in m.results]}
                                     for m in self.scored_users]}
        with open(os.path.join(output_dir, SCORED_USERS_FILE), "w") as stored:
            json.dump(document, stored)

    @classmethod
    def load(cls, input_dir):
        with open(os.path.join(input_dir, SCORED_USERS_FILE)) as stored:
            document = json.load(stored)
        return cls([ScoredUsersByModel(m["model_name"], [ScoredUsersInfo(**r) for r in m["results"]])
                    for m in document["scored_users"]])

    def get_results_for_single_model(self):
        if not self.scored_users:
            return []
        if len(self.scored_users) > 1:
            raise MediaDcrError.from_safe("Unable to proceed with scored users originating from multiple model types")
        return self.scored_users[0].results


def make_scorer(model, knn_as_array):
    """The scoring function Spark runs per partition in its workers, over a sequence of pandas
    frames of scored rows: it carries the fitted model and uses only the worker's libraries.
    `knn_as_array`: the nearest-neighbour model scores the features as a plain numeric array."""
    identifiers = list(IDENTIFIER_COLUMNS)

    def score(frames):
        import warnings

        import xgboost as xgb

        for frame in frames:
            features = frame[[c for c in frame.columns if c not in identifiers]]
            if isinstance(model, xgb.Booster):
                scores = model.predict(xgb.DMatrix(features))
            elif knn_as_array and model.__class__.__name__ == "KNeighborsClassifier":
                # On a plain numeric array; the model, fitted on a frame, warns that the array has
                # no column names, which it is meant not to have.
                with warnings.catch_warnings():
                    warnings.filterwarnings("ignore", "X does not have valid feature names", UserWarning)
                    scores = model.predict_proba(features.to_numpy())[:, 1]
            else:
                scores = model.predict_proba(features)[:, 1]
            out = frame[identifiers].copy()
            out["score"] = scores.astype("float32")
            yield out

    return score


def _quality(pre_merge, post_merge):
    return {"pre_merge": pre_merge, "post_merge": post_merge} if pre_merge or post_merge else None


def predict_audience_types_and_merge_scopes(observations_df, training_data, train_models_output,
                                            total_num_users_across_scopes, output_dir, top_x_ratio, temp_dir,
                                            model_evaluation_config=None, store_scored_users=True):
    from pyspark.sql import functions as F

    logger = get_logger()
    evaluation = model_evaluation_config or ModelEvaluationConfig()
    target_size = int(top_x_ratio * total_num_users_across_scopes)
    audience_columns = list(training_data.encoded_audience_types.values())
    output = []
    with timer("predict_and_merge") as run:
        for model_name, models_by_scope in train_models_output.trained_models.items():
            results = []
            for audience, column in training_data.encoded_audience_types.items():
                scored_scopes, pre_merge = [], {}
                for scope, encoded_scope in training_data.encoded_scopes.items():
                    rows = (observations_df.filter(F.col("scope") == encoded_scope)
                            .withColumn("label", F.col(column)).drop(*audience_columns, "scope"))
                    model = models_by_scope.get(scope, {}).get(audience)
                    if model is None:
                        logger.warning(f"Did not score scope: '{scope}' in audience type: '{audience}'."
                                       " This is usually because there were not enough users"
                                       " matched in this scope to train an audience.")
                        continue
                    with run.nested("score", tags={"audience_type": audience, "scope": scope}):
                        logger.info(f"Scoring {rows.rdd.getNumPartitions()} partitions")
                        schema = "user_id string, matchable short, is_holdout boolean, label short, score float"
                        scorer = make_scorer(model, build.KNN_SCORES_NUMERIC_ARRAY)
                        scored = rows.mapInPandas(scorer, schema=schema).cache()
                    if evaluation.pre_scope_merge:
                        with timer("model_evaluation", tags={"audience_type": audience, "scope": scope}) as t:
                            labels, scores = get_labels_for_holdout_set(scored)
                            if labels:
                                for name, result in calculate_quality_for_model(
                                        labels, scores, evaluation.pre_scope_merge, timer_ref=t):
                                    pre_merge.setdefault(name, []).append({"data": result["data"], "scope": scope})
                    scored_scopes.append(scored)
                if not scored_scopes:
                    continue
                with run.nested("merge_scopes", tags={"audience_type": audience}):
                    united = scored_scopes[0].select("user_id", "is_holdout", "label", "score")
                    for scored in scored_scopes[1:]:
                        united = united.union(scored.select("user_id", "is_holdout", "label", "score"))
                    merged = (united.groupBy("user_id")
                              .agg(F.max("score").alias("score"), F.max(F.col("is_holdout").cast("int"))
                                   .cast("boolean").alias("is_holdout"), F.first("label").alias("label"))
                              .orderBy(F.col("score").desc()).cache())
                    logger.info(f"Merged rows: {merged.count()}")
                    for scored in scored_scopes:
                        scored.unpersist()
                post_merge = {}
                if evaluation.post_scope_merge:
                    with run.nested("model_quality", tags={"audience_type": audience}) as t:
                        labels, scores = get_labels_for_holdout_set(merged)
                        for name, result in calculate_quality_for_model(labels, scores, evaluation.post_scope_merge,
                                                                        timer_ref=t):
                            post_merge[name] = result
                seed_audience_size = merged.filter(F.col("label") == 1).count() \
                    if build.SEED_AUDIENCE_SIZE_OF_MERGED_USERS else None
                top = merged.limit(target_size).cache()
                in_overlap = top.filter(F.col("label") == 1).count()
                compensation = (merged.join(top.select("user_id"), on="user_id", how="left_anti")
                                .filter(F.col("label") == 0).orderBy(F.col("score").desc()).limit(in_overlap))
                kept = top.union(compensation).orderBy(F.col("score").desc()).cache()
                num_users = kept.count()
                merged.unpersist()
                name = scored_users_list_name(model_name, column)
                if store_scored_users:
                    with run.nested("store_results", tags={"audience_type": audience}):
                        stored = kept.select("user_id", "score", F.col("label").alias("in_overlap")).coalesce(1)
                        _copy_tree(temp_dir, output_dir, name, stored.write.parquet)
                        logger.debug(f"Wrote {num_users} users to '{name}'")
                kept.unpersist()
                top.unpersist()
                results.append(ScoredUsersInfo(
                    path=name, audience_type=audience, model_name=model_name, num_users=num_users,
                    publisher_population_size=total_num_users_across_scopes,
                    model_quality=_quality(pre_merge, post_merge), num_audience_users_in_overlap=in_overlap,
                    seed_audience_size=seed_audience_size))
            output.append(ScoredUsersByModel(model_name, results))
    return ScoreUsersOutput(output)


@with_timer_report
@timed("score_users")
def score_users(output_dir, ss, training_data_dir_path, timer_ref, top_x_ratio=0.3, model_evaluation_config=None,
                model_types=(ModelType.XGB,), store_scored_users=True, temp_dir="/scratch",
                use_batched_learning=True, balance_data=True):
    from pyspark import StorageLevel
    from pyspark.sql import functions as F

    assert 0 <= top_x_ratio <= 1.0, "Top X ratio must be in the interval [0, 1.0]"
    logger = get_logger()
    info = PrepareTrainingDataResult.load(training_data_dir_path)
    table = ss.read.parquet(os.path.join(training_data_dir_path, info.path)).cache()
    logger.info(f"Training data: {table.count()} rows, {table.rdd.getNumPartitions()} partitions")
    holdouts = []
    for scope, encoded_scope in info.encoded_scopes.items():
        matchable = table.filter((F.col("scope") == encoded_scope) & (F.col("matchable") == 1))
        test_set_size = int(matchable.count() * TRAINING_HOLDOUT_FRACTION)
        logger.info(f"Target test set size for scope '{scope}': {test_set_size}")
        if test_set_size < 1:
            raise MediaDcrError.from_safe("Not enough users in seed audience to create holdout test set")
        holdout = (sample_data_frame(matchable, test_set_size)
                   .select("user_id", "scope", F.lit(True).alias("is_holdout")).cache())
        logger.info(f"Test set size for scope '{scope}': {holdout.count()}")
        holdouts.append(holdout)
    union = holdouts[0]
    for holdout in holdouts[1:]:
        union = union.union(holdout)
    observations = (table.join(union, on=["user_id", "scope"], how="left").fillna(False, ["is_holdout"])
                    .persist(StorageLevel.DISK_ONLY))
    logger.info(f"Observation rows: {observations.count()}")
    table.unpersist()
    # A user held out in one scope stays out of the training of every scope.
    held_out_users = union.select("user_id").distinct()
    training = (observations.filter(F.col("matchable") == 1).join(held_out_users, on="user_id", how="left_anti")
                .drop("matchable", "is_holdout", "user_id"))
    logger.info(f"Training rows: {training.count()}, partitions: {training.rdd.getNumPartitions()}")
    trained = train_models(training, info, list(model_types), temp_dir, use_batched_learning, balance_data)
    predict_audience_types_and_merge_scopes(
        observations, info, trained, info.total_num_users_across_scopes, output_dir, top_x_ratio, temp_dir,
        model_evaluation_config, store_scored_users).store(output_dir)
    observations.unpersist()
    for holdout in holdouts:
        holdout.unpersist()


# Model-quality report.


def model_quality_report(scored_users_document):
    """model_quality.json's object from the scored-users summary."""
    return {"reports_by_model": [
        {"model_name": entry["model_name"],
         "reports_by_audience": [{"audience_type": result["audience_type"],
                                  "model_quality": result.get("model_quality")} for result in entry["results"]]}
        for entry in scored_users_document["scored_users"]]}


@dataclasses.dataclass
class RetrieveModelQualityReportOutput:
    reports_by_model: list

    def store(self, output_dir):
        with open(os.path.join(output_dir, MODEL_QUALITY_FILE), "w") as stored:
            json.dump({"reports_by_model": self.reports_by_model}, stored)

    @classmethod
    def load(cls, input_dir):
        with open(os.path.join(input_dir, MODEL_QUALITY_FILE)) as stored:
            return cls(**json.load(stored))


@with_timer_report
@timed("retrieve_model_quality_report")
def retrieve_model_quality_report(output_dir, scored_users_dir, timer_ref):
    with open(os.path.join(scored_users_dir, SCORED_USERS_FILE)) as stored:
        document = json.load(stored)
    RetrieveModelQualityReportOutput(**model_quality_report(document)).store(output_dir)
