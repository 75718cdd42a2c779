"""The lookalike model: training data, per-scope training and scoring, the merge of the scopes'
scores, and the model evaluation with its quality report."""
import dataclasses
import enum
import importlib.util
import json
import math
import os
import tempfile
from typing import Any, Dict, List, Optional

from .error import MediaDcrError
from .logger import get_logger
from .model_quality import ModelEvaluationConfig, ModelEvaluationRocCurve, calculate_quality_for_model
from .overlap import OverlapMetadata
from .timing import timed, with_timer_report
from .utils import copy_tree_to_scratch, write_parquet_via_scratch

__all__ = ["ModelType", "AudienceTypeColumn", "PrepareTrainingDataResult", "ScoredUsersInfo", "ScoredUsersByModel",
           "ScoreUsersOutput", "TrainModelsOutput", "ScoreUsersEvaluationOutput", "RetrieveModelQualityReportOutput",
           "TRAINING_HOLDOUT_FRACTION", "MIN_SCOPE_SEED_SIZE", "prepare_training_data", "one_hot_encode_property",
           "read_training_data", "score_users", "score_users_for_model_evaluation", "retrieve_model_quality_report",
           "train_models", "fit_models", "balance_data", "scale_up", "sample_data_frame",
           "predict_audience_types_and_merge_scopes", "get_labels_for_holdout_set", "ParquetDataIter",
           "balancing_plan", "holdout_size", "scored_users_file_name", "model_quality_report",
           "ModelEvaluationConfig", "ModelEvaluationRocCurve"]

TRAINING_HOLDOUT_FRACTION = 0.1
MIN_SCOPE_SEED_SIZE = 100
CHUNK_SIZE = 200_000
MAX_UPSAMPLING = 10
RANDOM_SEED = 42
TRAINING_DATA_FILE = "training_data.parquet"
TRAINING_INFO_FILE = "training_data.json"
SCORED_USERS_FILE = "scored_users.json"
MODEL_QUALITY_FILE = "model_quality.json"
FEATURE_PREFIXES = ("s_", "age_", "gender_", "e")
HOWSO_MODULE = __name__.rsplit(".", 1)[0] + ".howso_model"
_HAS_HOWSO = importlib.util.find_spec(HOWSO_MODULE) is not None


# The model types are those whose wrappers the build ships: a build with `howso_model` offers HOWSO.
ModelType = enum.Enum("ModelType", [("XGB", 1), ("LOGIT", 2), ("KNN", 3)] + ([("HOWSO", 4)] if _HAS_HOWSO else []))


def _dump(path, value):
    with open(path, "w") as f:
        json.dump(value, f)


def _read(path):
    with open(path) as f:
        return json.load(f)


@dataclasses.dataclass
class AudienceTypeColumn:
    full_name: str
    number: int
    one_hot_column: str


@dataclasses.dataclass
class PrepareTrainingDataResult:
    scopes: List[str]
    total_num_users_across_scopes: int
    path: str
    columns: List[str]
    encoded_scopes: Dict[str, str]
    encoded_audience_types: Dict[str, str]
    encoded_segments: Optional[Dict[str, str]] = None
    encoded_age_values: Optional[Dict[str, str]] = None
    encoded_gender_values: Optional[Dict[str, str]] = None

    def store(self, output_dir):
        _dump(os.path.join(output_dir, TRAINING_INFO_FILE), dataclasses.asdict(self))

    @staticmethod
    def load(output_dir):
        return PrepareTrainingDataResult(**_read(os.path.join(output_dir, TRAINING_INFO_FILE)))


def encode_values(values, prefix):
    """{value: "{prefix}_{i}"} over the values in ascending order."""
    return {value: f"{prefix}_{i}" for i, value in enumerate(sorted(values))}


def one_hot_encode_property(df, column, prefix, distinct_values=None):
    """(one row per user with a 0/1 column per value, {value: column}); without given values the
    column's distinct values that are neither null nor "N/A"."""
    from pyspark.sql import functions as F

    from .ingest import NA

    if not distinct_values:
        distinct_values = [r[0] for r in df.select(column).distinct().collect() if r[0] is not None and r[0] != NA]
    encoding = encode_values(distinct_values, prefix)
    grouped = df.groupBy("user_id").agg(F.collect_list(column).alias("_values"))
    encoded = grouped.select("user_id", *[F.array_contains("_values", value).cast("short").alias(name)
                                         for value, name in encoding.items()])
    return encoded, encoding


def _ordered_columns(columns):
    """"user_id", "scope", "matchable", then the audience-type and feature columns by prefix."""
    fixed = ["user_id", "scope", "matchable"]
    rest = [c for c in columns if c not in fixed]
    return fixed + [c for prefix in ("at_",) + FEATURE_PREFIXES for c in rest if c.startswith(prefix)]


@with_timer_report
@timed("prepare_training_data")
def prepare_training_data(ss, segments_file, overlap_dir, relevant_users_path, matching_file, timer_ref=None,
                          temp_dir="/scratch", output_dir="/output", demographics_file=None, embeddings_file=None):
    from pyspark.sql import functions as F

    logger = get_logger()
    use_embeddings = embeddings_file is not None
    use_demographics = not use_embeddings and demographics_file is not None
    relevant_df = ss.read.parquet(relevant_users_path).cache()
    with timer_ref.nested("get_distinct_scopes"):
        scopes = sorted(r[0] for r in relevant_df.select("scope").distinct().collect())
        encoded_scopes = encode_values(scopes, "scope")
        scope_map = F.create_map(*[F.lit(x) for pair in encoded_scopes.items() for x in pair])
        relevant_df = relevant_df.withColumn("scope", F.coalesce(scope_map[F.col("scope")], F.col("scope"))).cache()
        logger.info(f"Encoded scopes in {relevant_df.count()} rows")
    with timer_ref.nested("count_relevant_users"):
        total_num_users_across_scopes = relevant_df.select("user_id").distinct().count()
    encoded_segments = encoded_age_values = encoded_gender_values = None
    attribute_frames = []
    if not use_embeddings:
        segments_df, encoded_segments = one_hot_encode_property(ss.read.parquet(segments_file), "segment", "s")
        attribute_frames.append(segments_df)
        if use_demographics:
            demographics = ss.read.parquet(demographics_file)
            age_df, encoded_age_values = one_hot_encode_property(demographics, "age", "age")
            gender_df, encoded_gender_values = one_hot_encode_property(demographics, "gender", "gender")
            attribute_frames.append(gender_df.join(age_df, on="user_id", how="full_outer"))
    metadata = OverlapMetadata.load(overlap_dir)
    audience_types = sorted(metadata.audiences)
    overlap_df = ss.read.parquet(os.path.join(overlap_dir, "overlap.parquet"))
    audience_df, encoded_audience_types = one_hot_encode_property(overlap_df, "audience_type", "at", audience_types)
    if use_embeddings:
        embeddings = ss.read.parquet(embeddings_file)
        embeddings = embeddings.withColumn("scope", F.coalesce(scope_map[F.col("scope")], F.col("scope")))
        joined = relevant_df.join(embeddings, on=["user_id", "scope"], how="inner")
    else:
        joined = relevant_df
        for frame in attribute_frames:
            encoded = [c for c in frame.columns if c != "user_id"]
            joined = joined.join(frame, on="user_id", how="left").fillna(0, subset=encoded)
    matchable = (ss.read.parquet(matching_file).select("user_id").distinct()
                 .withColumn("matchable", F.lit(1).cast("short")))
    joined = joined.join(matchable, on="user_id", how="left").fillna(0, subset=["matchable"])
    joined = joined.join(audience_df, on="user_id", how="left").fillna(0, subset=list(encoded_audience_types.values()))
    logger.info("Join relevant users with all attributes")
    with timer_ref.nested("write_data"):
        joined = joined.select(*_ordered_columns(joined.columns)).cache()
        logger.info(f"Added all attributes to {joined.count()} relevant users")
    table = joined.drop(*[c for c in joined.columns if c.startswith("at_")])
    with timer_ref.nested("write_data"):
        write_parquet_via_scratch(table, TRAINING_DATA_FILE, output_dir, temp_dir, partition_by="scope")
    PrepareTrainingDataResult(
        scopes=scopes, total_num_users_across_scopes=total_num_users_across_scopes, path=TRAINING_DATA_FILE,
        columns=table.columns, encoded_scopes=encoded_scopes, encoded_audience_types=encoded_audience_types,
        encoded_segments=encoded_segments, encoded_age_values=encoded_age_values,
        encoded_gender_values=encoded_gender_values).store(output_dir)
    joined.unpersist()
    relevant_df.unpersist()
    logger.info("Preparation of training data is finished")
    return [AudienceTypeColumn(full_name=t, number=i, one_hot_column=f"at_{i}") for i, t in enumerate(audience_types)]


def read_training_data(path, column_names):
    import time

    import pandas as pd

    def dtype(column):
        if column == "user_id":
            return str
        if column.startswith(("at_", "s_", "age_", "gender_")) or column == "matchable":
            return "uint8"
        return "float64" if column.startswith("e") else str

    start = time.time()
    df = pd.read_csv(path, header=None, names=column_names, dtype={c: dtype(c) for c in column_names})
    get_logger().debug(f"Read training data in {int(time.time() - start)} seconds")
    return df


@dataclasses.dataclass
class ScoredUsersInfo:
    path: str
    model_name: str
    num_users: int
    publisher_population_size: int
    seed_audience_size: int
    model_quality: Optional[Dict[str, Any]]
    num_audience_users_in_overlap: int


@dataclasses.dataclass
class ScoredUsersByModel:
    model_name: str
    results: Dict[str, Any]


@dataclasses.dataclass
class ScoreUsersOutput:
    scored_users: List[Dict[str, Any]]

    def store(self, output_dir):
        _dump(os.path.join(output_dir, SCORED_USERS_FILE), {"scored_users": self.scored_users})

    @staticmethod
    def load(output_dir):
        return ScoreUsersOutput(**_read(os.path.join(output_dir, SCORED_USERS_FILE)))

    def get_results_for_single_model(self):
        if not self.scored_users:
            return None
        if len(self.scored_users) > 1:
            raise MediaDcrError.from_safe("Unable to proceed with scored users originating from multiple model types")
        return self.scored_users[0]["results"]


@dataclasses.dataclass
class TrainModelsOutput:
    trained_models: Dict[str, Dict[str, Any]]


def scored_users_file_name(model_name):
    return f"scored-users_model-{model_name.lower()}.parquet"


def holdout_size(num_matchable_users):
    size = math.floor(num_matchable_users * TRAINING_HOLDOUT_FRACTION)
    if size < 1:
        raise MediaDcrError.from_safe("Not enough users in seed audience to create holdout test set")
    return size


def balancing_plan(num_seed, num_counterfactual):
    """How the rows of a scope are balanced: None when the scope is skipped, else (seed factor,
    counterfactual factor, counterfactual rows to draw or None for all of them)."""
    if num_seed < MIN_SCOPE_SEED_SIZE or num_counterfactual < MIN_SCOPE_SEED_SIZE:
        return None
    if num_seed >= num_counterfactual:
        return 1, min(num_seed / num_counterfactual, MAX_UPSAMPLING), None
    ratio = num_counterfactual / num_seed
    if ratio >= MAX_UPSAMPLING:
        return MAX_UPSAMPLING, 1, math.floor(MAX_UPSAMPLING * num_seed)
    return ratio, 1, None


def sample_data_frame(df, num):
    from pyspark.sql import functions as F

    return df.withColumn("_r", F.rand(RANDOM_SEED)).orderBy("_r").limit(int(num)).drop("_r")


def scale_up(input_df, scale_factor):
    whole = math.floor(scale_factor)
    result = input_df
    for _ in range(whole - 1):
        result = result.union(input_df)
    extra = math.floor(input_df.count() * (scale_factor - whole))
    if extra > 0:
        result = result.union(sample_data_frame(input_df, extra))
    return result


def balance_data(input_df, scope, timer_ref):
    from pyspark.sql import functions as F

    logger = get_logger()
    with timer_ref.nested("data_balancing"):
        seed = input_df.filter(F.col("label") == 1)
        counterfactual = input_df.filter(F.col("label") == 0)
        s, c = seed.count(), counterfactual.count()
        if s < MIN_SCOPE_SEED_SIZE:
            logger.warning(f"Not enough matched users in scope: '{scope}' This scope will not be used to train "
                           f"lookalike users for this audience_type ")
            return None
        if c < MIN_SCOPE_SEED_SIZE:
            logger.warning(f"Not enough UNMATCHED users in scope: '{scope}'. This scope will not be used to train "
                           f"lookalike users for this audience_type. This is EXTREMELY surprising, and usually "
                           f"indicates completely inappropriate input data has been used for matching")
            return None
        seed_factor, counterfactual_factor, drawn = balancing_plan(s, c)
        seed_rows = scale_up(seed, seed_factor) if seed_factor != 1 else seed
        if drawn is not None:
            counterfactual_rows = sample_data_frame(counterfactual, drawn)
        elif counterfactual_factor != 1:
            counterfactual_rows = scale_up(counterfactual, counterfactual_factor)
        else:
            counterfactual_rows = counterfactual
        return seed_rows.union(counterfactual_rows).cache()


class ParquetDataIter:
    """Batches of the training rows for the gradient-boosting library, read from Parquet files."""

    def __new__(cls, *args, **kwargs):
        import xgboost

        if not issubclass(cls, xgboost.DataIter):
            cls = type(cls.__name__, (cls, xgboost.DataIter), {})
        return super().__new__(cls)

    def __init__(self, parquet_files, chunk_size=CHUNK_SIZE):
        import xgboost

        self.parquet_files = list(parquet_files)
        self.chunk_size = chunk_size
        self._buffer = []
        self._buffered_rows = 0
        self._open(0)
        xgboost.DataIter.__init__(self)

    def _open(self, index):
        import pyarrow.parquet as pq

        self._file_index = index
        self._batches = pq.ParquetFile(self.parquet_files[index]).iter_batches(batch_size=self.chunk_size)

    def _finish(self, input_data, split):
        import pandas as pd

        if not self._buffer:
            return 0
        rows = pd.concat(self._buffer, ignore_index=True)
        if split and len(rows) > self.chunk_size:
            chunk, rest = rows.iloc[:self.chunk_size], rows.iloc[self.chunk_size:]
            self._buffer, self._buffered_rows = [rest], len(rest)
        else:
            chunk, self._buffer, self._buffered_rows = rows, [], 0
        input_data(data=chunk.drop(columns=["label"]).to_numpy(), label=chunk["label"].to_numpy())
        return 1

    def next(self, input_data):
        while True:
            batch = next(self._batches, None)
            if batch is None:
                if self._file_index + 1 >= len(self.parquet_files):
                    return self._finish(input_data, split=False)
                self._open(self._file_index + 1)
                continue
            frame = batch.to_pandas()
            self._buffer.append(frame)
            self._buffered_rows += len(frame)
            if self._buffered_rows >= self.chunk_size:
                return self._finish(input_data, split=True)

    def reset(self):
        self._buffer, self._buffered_rows = [], 0
        self._open(0)


def _estimator(model_type):
    if model_type == ModelType.XGB:
        from xgboost import XGBClassifier

        return XGBClassifier(random_state=RANDOM_SEED)
    if model_type == ModelType.KNN:
        from sklearn.neighbors import KNeighborsClassifier

        return KNeighborsClassifier(n_neighbors=3)
    if model_type == ModelType.LOGIT:
        from sklearn.linear_model import LogisticRegression

        return LogisticRegression()
    if _HAS_HOWSO and model_type == ModelType.HOWSO:
        from .howso_model import HowsoModel

        return HowsoModel()
    raise MediaDcrError.from_safe(f"Unknown model type: {model_type}")


def fit_models(input_df, scope, model_types, timer_ref, temp_dir, use_batched_learning=True,
               should_balance_data=True):
    logger = get_logger()
    Xy = input_df
    if should_balance_data:
        logger.info("Balance positive and negative labels in training data")
        Xy = balance_data(input_df, scope, timer_ref)
        logger.info("Data balancing done")
        if Xy is None:
            return None
    logger.info(f"Balanced DF has {Xy.count()} rows and {Xy.rdd.getNumPartitions()} partitions")
    models = {}
    for model_type in model_types:
        estimator = _estimator(model_type)
        with timer_ref.nested("model_fit", tags={"model_type": model_type.name, "scope": scope}):
            logger.info(f"Fitting model '{model_type.name}', scope: '{scope}'")
            if model_type == ModelType.XGB and use_batched_learning:
                models[model_type] = _fit_xgb_batched(Xy, temp_dir)
            else:
                if use_batched_learning:
                    logger.warning(f"Unable to use batched learning mode with model '{model_type.name}'")
                frame = Xy.toPandas()
                estimator.fit(frame.drop(columns=["label"]), frame["label"])
                models[model_type] = estimator
    Xy.unpersist()
    return models


def _fit_xgb_batched(Xy, temp_dir):
    import xgboost

    partitions = int(Xy.sparkSession.conf.get("spark.sql.shuffle.partitions"))
    with tempfile.TemporaryDirectory(dir=temp_dir) as tmp:
        path = os.path.join(tmp, TRAINING_DATA_FILE)
        Xy.coalesce(partitions).write.parquet(path)
        files = sorted(os.path.join(path, f) for f in os.listdir(path) if f.endswith(".parquet"))
        matrix = xgboost.DMatrix(ParquetDataIter(files))
        return xgboost.train({"objective": "binary:logistic"}, matrix)


def train_models(training_data, training_data_info, model_types, temp_dir, use_batched_learning=True,
                 balance_data=True):
    from pyspark.sql import functions as F

    from .timing import timer

    trained = {}
    training_data = training_data.cache()
    with timer("train_models") as timer_ref:
        for scope, encoded in training_data_info.encoded_scopes.items():
            rows = training_data.filter(F.col("scope") == F.lit(encoded)).drop("scope").cache()
            models = fit_models(rows, scope, model_types, timer_ref, temp_dir, use_batched_learning, balance_data)
            for model_type, model in (models or {}).items():
                trained.setdefault(model_type.name, {})[scope] = model
            rows.unpersist()
    training_data.unpersist()
    return TrainModelsOutput(trained)


def get_labels_for_holdout_set(pred_df, label_column="label", score_column="score", is_holdout_column="is_holdout"):
    from pyspark.sql import functions as F

    rows = pred_df.filter(F.col(is_holdout_column)).select(label_column, score_column).collect()
    return [r[0] for r in rows], [r[1] for r in rows]


def _scorer(model):
    def score(frames):
        import warnings

        import numpy as np

        for frame in frames:
            features = frame.drop(columns=["user_id", "matchable", "is_holdout", "label"])
            if type(model).__name__ == "KNeighborsClassifier":
                # On a plain numeric array; the model, fitted on a frame, warns that the array has
                # no column names, which it is meant not to have.
                with warnings.catch_warnings():
                    warnings.filterwarnings("ignore", "X does not have valid feature names", UserWarning)
                    scores = model.predict_proba(features.to_numpy())[:, 1]
            elif hasattr(model, "predict_proba"):
                scores = model.predict_proba(features)[:, 1]
            else:
                import xgboost

                scores = model.predict(xgboost.DMatrix(features.to_numpy()))  # trained without names
            yield frame[["user_id", "matchable", "is_holdout", "label"]].assign(score=np.asarray(scores, "float32"))

    return score


def _score_on_driver(scope_data, model, schema, scratch):
    """The scores of a model that cannot leave the driver (`scored_on_driver`), batch by batch:
    the rows go to Parquet files in `scratch`, each batch of at most CHUNK_SIZE rows is scored
    here, and the scores are read back from Parquet files in `scratch`."""
    import pyarrow as pa
    import pyarrow.parquet as pq

    rows_path = os.path.join(tempfile.mkdtemp(prefix="rows-", dir=scratch), "rows.parquet")
    scores_path = tempfile.mkdtemp(prefix="scores-", dir=scratch)
    scope_data.write.parquet(rows_path)

    def batches():
        for name in sorted(os.listdir(rows_path)):
            if name.endswith(".parquet"):
                for batch in pq.ParquetFile(os.path.join(rows_path, name)).iter_batches(batch_size=CHUNK_SIZE):
                    yield batch.to_pandas()

    # The Spark schema of the scores, in Arrow's types.
    arrow_schema = pa.schema([("user_id", pa.string()), ("matchable", pa.int16()), ("is_holdout", pa.bool_()),
                              ("label", pa.int16()), ("score", pa.float32())])
    written = 0
    for frame in _scorer(model)(batches()):
        table = pa.Table.from_pandas(frame, schema=arrow_schema, preserve_index=False)
        pq.write_table(table, os.path.join(scores_path, f"part-{written:05d}.parquet"))
        written += 1
    if not written:
        return scope_data.sparkSession.createDataFrame([], schema)
    return scope_data.sparkSession.read.schema(schema).parquet(scores_path)


def _score_scope(scope_data, model, schema, scratch):
    if getattr(model, "scored_on_driver", False):
        return _score_on_driver(scope_data, model, schema, scratch)
    return scope_data.mapInPandas(_scorer(model), schema)


def predict_audience_types_and_merge_scopes(observations_df, training_data, train_models_output,
                                            total_num_users_across_scopes, output_dir, top_x_ratio, temp_dir,
                                            model_evaluation_config=None, store_scored_users=True,
                                            use_batched_learning=True):
    from pyspark.sql import Window
    from pyspark.sql import functions as F
    from pyspark.sql.types import BooleanType, FloatType, ShortType, StringType, StructField, StructType

    from .timing import timer

    logger = get_logger()
    schema = StructType([StructField("user_id", StringType(), False), StructField("matchable", ShortType(), False),
                         StructField("is_holdout", BooleanType(), False), StructField("label", ShortType(), False),
                         StructField("score", FloatType(), False)])
    target_size = math.floor(top_x_ratio * total_num_users_across_scopes)
    evaluation = model_evaluation_config or ModelEvaluationConfig()
    entries = []
    with timer("predict_and_merge") as timer_ref, tempfile.TemporaryDirectory(dir=temp_dir) as scratch:
        for model_name, models in train_models_output.trained_models.items():
            scored = []
            pre_merge = {}
            for scope, encoded in training_data.encoded_scopes.items():
                scope_data = observations_df.filter(F.col("scope") == F.lit(encoded)).drop("scope")
                if scope not in models:
                    logger.warning(f"Did not score scope: '{scope}'. This is usually because there were not enough "
                                   f"users matched in this scope to train an audience.")
                    continue
                with timer_ref.nested("score", tags={"scope": scope}):
                    logger.info(f"Score users using spark across {scope_data.rdd.getNumPartitions()} partitions")
                    result = _score_scope(scope_data, models[scope], schema, scratch).cache()
                scored.append(result)
                if evaluation.pre_scope_merge:
                    with timer("model_evaluation", tags={"scope": scope}) as evaluation_timer:
                        y_test, y_pred = get_labels_for_holdout_set(result)
                        if y_test:
                            for name, quality in calculate_quality_for_model(y_test, y_pred, evaluation.pre_scope_merge,
                                                                             timer_ref=evaluation_timer):
                                pre_merge.setdefault(name, []).append({"data": quality.data, "scope": scope})
            if not scored:
                continue
            with timer_ref.nested("merge_scopes"):
                union = scored[0].select("user_id", "is_holdout", "label", "score")
                for frame in scored[1:]:
                    union = union.union(frame.select("user_id", "is_holdout", "label", "score"))
                merged = (union.groupBy("user_id").agg(F.max("score").alias("score"),
                                                       F.max(F.col("is_holdout").cast("int")).cast("boolean")
                                                       .alias("is_holdout"), F.first("label").alias("label"))
                          .orderBy(F.col("score").desc()).cache())
                logger.info(f"Got {merged.count()} deduplicated scored users")
                for frame in scored:
                    frame.unpersist()
            post_merge = {}
            if evaluation.post_scope_merge:
                with timer_ref.nested("model_quality") as quality_timer:
                    y_test, y_pred = get_labels_for_holdout_set(merged)
                    for name, quality in calculate_quality_for_model(y_test, y_pred, evaluation.post_scope_merge,
                                                                     timer_ref=quality_timer):
                        post_merge[name] = {"data": quality.data}
            seed_audience_size = merged.filter(F.col("label") == 1).count()
            # The top set, then as many non-seed users as it holds seed users, best scores first, so
            # that a list without its seed users still has the top set's length.
            ranked = merged.withColumn("_rank", F.row_number().over(Window.orderBy(F.col("score").desc())) - 1)
            top = ranked.filter(F.col("_rank") < target_size)
            num_in_overlap = top.filter(F.col("label") == 1).count()
            compensation = (ranked.filter((F.col("_rank") >= target_size) & (F.col("label") == 0))
                            .orderBy("_rank").limit(num_in_overlap))
            final = top.union(compensation).orderBy(F.col("score").desc()).drop("_rank").cache()
            num_users = final.count()
            path = scored_users_file_name(model_name)
            if store_scored_users:
                with timer_ref.nested("store_results"):
                    out = final.select("user_id", "score", F.col("label").cast("short").alias("in_overlap")).coalesce(1)
                    write_parquet_via_scratch(out, path, output_dir, temp_dir)
            model_quality = {"pre_merge": pre_merge, "post_merge": post_merge} if pre_merge or post_merge else None
            info = ScoredUsersInfo(path=path, model_name=model_name, num_users=num_users,
                                   publisher_population_size=total_num_users_across_scopes,
                                   seed_audience_size=seed_audience_size, model_quality=model_quality,
                                   num_audience_users_in_overlap=num_in_overlap)
            entries.append({"model_name": model_name, "results": dataclasses.asdict(info)})
            merged.unpersist()
            final.unpersist()
    return ScoreUsersOutput(entries)


def _score_users(output_dir, ss, seed_audience_path, training_data_dir_path, top_x_ratio=0.3,
                 model_evaluation_config=None, model_types=(ModelType.XGB,), store_scored_users=True, timer_ref=None,
                 temp_dir="/scratch", use_batched_learning=True, balance_data=True):
    from pyspark import StorageLevel
    from pyspark.sql import functions as F

    logger = get_logger()
    assert 0 <= top_x_ratio <= 1.0, "Top X ratio must be in the interval [0, 1.0]"
    model_types = list(model_types)
    info = PrepareTrainingDataResult.load(training_data_dir_path)
    table = ss.read.parquet(os.path.join(training_data_dir_path, info.path)).cache()
    seed = ss.read.parquet(seed_audience_path).select("user_id").distinct().withColumn("label", F.lit(1).cast("short"))
    observations = table.join(seed, on="user_id", how="left").fillna(0, subset=["label"])
    logger.info(f"User data frame has {observations.count()} rows and {observations.rdd.getNumPartitions()} partitions")
    holdouts = []
    for scope, encoded in info.encoded_scopes.items():
        matchable = observations.filter((F.col("scope") == F.lit(encoded)) & (F.col("matchable") == 1))
        num_matchable = matchable.count()
        test_set_size = math.floor(num_matchable * TRAINING_HOLDOUT_FRACTION)
        logger.info(f"Target test set size for scope '{scope}': {test_set_size}")
        holdout = (sample_data_frame(matchable, holdout_size(num_matchable))
                   .select("user_id", "scope").withColumn("is_holdout", F.lit(True)).cache())
        logger.info(f"Actual test set size for scope '{scope}': {holdout.count()}")
        holdouts.append(holdout)
    all_holdouts = holdouts[0]
    for frame in holdouts[1:]:
        all_holdouts = all_holdouts.union(frame)
    with_holdout = (observations.join(all_holdouts, on=["user_id", "scope"], how="left")
                    .fillna(False, subset=["is_holdout"]).persist(StorageLevel.DISK_ONLY))
    logger.info(f"Persisted {with_holdout.count()} users with attributes and holdout labels")
    for frame in holdouts:
        frame.unpersist()
    table.unpersist()
    training = (with_holdout.filter((F.col("matchable") == 1) & ~F.col("is_holdout"))
                .drop("matchable", "is_holdout", "user_id"))
    logger.info(f"Training data df has {training.count()} rows and {training.rdd.getNumPartitions()} partitions")
    trained = train_models(training, info, model_types, temp_dir, use_batched_learning, balance_data)
    output = predict_audience_types_and_merge_scopes(with_holdout, info, trained, info.total_num_users_across_scopes,
                                                     output_dir, top_x_ratio, temp_dir, model_evaluation_config,
                                                     store_scored_users, use_batched_learning)
    output.store(output_dir)
    with_holdout.unpersist()
    return output


@with_timer_report
@timed("score_users")
def score_users(output_dir, ss, seed_audience_path, training_data_dir_path, top_x_ratio=0.3,
                model_evaluation_config=None, model_types=(ModelType.XGB,), store_scored_users=True, timer_ref=None,
                temp_dir="/scratch", use_batched_learning=True, balance_data=True):
    _score_users(output_dir, ss, seed_audience_path, training_data_dir_path, top_x_ratio, model_evaluation_config,
                 model_types, store_scored_users, timer_ref, temp_dir, use_batched_learning, balance_data)


@dataclasses.dataclass
class ScoreUsersEvaluationOutput:
    model_quality_by_audience_type: Dict[str, Dict[str, Any]]

    def store(self, output_dir):
        _dump(os.path.join(output_dir, MODEL_QUALITY_FILE), dataclasses.asdict(self))

    @staticmethod
    def load(output_dir):
        return ScoreUsersEvaluationOutput(**_read(os.path.join(output_dir, MODEL_QUALITY_FILE)))


@dataclasses.dataclass
class RetrieveModelQualityReportOutput:
    version: str
    models: List[Dict[str, Any]]

    def store(self, output_dir):
        _dump(os.path.join(output_dir, MODEL_QUALITY_FILE), dataclasses.asdict(self))

    @staticmethod
    def load(output_dir):
        return RetrieveModelQualityReportOutput(**_read(os.path.join(output_dir, MODEL_QUALITY_FILE)))


@with_timer_report
@timed("score_users_for_model_evaluation")
def score_users_for_model_evaluation(output_dir, ss, overlap_dir, training_data_dir_path, top_x_ratio=0.3,
                                     model_evaluation_config=None, model_types=(ModelType.XGB,), timer_ref=None,
                                     temp_dir="/scratch", use_batched_learning=True, balance_data=True):
    from pyspark.sql import functions as F

    metadata = OverlapMetadata.load(overlap_dir)
    overlap_df = ss.read.parquet(os.path.join(overlap_dir, "overlap.parquet"))
    user_data = copy_tree_to_scratch(training_data_dir_path, temp_dir, "user_data")
    by_audience_type = {}
    for audience_type in metadata.audiences:
        with tempfile.TemporaryDirectory(dir=temp_dir) as tmp:
            seed_path = os.path.join(tmp, "seed_audience_user_ids.parquet")
            overlap_df.filter(F.col("audience_type") == F.lit(audience_type)).select("user_id").write.parquet(seed_path)
            output = _score_users(tmp, ss, seed_path, user_data, top_x_ratio, model_evaluation_config, model_types,
                                  False, timer_ref, tmp, use_batched_learning, balance_data)
            qualities = {}
            for entry in output.scored_users:
                quality = entry["results"]["model_quality"]
                assert quality is not None
                qualities[entry["model_name"]] = quality
            by_audience_type[audience_type] = qualities
    result = ScoreUsersEvaluationOutput(by_audience_type)
    result.store(output_dir)
    return result


def _rounded(values):
    return [round(v, 3) for v in values]


def model_quality_report(evaluation):
    """The report per model type of a model evaluation's post-merge ROC curves."""
    models = {}
    for audience_type, by_model in evaluation.model_quality_by_audience_type.items():
        for model_name, quality in by_model.items():
            data = ((quality or {}).get("post_merge") or {}).get("roc_curve", {}).get("data")
            if not data:
                raise MediaDcrError.from_safe("No ROC statistics found in evaluation output")
            models.setdefault(model_name, []).append({
                "seed": {"audience_type": audience_type},
                "quality": {"test_set_size": data["test_set_size"],
                            "test_set_positive_examples_size": data["test_set_positive_examples_size"],
                            "roc_curve": {"fpr": _rounded(data["fpr"]), "tpr": _rounded(data["tpr"]),
                                          "auc": round(data["auc"], 3)}}})
    return RetrieveModelQualityReportOutput(version="v0",
                                            models=[{"name": n, "instances": i} for n, i in models.items()])


@with_timer_report
@timed("retrieve_model_quality_report")
def retrieve_model_quality_report(output_dir, eval_dir, timer_ref=None):
    report = model_quality_report(ScoreUsersEvaluationOutput.load(eval_dir))
    report.store(output_dir)
    return report
