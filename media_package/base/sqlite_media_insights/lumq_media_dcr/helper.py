"""Helpers shared by the package's modules: embedding counts, and the computations whose modules
differ between the package's builds (configuration, model evaluations, overlap, insights, lookalike
scoring and activation). Each build's module of those is a whole file of its own and a thin entry point; the
logic the builds have in common lives here, once, and takes their difference as a parameter."""

import abc
import csv
import dataclasses
import enum
import fractions
import itertools
import json
import os
import random
import shutil
import struct
import typing

import numpy as np
import pandas as pd

from . import timing
from .db import add_noise as _add_noise
from .db import attach_database, create_cursor, create_indexes, create_udf_add_noise, execute
from .db import import_csv_file, write_csv_file
from .error import MediaDcrError
from .logger import DEBUG_MODE_VARIABLE, get_logger, set_debug_mode
from .sql import create_round_integer_fn, quote_identifier, quote_table_name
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


class StoredDocument:
    """A JSON file holding one object of one key in a directory; a subclass names the file, the key
    (also the attribute that holds the content) and the indentation."""
    file_name: str
    key: str
    indent = None

    def __init__(self, content):
        setattr(self, self.key, content)

    def store(self, output_dir):
        with open(os.path.join(output_dir, self.file_name), "w", encoding="utf-8") as f:
            json.dump({self.key: getattr(self, self.key)}, f, indent=self.indent)

    @classmethod
    def load(cls, dir):
        with open(os.path.join(dir, cls.file_name), encoding="utf-8") as f:
            return cls(json.load(f)[cls.key])


# Model evaluations: how well a lookalike model's scores separate an audience's seed users from the
# other publisher users.

DISTANCE_TO_EMBEDDING_NUM_SAMPLES = 100
JACCARD_STEPS = 100
ROLLING_WINDOW = 100


class ModelEvaluationType(enum.Enum):
    ROC_CURVE = "ROC_CURVE"
    JACCARD = "JACCARD"
    DISTANCE_TO_EMBEDDING = "DISTANCE_TO_EMBEDDING"


class ScopedModelEvaluationResult(typing.TypedDict):
    scope: str
    data: dict


class ModelEvaluationResult(typing.TypedDict):
    data: dict


class ModelEvaluation(abc.ABC):
    name: str
    requires_embeddings: bool

    @abc.abstractmethod
    def calculate(self, y_test, y_pred, X=None):
        """The evaluation's result data for true labels `y_test` and scores `y_pred`."""


class ModelEvaluationRocCurve(ModelEvaluation):
    """The ROC curve and its area; `reports_reach`: also the share of scores at or above each
    threshold and the number of labels."""
    name = "roc_curve"
    requires_embeddings = False
    reports_reach = False

    def calculate(self, y_test, y_pred, X=None):
        from sklearn.metrics import auc, roc_curve

        fpr, tpr, thresholds = roc_curve(y_test, y_pred)
        result = {"fpr": fpr.tolist(), "tpr": tpr.tolist(), "auc": float(auc(fpr, tpr))}
        if self.reports_reach:
            scores = np.sort(np.asarray(y_pred, dtype="float64"))
            at_or_above = len(scores) - np.searchsorted(scores, thresholds, side="left")
            result["reach"] = (at_or_above / len(scores)).tolist()
            result["test_set_size"] = len(y_test)
        return result


class ModelEvaluationJaccard(ModelEvaluation):
    name = "jaccard"
    requires_embeddings = False

    def calculate(self, y_test, y_pred, X=None):
        from sklearn.metrics import jaccard_score

        y_pred = np.asarray(y_pred)
        scores = []
        for i in range(JACCARD_STEPS + 1):
            threshold = i * 0.01
            score = jaccard_score(y_test, y_pred > threshold, zero_division=0)
            scores.append({"score": float(score), "threshold": threshold})
        return {"scores": scores}


class ModelEvaluationDistanceToEmbedding(ModelEvaluation):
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
        positions = [s * count // DISTANCE_TO_EMBEDDING_NUM_SAMPLES for s in range(DISTANCE_TO_EMBEDDING_NUM_SAMPLES)]
        return {
            "rolling_full": [float(np.linalg.norm(rolling_full[p])) for p in positions],
            "rolling_hundred": [float(np.linalg.norm(rolling_hundred[p])) for p in positions],
        }


class ModelEvaluationConfig:
    """Which evaluations run on each scope's model and which on the merged scores; a build's
    subclass names its evaluation classes in `evaluation_classes`."""
    evaluation_classes = {
        ModelEvaluationType.ROC_CURVE: ModelEvaluationRocCurve,
        ModelEvaluationType.JACCARD: ModelEvaluationJaccard,
        ModelEvaluationType.DISTANCE_TO_EMBEDDING: ModelEvaluationDistanceToEmbedding,
    }

    def __init__(self, pre_scope_merge: typing.List[ModelEvaluation], post_scope_merge: typing.List[ModelEvaluation]):
        self.pre_scope_merge = pre_scope_merge
        self.post_scope_merge = post_scope_merge

    @classmethod
    def create_evaluation_with_type(cls, tpe):
        if tpe not in cls.evaluation_classes:
            raise MediaDcrError.from_safe(f"Unsupported evaluation type: {tpe}")
        return cls.evaluation_classes[tpe]()

    @classmethod
    def create_evaluation_with_stringified_type(cls, s):
        if s not in ModelEvaluationType.__members__:
            raise MediaDcrError.from_safe(f"Unsupported evaluation type: {s}")
        return cls.create_evaluation_with_type(ModelEvaluationType[s])

    @classmethod
    def with_types(cls, pre_scope_merge, post_scope_merge):
        return cls([cls.create_evaluation_with_type(t) for t in pre_scope_merge],
                   [cls.create_evaluation_with_type(t) for t in post_scope_merge])

    @classmethod
    def with_stringified_types(cls, pre_scope_merge, post_scope_merge):
        return cls([cls.create_evaluation_with_stringified_type(s) for s in pre_scope_merge],
                   [cls.create_evaluation_with_stringified_type(s) for s in post_scope_merge])


def _has_embeddings(X):
    return X is not None and any(str(column).startswith("e") for column in X.columns)


def calculate_quality_for_model(y_test, y_pred, evaluations, X=None, timer_ref=None):
    """[(evaluation name, {"data": result}), ...] in the order of `evaluations`; one that needs
    embeddings is skipped when X has no embedding column."""
    has_embeddings = _has_embeddings(X)
    results = []
    for evaluation in evaluations:
        with timing.timer(evaluation.name, parent=timer_ref):
            if evaluation.requires_embeddings and not has_embeddings:
                continue
            results.append((evaluation.name, ModelEvaluationResult(data=evaluation.calculate(y_test, y_pred, X))))
    return results


# The room's configuration.


@dataclasses.dataclass
class RoomConfig:
    enable_debug_mode: bool
    enable_insights: bool
    enable_lookalike: bool
    enable_retargeting: bool
    model_evaluation: typing.Any = None


def _model_evaluation(config, evaluation_config_type):
    model_evaluation = config.get("modelEvaluation")
    if not model_evaluation:
        return None
    return evaluation_config_type.with_stringified_types(pre_scope_merge=model_evaluation["preScopeMerge"],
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


def load_room_config(path, config_type, hides_absolute_values=False, offers_exclusion_targeting=False,
                     evaluation_config_type=ModelEvaluationConfig):
    """A `config_type` from the configuration file, its keys read in the file format's order;
    `hides_absolute_values`: the build has the option to hide absolute values from the insights;
    `offers_exclusion_targeting`: the build has the exclusion targeting switch; the model evaluation
    is an `evaluation_config_type`."""
    config = _read_config_file(path)
    fields = {"enable_debug_mode": config["enableDebugMode"], "enable_insights": config["enableInsights"],
              "enable_retargeting": config["enableRetargeting"], "enable_lookalike": config["enableLookalike"]}
    if offers_exclusion_targeting:
        fields["enable_exclusion_targeting"] = config["enableExclusionTargeting"]
    if hides_absolute_values:
        fields["hide_absolute_values_from_insights"] = config["hideAbsoluteValuesFromInsights"]
    result = config_type(model_evaluation=_model_evaluation(config, evaluation_config_type), **fields)
    _apply_debug_mode(result.enable_debug_mode)
    return result


# Overlap.

OVERLAP_STATISTICS_FILE_NAME = "overlap.json"


def create_matched(cursor):
    """`matched`: one row per publisher user and audience type sharing a matching id, with the smallest
    shared matching-id code."""
    execute(cursor, "CREATE TABLE matched AS "
                    "SELECT p.user_id AS user_id, a.audience_type AS audience_type, MIN(p.matching_id) AS matching_id "
                    "FROM matching.publisher AS p JOIN audiences.advertiser AS a ON a.matching_id = p.matching_id "
                    "GROUP BY p.user_id, a.audience_type")
    create_indexes(cursor, [("matched_user_id_index", "matched", ["user_id"]),
                            ("matched_audience_type_matching_id_index", "matched", ["audience_type", "matching_id"]),
                            ("matched_matching_id_index", "matched", ["matching_id"])])


def create_advertiser_audience_type_count(cursor):
    execute(cursor, "CREATE TABLE advertiser_audience_type_count AS "
                    "SELECT audience_type, COUNT(*) AS audience_type_count FROM advertiser GROUP BY audience_type")
    create_indexes(cursor, [("advertiser_audience_type_count_index", "advertiser_audience_type_count",
                             ["audience_type"])])


def create_overlap_statistics(cursor, min_overlap_size_in_statistics):
    """`overlap_statistics` by audience name: the noisy advertiser and overlap sizes, an overlap size
    below the cut-off as 0. Each noisy size is drawn once, and the cut-off applies to that value."""
    execute(cursor, "CREATE VIEW audience_type_size_overlap AS "
                    "SELECT audience_type, COUNT(*) AS overlap_size FROM matched GROUP BY audience_type")
    execute(cursor, "CREATE VIEW overlap_statistics_prefiltered AS "
                    "SELECT c.audience_type AS audience_type, add_noise(c.audience_type_count) AS advertiser_size, "
                    "add_noise(COALESCE(o.overlap_size, 0)) AS overlap_size "
                    "FROM advertiser_audience_type_count AS c "
                    "LEFT JOIN audience_type_size_overlap AS o ON o.audience_type = c.audience_type")
    execute(cursor, "CREATE TEMP TABLE overlap_statistics_noisy AS SELECT * FROM overlap_statistics_prefiltered")
    execute(cursor, "CREATE TABLE overlap_statistics AS "
                    "SELECT m.audience_type AS audience_type, n.advertiser_size AS advertiser_size, "
                    "CASE WHEN n.overlap_size < ? THEN 0 ELSE n.overlap_size END AS overlap_size "
                    "FROM temp.overlap_statistics_noisy AS n "
                    "JOIN audiences.audience_type_map AS m ON m.rowid = n.audience_type "
                    "ORDER BY m.audience_type", (min_overlap_size_in_statistics or 0,))
    execute(cursor, "DROP TABLE temp.overlap_statistics_noisy")


def overlap_statistics_entries(cursor, hide_absolute_values=False):
    """The rows of `overlap_statistics` in stored order, an overlap size never above the advertiser size;
    the names alone when absolute values are hidden."""
    rows = execute(cursor, "SELECT audience_type, advertiser_size, overlap_size FROM overlap_statistics "
                           "ORDER BY rowid").fetchall()
    if hide_absolute_values:
        return [{"audience_type": name} for name, _, _ in rows]
    return [{"audience_type": name, "advertiser_size": advertiser_size,
             "overlap_size": min(overlap_size, advertiser_size)} for name, advertiser_size, overlap_size in rows]


def write_overlap_statistics(entries, output_dir):
    logger = get_logger()
    overlap_statistics_path = os.path.join(output_dir, OVERLAP_STATISTICS_FILE_NAME)
    logger.debug(f"Write statistics to path: '{overlap_statistics_path}'")
    text = json.dumps({"overlap_statistics": entries}, indent=2)
    logger.debug(f"Writing computed statistics to disk:\n{text}")
    with open(overlap_statistics_path, "w", encoding="utf-8") as f:
        f.write(text)


def copy_audience_type_map(cursor):
    """The audiences' map of audience types, every name keeping its code."""
    execute(cursor, "CREATE TABLE audience_type_map (audience_type TEXT)")
    execute(cursor, "INSERT INTO audience_type_map (rowid, audience_type) "
                    "SELECT rowid, audience_type FROM audiences.audience_type_map ORDER BY rowid")
    create_indexes(cursor, [("audience_type_map_index", "audience_type_map", ["audience_type"])])


def compute_overlap(*, db_path, matching_path, audiences_path, min_overlap_size_in_statistics, output_dir, add_noise,
                    timer_ref, hide_absolute_values_from_insights=False):
    """overlap.db and overlap.json of `overlap_basic`; `hide_absolute_values_from_insights` lists the
    names alone."""
    logger = get_logger()
    logger.info("Start overlap computation")
    cursor, connection = create_cursor(db_path, output_dir)
    np.random.seed(generate_seed())
    create_udf_add_noise(connection, add_noise)
    attach_database(cursor, matching_path, "matching")
    attach_database(cursor, audiences_path, "audiences")
    with timer_ref.nested("matching"):
        create_matched(cursor)
    with timer_ref.nested("count_audience_members"):
        logger.debug("Counting distinct number of advertiser users by audience")
        create_advertiser_audience_type_count(cursor)
    with timer_ref.nested("overlap_statistics"):
        logger.debug("Compute overlap statistics")
        create_overlap_statistics(cursor, min_overlap_size_in_statistics)
        write_overlap_statistics(overlap_statistics_entries(cursor, hide_absolute_values_from_insights), output_dir)
    copy_audience_type_map(cursor)
    connection.commit()
    connection.close()


# Insights.

USER_ID_COLUMN = "user_id"
SEGMENT_COLUMN = "interest"
AGE_COLUMN = "age"
GENDER_COLUMN = "gender"
AUDIENCE_TYPE_COLUMN = "audience_type"
AUDIENCE_SEP = "@@"


def generate_seed():
    """The noise seed of this task: the first four bytes of the hexadecimal "RESULT_HASH_HASH" as an
    unsigned little-endian 32-bit integer."""
    return struct.unpack("<I", bytes.fromhex(os.environ["RESULT_HASH_HASH"])[:4])[0]


def split_audience_type(name):
    """(audience type, reach or none) of an audience name that may carry "@@" and a reach. The reach
    is a number, so the last separator is the joining one, whatever the audience type holds."""
    if AUDIENCE_SEP not in name:
        return name, None
    audience_type, reach = name.rsplit(AUDIENCE_SEP, 1)
    return audience_type, float(reach)


VALUE_COLUMNS = ["affinity_ratio", "share_in_overlap", "share_in_addressable_audience", "addressable_audience_size",
                 "count_users_overlap"]
ABSOLUTE_VALUE_COLUMNS = ["addressable_audience_size", "count_users_overlap"]
ATTRIBUTE_COLUMNS = [SEGMENT_COLUMN, AGE_COLUMN, GENDER_COLUMN]
SEGMENTS_FILE_NAME = "segments.json"
# The map table and its name column of each attribute in its input database.
ATTRIBUTE_MAPS = {SEGMENT_COLUMN: ("segments.segment_map", "segment"), AGE_COLUMN: ("demographics.age_map", "age"),
                  GENDER_COLUMN: ("demographics.gender_map", "gender")}


def default_aggregations(with_demographics):
    if not with_demographics:
        return [[SEGMENT_COLUMN]]
    return [[SEGMENT_COLUMN], [AGE_COLUMN], [GENDER_COLUMN], [SEGMENT_COLUMN, AGE_COLUMN],
            [SEGMENT_COLUMN, GENDER_COLUMN], [AGE_COLUMN, GENDER_COLUMN]]


def csv_file_name(audience_name, aggregation):
    """The results file of an audience and aggregation: the audience name with spaces and path
    separators replaced by "-", so that the file stays in its folder."""
    stem = audience_name
    for separator in {" ", "/", os.sep, os.altsep} - {None}:
        stem = stem.replace(separator, "-")
    return f"{stem}_{'-'.join(aggregation)}.csv"


def write_results_csv(path, columns, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.writer(f)
        writer.writerow(columns)
        writer.writerows(rows)


def _column_list(columns):
    return ", ".join(quote_identifier(c) for c in columns)


def _key_match(left, right, columns):
    return " AND ".join(f"{left}.{c} = {right}.{c}" for c in columns)


def _grouped_attributes(aggregation):
    """The attribute columns of a grouping by the aggregation: the grouped ones, the others as -1."""
    return ", ".join(c if c in aggregation else f"-1 AS {c}" for c in ATTRIBUTE_COLUMNS)


def _create_publisher_base(cursor, aggregations, with_demographics):
    if with_demographics:
        execute(cursor, "CREATE TABLE publisher_base AS "
                        "SELECT r.user_id AS user_id, COALESCE(s.segment, ?) AS interest, COALESCE(d.age, -1) AS age, "
                        "COALESCE(d.gender, -1) AS gender FROM relevant_users.relevant_publisher_user_ids AS r "
                        "LEFT JOIN segments.segments AS s ON s.user_id = r.user_id "
                        "LEFT JOIN demographics.demographics AS d ON d.user_id = r.user_id", (NA,))
    else:
        execute(cursor, "CREATE TABLE publisher_base AS "
                        "SELECT r.user_id AS user_id, s.segment AS interest, -2 AS age, -2 AS gender "
                        "FROM relevant_users.relevant_publisher_user_ids AS r "
                        "LEFT JOIN segments.segments AS s ON s.user_id = r.user_id")
    create_indexes(cursor, [("publisher_base_user_id_index", "publisher_base", ["user_id"])]
                   + [(f"publisher_base_aggregation_{i}_index", "publisher_base", [*aggregation, "user_id"])
                      for i, aggregation in enumerate(aggregations)])


def _create_matched(cursor, aggregations):
    execute(cursor, "CREATE TABLE matched AS "
                    "SELECT m.matching_id AS matching_id, m.audience_type AS audience_type, b.interest AS interest, "
                    "b.age AS age, b.gender AS gender FROM publisher_base AS b "
                    "JOIN overlap.matched AS m ON m.user_id = b.user_id")
    create_indexes(cursor, [("matched_matching_id_index", "matched", ["matching_id"]),
                            ("matched_audience_type_matching_id_index", "matched", ["audience_type", "matching_id"])]
                   + [(f"matched_aggregation_{i}_index", "matched", ["audience_type", *aggregation, "matching_id"])
                      for i, aggregation in enumerate(aggregations)])


def noisy_count(expression):
    """The SQL expression of a count with noise (the connection's "add_noise")."""
    return f"add_noise({expression})"


def _create_audience_counts(cursor, count=noisy_count):
    execute(cursor, f"CREATE TABLE matched_audience_type_count AS "
                    f"SELECT audience_type, COUNT(DISTINCT matching_id) AS audience_type_count_unrounded, "
                    f"{count('COUNT(DISTINCT matching_id)')} AS audience_type_count FROM matched GROUP BY audience_type")
    create_indexes(cursor, [("matched_audience_type_count_index", "matched_audience_type_count", ["audience_type"])])


def _possible_values(cursor, with_demographics):
    values = {}
    for column in ATTRIBUTE_COLUMNS if with_demographics else [SEGMENT_COLUMN]:
        table, name = ATTRIBUTE_MAPS[column]
        values[column] = [r[0] for r in execute(cursor, f"SELECT DISTINCT {name} FROM {table} ORDER BY {name}")]
    return values


def _create_aggregation_tables(cursor, aggregation, total_publisher, thresholds, round_floats_to, timer_ref,
                               count=noisy_count, audience_counts="overlap.advertiser_audience_type_count"):
    """The counts, shares and affinity ratios of one aggregation, down to `affinity_ratio_rounded`;
    `count` makes a published count of a COUNT expression, `audience_counts` lists the audiences."""
    keys = ATTRIBUTE_COLUMNS
    grouped = _grouped_attributes(aggregation)
    with timer_ref.nested("publisher_segment_count", tags={"aggregation": aggregation}):
        execute(cursor, f"CREATE TABLE publisher_segment_count AS SELECT {grouped}, "
                        f"{count('COUNT(DISTINCT user_id)')} AS segment_count FROM publisher_base "
                        f"GROUP BY {_column_list(aggregation)}")
        create_indexes(cursor, [("publisher_segment_count_index", "publisher_segment_count", keys)])
    execute(cursor, f"CREATE TABLE audience_type_segment AS "
                    f"SELECT a.audience_type AS audience_type, p.interest AS interest, p.age AS age, "
                    f"p.gender AS gender FROM {audience_counts} AS a CROSS JOIN publisher_segment_count AS p")
    execute(cursor, f"CREATE TABLE matched_segment_audience_type_count AS SELECT audience_type, {grouped}, "
                    f"{count('COUNT(DISTINCT matching_id)')} AS segment_audience_type_count FROM matched "
                    f"GROUP BY audience_type, {_column_list(aggregation)}")
    create_indexes(cursor, [("matched_segment_audience_type_count_index", "matched_segment_audience_type_count",
                             ["audience_type", *keys])])
    execute(cursor, "CREATE TABLE share_in_addressable_audience AS SELECT interest, age, gender, "
                    "CAST(segment_count AS FLOAT) / ? AS share_in_addressable_audience FROM publisher_segment_count",
                    (total_publisher,))
    with timer_ref.nested("share_in_overlap", tags={"aggregation": aggregation}):
        execute(cursor, "CREATE TABLE share_in_overlap AS "
                        "SELECT c.audience_type AS audience_type, c.interest AS interest, c.age AS age, "
                        "c.gender AS gender, COALESCE(CAST(c.segment_audience_type_count AS FLOAT) "
                        "/ t.audience_type_count, 0) AS share_in_overlap, "
                        "t.audience_type_count_unrounded AS matched_audience_type_count_unrounded "
                        "FROM matched_segment_audience_type_count AS c "
                        "JOIN matched_audience_type_count AS t ON t.audience_type = c.audience_type")
    with timer_ref.nested("affinity_ratio", tags={"aggregation": aggregation}):
        audience_keys = ["audience_type", *keys]
        ratio = "COALESCE(e.share_in_overlap, 0.0) / NULLIF(d.share_in_addressable_audience, 0)"
        execute(cursor, f"CREATE TABLE affinity_ratio AS "
                        f"SELECT b.audience_type AS audience_type, b.interest AS interest, b.age AS age, "
                        f"b.gender AS gender, a.segment_count AS addressable_audience_size, "
                        f"COALESCE(c.segment_audience_type_count, 0) AS count_users_overlap, "
                        f"COALESCE(d.share_in_addressable_audience, 0) AS share_in_addressable_audience, "
                        f"COALESCE(e.share_in_overlap, 0.0) AS share_in_overlap, {ratio} AS affinity_ratio "
                        f"FROM audience_type_segment AS b "
                        f"LEFT JOIN share_in_addressable_audience AS d ON {_key_match('d', 'b', keys)} "
                        f"LEFT JOIN publisher_segment_count AS a ON {_key_match('a', 'b', keys)} "
                        f"LEFT JOIN share_in_overlap AS e ON {_key_match('e', 'b', audience_keys)} "
                        f"LEFT JOIN matched_segment_audience_type_count AS c ON {_key_match('c', 'b', audience_keys)} "
                        f"WHERE COALESCE(c.segment_audience_type_count, 0) >= ? "
                        f"AND COALESCE(e.matched_audience_type_count_unrounded, 0) >= ? AND {ratio} IS NOT NULL",
                thresholds)
    digits = int(round_floats_to)
    rounded = ", ".join(f"CAST(ROUND({c}, {digits}) AS FLOAT) AS {c}" for c in VALUE_COLUMNS[:3])
    execute(cursor, f"CREATE VIEW affinity_ratio_rounded AS SELECT audience_type, interest, age, gender, {rounded}, "
                    f"addressable_audience_size, count_users_overlap FROM affinity_ratio")


def _create_decoded_rows(cursor, aggregation, with_demographics, drop_na_segments):
    """`affinity_ratio_rounded_final`: the rounded rows with decoded attribute names, in output order."""
    decoded = ATTRIBUTE_COLUMNS if with_demographics else [SEGMENT_COLUMN]
    names, joins = [], []
    for column in decoded:
        table, name = ATTRIBUTE_MAPS[column]
        names.append(f"{column}_map.{name}")
        joins.append(f"LEFT JOIN {table} AS {column}_map ON {column}_map.rowid = r.{column}")
    where = ""
    if drop_na_segments and SEGMENT_COLUMN in aggregation:
        where = "WHERE r.interest IS NOT NULL AND r.interest IS NOT ?"
    decoded_columns = ", ".join(f"COALESCE({n}, ?) AS {c}" for n, c in zip(names, decoded))
    execute(cursor, f"CREATE TABLE affinity_ratio_rounded_final AS "
                    f"SELECT r.audience_type AS audience_type, {decoded_columns}, "
                    f"{', '.join('r.' + c for c in VALUE_COLUMNS)} FROM affinity_ratio_rounded AS r {' '.join(joins)} "
                    f"{where} ORDER BY r.audience_type, {', '.join(names)}",
            (NA,) * len(decoded) + ((NA,) if where else ()))


def _drop_aggregation_tables(cursor):
    for table in ("publisher_segment_count", "share_in_addressable_audience", "share_in_overlap",
                  "matched_segment_audience_type_count", "affinity_ratio_rounded_final", "affinity_ratio",
                  "audience_type_segment"):
        execute(cursor, f"DROP TABLE {table}")
    execute(cursor, "DROP VIEW affinity_ratio_rounded")


def _advertiser_audiences(cursor):
    """(code, name) of every audience of the advertiser's data, by name."""
    return execute(cursor, "SELECT c.audience_type, m.audience_type FROM overlap.advertiser_audience_type_count AS c "
                           "JOIN audiences.audience_type_map AS m ON m.rowid = c.audience_type "
                           "ORDER BY m.audience_type").fetchall()


def data_insights(*, db_path, segments_path, relevant_users_path, overlap_path, matching_path, audiences_path,
                  min_postmatch_postround_segment_size, min_overlap_size_in_statistics, demographics_path,
                  round_floats_to, output_dir, drop_na_segments, store_results_as_csv, aggregations_override,
                  add_noise, timer_ref, hide_absolute_values_from_insights=False):
    """segments.json and the CSV files of `compute_data_insights`; `hide_absolute_values_from_insights`
    leaves the counts out."""
    get_logger().info("Starting to compute data insights")
    cursor, connection = create_cursor(db_path, output_dir)
    np.random.seed(generate_seed())
    create_udf_add_noise(connection, add_noise)
    with_demographics = demographics_path is not None
    aggregations = aggregations_override or default_aggregations(with_demographics)
    inputs = [("relevant_users", relevant_users_path), ("segments", segments_path), ("matching", matching_path),
              ("overlap", overlap_path), ("audiences", audiences_path), ("demographics", demographics_path)]
    for schema, path in inputs:
        if path is not None:
            attach_database(cursor, path, schema)
    with timer_ref.nested("publisher_base"):
        _create_publisher_base(cursor, aggregations, with_demographics)
    with timer_ref.nested("matching"):
        _create_matched(cursor, aggregations)
    with timer_ref.nested("count_audience"):
        _create_audience_counts(cursor)
    with timer_ref.nested("count_total_publisher"):
        total_publisher = execute(cursor, "SELECT COUNT(*) FROM relevant_users.relevant_publisher_user_ids")
        total_publisher = total_publisher.fetchone()[0]
        total_publisher = _add_noise(total_publisher) if add_noise else total_publisher
    possible_values = _timed_possible_values(cursor, with_demographics, timer_ref)
    thresholds = (min_postmatch_postround_segment_size or 0, min_overlap_size_in_statistics or 0)
    hidden = ABSOLUTE_VALUE_COLUMNS if hide_absolute_values_from_insights else []
    columns_shown = [c for c in VALUE_COLUMNS if c not in hidden]
    audiences, csv_paths = _aggregation_entries(
        cursor, aggregations=aggregations, audiences_by_name=_advertiser_audiences(cursor),
        value_columns=columns_shown, possible_values=possible_values, with_demographics=with_demographics,
        drop_na_segments=drop_na_segments, total_publisher=total_publisher, thresholds=thresholds,
        round_floats_to=round_floats_to, output_dir=output_dir, store_results_as_csv=store_results_as_csv,
        timer_ref=timer_ref)
    with timer_ref.nested("write_segments"):
        _write_segments(output_dir, None if hide_absolute_values_from_insights else total_publisher, audiences)
    connection.commit()
    connection.close()
    return csv_paths


def _timed_possible_values(cursor, with_demographics, timer_ref):
    if not with_demographics:
        return dict(_possible_values(cursor, with_demographics), **{AGE_COLUMN: [], GENDER_COLUMN: []})
    with timer_ref.nested("distinct_values"):
        return _possible_values(cursor, with_demographics)


def _aggregation_entries(cursor, *, aggregations, audiences_by_name, value_columns, possible_values, with_demographics,
                         drop_na_segments, total_publisher, thresholds, round_floats_to, output_dir,
                         store_results_as_csv, timer_ref, count=noisy_count,
                         audience_counts="overlap.advertiser_audience_type_count"):
    """({audience name: [aggregation entry, ...]}, {audience name: {aggregation: CSV path}}): the rows of
    every aggregation for each (code, name) of `audiences_by_name`, with the `value_columns` shown."""
    audiences, csv_paths = {}, {}
    for aggregation in aggregations:
        _create_aggregation_tables(cursor, aggregation, total_publisher, thresholds, round_floats_to, timer_ref,
                                   count=count, audience_counts=audience_counts)
        _create_decoded_rows(cursor, aggregation, with_demographics, drop_na_segments)
        columns = [*aggregation, *value_columns]
        for code, name in audiences_by_name:
            rows = [list(r) for r in execute(cursor, f"SELECT {_column_list(columns)} FROM "
                                                     f"affinity_ratio_rounded_final WHERE audience_type = ? "
                                                     f"ORDER BY rowid", (code,))]
            audience_type, _ = split_audience_type(name)
            audiences.setdefault(name, []).append({
                "id": random.randbytes(32).hex(),
                "aggregation": [{"column": c, "possible_values": possible_values[c]} for c in aggregation],
                "audience_type": audience_type, "rows": rows, "columns": columns})
            if store_results_as_csv:
                path = os.path.join(output_dir, csv_file_name(name, aggregation))
                write_results_csv(path, columns, rows)
                csv_paths.setdefault(name, {})[tuple(aggregation)] = path
        with timer_ref.nested("cleanup", tags={"aggregation": aggregation}):
            _drop_aggregation_tables(cursor)
    return audiences, csv_paths


def _write_segments(output_dir, total_publisher, audiences):
    entries = []
    for name, aggregations in audiences.items():
        audience_type, reach = split_audience_type(name)
        entry = {"audience_type": audience_type, "aggregations": aggregations}
        if reach is not None:
            entry["reach"] = reach
        entries.append(entry)
    segments = {} if total_publisher is None else {"total_publisher": total_publisher}
    segments["audiences"] = entries
    with open(os.path.join(output_dir, SEGMENTS_FILE_NAME), "w", encoding="utf-8") as f:
        json.dump(segments, f)


# Insights of the lookalike rooms: the working database holds the advertiser's audiences, and the
# insights match them with the publisher's users themselves and write the overlap statistics.


@dataclasses.dataclass
class CountRule:
    """How a lookalike build publishes a count: `sql` turns a COUNT expression into the published
    one, `total` publishes the number of publisher users; `noise` seeds the noise of this task
    and registers "add_noise" (with noise when true); `reports_total` adds the publisher total
    to overlap.json."""
    sql: typing.Callable[[str], str]
    total: typing.Callable[[int], int]
    noise: typing.Optional[bool] = None
    reports_total: bool = False


def rounded_counts(round_counts_to):
    """Counts rounded to the nearest multiple of `round_counts_to`, halves away from zero, in SQL and
    outside it alike (unchanged for none or 0)."""
    bucket = int(round_counts_to or 0)

    def total(value):
        if not bucket:
            return value
        quotient, remainder = divmod(int(value), bucket)
        return (quotient + (2 * remainder >= bucket)) * bucket

    return CountRule(sql=create_round_integer_fn(round_counts_to), total=total)


def noisy_counts(add_noise):
    """Counts with Laplace noise when `add_noise`, else exact; the noise is seeded in any case."""
    return CountRule(sql=noisy_count if add_noise else (lambda expression: expression),
                     total=_add_noise if add_noise else (lambda value: value), noise=add_noise, reports_total=True)


@timing.timed("prepare_advertiser_data")
def prepare_lookalike_advertiser_data(output_dir, db_path, audiences_path, timer_ref=None):
    """The working database's `advertiser` (the audiences' coded rows) and
    `advertiser_audience_type_count` (code, name and row count of every audience)."""
    get_logger().info("Starting to prepare advertiser data")
    cursor, connection = create_cursor(db_path, output_dir)
    attach_database(cursor, audiences_path, "audiences")
    execute(cursor, "CREATE TABLE advertiser AS SELECT matching_id, audience_type FROM audiences.advertiser")
    create_indexes(cursor, [("advertiser_matching_id_index", "advertiser", ["matching_id"]),
                            ("advertiser_audience_type_index", "advertiser", ["audience_type"])])
    execute(cursor, "CREATE TABLE advertiser_audience_type_count AS "
                    "SELECT a.audience_type AS audience_type, m.audience_type AS audience_type_str, "
                    "COUNT(*) AS audience_type_count FROM advertiser AS a "
                    "JOIN audiences.audience_type_map AS m ON m.rowid = a.audience_type GROUP BY a.audience_type")
    _index_audience_counts(cursor)
    connection.commit()
    connection.close()


def _index_audience_counts(cursor):
    create_indexes(cursor, [("advertiser_audience_type_count_index", "advertiser_audience_type_count",
                             ["audience_type"]),
                            ("advertiser_audience_type_count_str_index", "advertiser_audience_type_count",
                             ["audience_type_str"])])


def prepare_created_audiences(db_path, output_dir, created_audiences_dir, created_audiences_config_path):
    """The same tables with the activated audiences' user lists as the audiences: entry n of the
    index is audience n, named by its audience type, "@@" and its reach, and its users' ids are
    their matching ids. The users files are looked up inside `created_audiences_dir` only. No
    activated audience gives the tables without rows."""
    get_logger().info("Starting to prepare advertiser data for created audiences")
    cursor, connection = create_cursor(db_path, output_dir)
    with open(created_audiences_config_path, encoding="utf-8") as f:
        entries = json.load(f)["activated_audiences"]
    execute(cursor, "CREATE TABLE advertiser (matching_id TEXT, audience_type INTEGER)")
    execute(cursor, "CREATE TABLE advertiser_audience_type_count "
                    "(audience_type INTEGER, audience_type_str TEXT, audience_type_count INTEGER)")
    execute(cursor, "CREATE TABLE audience_type_map (audience_type TEXT NOT NULL UNIQUE)")
    for number, entry in enumerate(entries):
        name = f"{entry['audience_type']}{AUDIENCE_SEP}{entry['reach']}"
        users_file = os.path.join(created_audiences_dir, os.path.basename(entry["users_file"]))
        execute(cursor, "CREATE TABLE audience_users (user_id TEXT)")
        connection.commit()
        import_csv_file(db_path, users_file, "audience_users")
        execute(cursor, "INSERT INTO advertiser SELECT user_id, ? FROM audience_users", (number,))
        execute(cursor, "DROP TABLE audience_users")
        execute(cursor, "INSERT INTO advertiser_audience_type_count VALUES (?, ?, ?)",
                (number, name, entry["num_users"]))
        execute(cursor, "INSERT INTO audience_type_map (rowid, audience_type) VALUES (?, ?)", (number, name))
    create_indexes(cursor, [("advertiser_matching_id_index", "advertiser", ["matching_id"]),
                            ("advertiser_audience_type_index", "advertiser", ["audience_type"])])
    _index_audience_counts(cursor)
    connection.commit()
    connection.close()


def _lookalike_publisher_base(cursor, aggregations, with_matching, with_demographics):
    """publisher_base: every relevant user with its matching ids (its own id without a matching
    database), segments and demographics, one row per combination."""
    matching_id = "p.matching_id" if with_matching else "r.user_id"
    matching_join = "LEFT JOIN matching.publisher AS p ON p.user_id = r.user_id " if with_matching else ""
    if with_demographics:
        attributes = "COALESCE(s.segment, ?) AS interest, COALESCE(d.age, -1) AS age, COALESCE(d.gender, -1) AS gender"
        demographics_join = "LEFT JOIN demographics.demographics AS d ON d.user_id = r.user_id"
        parameters = (NA,)
    else:
        attributes, demographics_join, parameters = "s.segment AS interest, -2 AS age, -2 AS gender", "", ()
    execute(cursor, f"CREATE TABLE publisher_base AS SELECT r.user_id AS user_id, {matching_id} AS matching_id, "
                    f"{attributes} FROM relevant_users.relevant_publisher_user_ids AS r "
                    f"LEFT JOIN segments.segments AS s ON s.user_id = r.user_id {matching_join}{demographics_join}",
            parameters)
    create_indexes(cursor, [("publisher_base_matching_id_index", "publisher_base", ["matching_id"])]
                   + [(f"publisher_base_aggregation_{i}_index", "publisher_base", [*aggregation, "user_id"])
                      for i, aggregation in enumerate(aggregations)])


def _lookalike_matched(cursor, aggregations):
    """matched: per publisher user, audience and interest the smallest shared matching id and the
    smallest age and gender codes, so that a user with several matching ids counts once."""
    execute(cursor, "CREATE TABLE matched AS "
                    "SELECT MIN(b.matching_id) AS matching_id, a.audience_type AS audience_type, b.interest AS interest, "
                    "MIN(b.age) AS age, MIN(b.gender) AS gender FROM publisher_base AS b "
                    "JOIN advertiser AS a ON a.matching_id = b.matching_id "
                    "GROUP BY b.user_id, a.audience_type, b.interest")
    create_indexes(cursor, [("matched_matching_id_index", "matched", ["matching_id"]),
                            ("matched_audience_type_matching_id_index", "matched", ["audience_type", "matching_id"])]
                   + [(f"matched_aggregation_{i}_index", "matched", ["audience_type", *aggregation, "matching_id"])
                      for i, aggregation in enumerate(aggregations)])


def _lookalike_overlap_statistics(cursor, rule, min_overlap_size_in_statistics):
    """overlap.json's entries by audience type string: the published advertiser and overlap sizes,
    each drawn once, an overlap size below the cut-off as 0."""
    execute(cursor, f"CREATE TEMP TABLE overlap_statistics_published AS "
                    f"SELECT c.audience_type_str AS audience_type, {rule.sql('c.audience_type_count')} AS advertiser_size, "
                    f"{rule.sql('COALESCE(o.overlap_size, 0)')} AS overlap_size "
                    f"FROM advertiser_audience_type_count AS c LEFT JOIN "
                    f"(SELECT audience_type, COUNT(DISTINCT matching_id) AS overlap_size FROM matched "
                    f"GROUP BY audience_type) AS o ON o.audience_type = c.audience_type")
    rows = execute(cursor, "SELECT audience_type, advertiser_size, CASE WHEN overlap_size < ? THEN 0 "
                           "ELSE overlap_size END FROM temp.overlap_statistics_published ORDER BY audience_type",
                   (min_overlap_size_in_statistics or 0,)).fetchall()
    execute(cursor, "DROP TABLE temp.overlap_statistics_published")
    return [{"audience_type": name, "advertiser_size": advertiser_size, "overlap_size": overlap_size}
            for name, advertiser_size, overlap_size in rows]


def lookalike_insights(*, db_path, segments_path, relevant_users_path, matching_path, demographics_path,
                       min_postmatch_postround_segment_size, min_overlap_size_in_statistics, round_floats_to,
                       output_dir, drop_na_segments, store_results_as_csv, aggregations_override, timer_ref,
                       round_counts_to=None, add_noise=None):
    """overlap.json, segments.json and the CSV files of the lookalike `compute_data_insights` over the
    audiences of the working database. A build that knows `add_noise` publishes noisy counts (with
    the publisher total in overlap.json), the others counts rounded to `round_counts_to`."""
    if add_noise is None:
        if round_counts_to and min_overlap_size_in_statistics and min_overlap_size_in_statistics < round_counts_to:
            raise MediaDcrError.from_safe("Min overlap by audience size must be at least the bucket size")
        rule = rounded_counts(round_counts_to)
    else:
        rule = noisy_counts(add_noise)
    get_logger().info("Starting to compute data insights")
    cursor, connection = create_cursor(db_path, output_dir)
    if rule.noise is not None:
        np.random.seed(generate_seed())
        create_udf_add_noise(connection, rule.noise)
    with_demographics = demographics_path is not None
    aggregations = aggregations_override or default_aggregations(with_demographics)
    for schema, path in [("relevant_users", relevant_users_path), ("segments", segments_path),
                         ("matching", matching_path), ("demographics", demographics_path)]:
        if path is not None:
            attach_database(cursor, path, schema)
    with timer_ref.nested("publisher_base"):
        _lookalike_publisher_base(cursor, aggregations, matching_path is not None, with_demographics)
    with timer_ref.nested("matching"):
        _lookalike_matched(cursor, aggregations)
    with timer_ref.nested("count_audience"):
        _create_audience_counts(cursor, rule.sql)
    with timer_ref.nested("overlap_statistics"):
        overlap = {"overlap_statistics": _lookalike_overlap_statistics(cursor, rule, min_overlap_size_in_statistics)}
    with timer_ref.nested("count_total_publisher"):
        total_publisher = rule.total(execute(
            cursor, "SELECT COUNT(*) FROM relevant_users.relevant_publisher_user_ids").fetchone()[0])
    if rule.reports_total:
        overlap["total_publisher"] = total_publisher
    write_json(output_dir, OVERLAP_STATISTICS_FILE_NAME, overlap, indent=2)
    possible_values = _timed_possible_values(cursor, with_demographics, timer_ref)
    thresholds = (min_postmatch_postround_segment_size or 0, min_overlap_size_in_statistics or 0)
    audiences_by_name = execute(cursor, "SELECT audience_type, audience_type_str FROM advertiser_audience_type_count "
                                        "ORDER BY audience_type_str").fetchall()
    audiences, csv_paths = _aggregation_entries(
        cursor, aggregations=aggregations, audiences_by_name=audiences_by_name, value_columns=VALUE_COLUMNS,
        possible_values=possible_values, with_demographics=with_demographics, drop_na_segments=drop_na_segments,
        total_publisher=total_publisher, thresholds=thresholds, round_floats_to=round_floats_to,
        output_dir=output_dir, store_results_as_csv=store_results_as_csv, timer_ref=timer_ref, count=rule.sql,
        audience_counts="advertiser_audience_type_count")
    with timer_ref.nested("write_segments"):
        _write_segments(output_dir, None, audiences)
    connection.commit()
    connection.close()
    return csv_paths


def write_json(output_dir, file_name, document, indent=None):
    with open(os.path.join(output_dir, file_name), "w", encoding="utf-8") as f:
        json.dump(document, f, indent=indent)


# Lookalike scoring.

AUDIENCE_COLUMN_PREFIX = "at_"
UINT8_COLUMN_PREFIXES = (AUDIENCE_COLUMN_PREFIX, "s_", "age_", "gender_")
MATCHABLE_COLUMN = "matchable"
LABEL_COLUMN = "label"
NO_SCOPE = "NO_SCOPE"
SCOPES_FILE = "scopes.json"
SCORED_USERS_FILE = "scored_users.json"
MODEL_QUALITY_FILE = "model_quality.json"
MODEL_NAME = "XGB"
MIN_TRAINING_USERS = 100
TRAINING_HOLDOUT_FRACTION = 0.1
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


def _encode_audiences(cursor, merged_db_path, merged_table, timer_ref):
    """audiences_encoded with the at_ columns from the (user_id, audience_type) rows of the merged
    database's `merged_table`; returns the AudienceTypeColumn list."""
    attach_database(cursor, merged_db_path, "merged")
    with timer_ref.nested("get_audience_types"):
        rows = execute(cursor, "SELECT audience_type, rowid FROM merged.audience_type_map WHERE audience_type != ? "
                               "ORDER BY audience_type", (NA,)).fetchall()
        audience_type_columns = [create_audience_type_column(name, code) for name, code in rows]
    with timer_ref.nested("create_audiences_encoded"):
        _create_one_hot_table(cursor, "audiences_encoded", f"merged.{merged_table}",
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
    return write_training_data(db_path=db_path, segments_file=segments_file, merged_db_path=merged_db_path,
                               relevant_users_path=relevant_users_path, matching_db_path=matching_db_path,
                               output_dir=output_dir, demographics_file=demographics_file,
                               embeddings_file=embeddings_file, merged_table="matched", timer_ref=timer_ref)


def write_training_data(*, db_path, segments_file, merged_db_path, relevant_users_path, matching_db_path, output_dir,
                        demographics_file, embeddings_file, merged_table, timer_ref):
    """The training files and scopes.json of `prepare_training_data`; the overlap's users are the
    (user_id, audience_type) rows of the merged database's table `merged_table`."""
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
    audience_type_columns = _encode_audiences(cursor, merged_db_path, merged_table, timer_ref)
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
    from sklearn.utils import resample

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


class ModelType(enum.Enum):
    XGB = 1
    LOGIT = 2
    KNN = 3


def create_model(model_type):
    """A new, untrained classifier of a model type."""
    # The learning libraries load only in the computations that train or evaluate.
    from sklearn.linear_model import LogisticRegression
    from sklearn.neighbors import KNeighborsClassifier
    from xgboost import XGBClassifier

    if model_type == ModelType.KNN:
        return KNeighborsClassifier(n_neighbors=3)
    if model_type == ModelType.LOGIT:
        return LogisticRegression()
    return XGBClassifier()


@dataclasses.dataclass
class ScoringBuild:
    """How a build scores: `records_seed_users`, the scored users files and their entries say which
    users belong to the seed audience, and the selection makes up for them; `holds_out_test_set`, a
    share of every scope's users is kept out of training per audience and the evaluations run on
    those users; `names_model_types`, the logs, timers and results name the model type."""
    records_seed_users: bool
    holds_out_test_set: bool = False
    names_model_types: bool = False


def _labelled(input_df, target_audience_column, other_audience_columns):
    """The features of `input_df` with the label column: the users of the target audience."""
    label = input_df[target_audience_column] == 1
    excluded = {USER_ID_COLUMN, target_audience_column, *other_audience_columns}
    frame = input_df[[c for c in input_df.columns if c not in excluded]].copy()
    frame[LABEL_COLUMN] = label
    return frame


def balance_data(frame, audience, scope):
    """The training rows of a labelled frame, or none when either class has fewer than 100 rows."""
    logger = get_logger()
    label = frame[LABEL_COLUMN]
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
    return _balance(seed, counterfactual)


def _balanced_training(input_df, target_audience_column, other_audience_columns, audience, scope, timer_ref):
    """(features, labels) of the balanced training rows, or none when balancing leaves nothing."""
    frame = _labelled(input_df, target_audience_column, other_audience_columns)
    with timing.timer("data_balancing", parent=timer_ref):
        training = balance_data(frame, audience, scope)
    if training is None:
        return None
    with timing.timer("split_data", parent=timer_ref):
        return training.drop(columns=[LABEL_COLUMN]), training[LABEL_COLUMN]


def train_model(input_df, target_audience_column, other_audience_columns, audience, scope, model, timer_ref=None):
    """Fits `model` to tell the audience's seed users from the others; none when either class has
    fewer than 100 rows."""
    training = _balanced_training(input_df, target_audience_column, other_audience_columns, audience, scope,
                                  timer_ref)
    if training is None:
        return None
    with timing.timer("model_fit", parent=timer_ref):
        get_logger().info("Fitting model")
        model.fit(*training)
    return model


def _train_model_types(input_df, target_audience_column, other_audience_columns, audience, scope, model_types,
                       timer_ref):
    """{model type: fitted model} on the balanced rows, or none when balancing leaves nothing."""
    training = _balanced_training(input_df, target_audience_column, other_audience_columns, audience, scope,
                                  timer_ref)
    if training is None:
        return None
    models = {}
    for model_type in model_types:
        tags = {"model_type": model_type.name, "scope": scope, "audience_type": audience}
        with timing.timer("model_fit", parent=timer_ref, tags=tags):
            get_logger().info(f"Fitting model '{model_type.name}', audience: '{audience}', scope: '{scope}'")
            models[model_type] = create_model(model_type).fit(*training)
    return models


def _draw_holdout_users(frames, audience_types):
    """The users each audience keeps out of training: a tenth of the matchable users of every scope,
    drawn from the scope's users. A user drawn in one scope stays out of every scope's training."""
    holdout = {audience: set() for audience in audience_types}
    for frame in frames.values():
        size = int(TRAINING_HOLDOUT_FRACTION * int((frame[MATCHABLE_COLUMN] == 1).sum()))
        for audience in audience_types:
            if size < 1:
                raise MediaDcrError.from_safe("Not enough users in seed audience to create holdout test set")
            holdout[audience].update(frame[USER_ID_COLUMN].sample(n=size).tolist())
    return holdout


@timing.timed("train_models")
def train_models(scopes, audience_types, training_data_dir, model_types=(ModelType.XGB,), build=None,
                 timer_ref=None):
    """(models {model type: {scope: {audience: model or none}}}, scoring data {scope: frame without
    matchable}, hold-out users {audience: user ids}, empty unless the build holds out a test set)."""
    build = build or ScoringBuild(records_seed_users=False)
    frames = {}
    for scope, entry in scopes.items():
        with timer_ref.nested("read_training_data"):
            frames[scope] = read_training_data(os.path.join(training_data_dir, entry["file"]), entry["columns"])
    holdout = (_draw_holdout_users(frames, audience_types) if build.holds_out_test_set
               else {audience: set() for audience in audience_types})
    models = {model_type: {} for model_type in model_types}
    data_by_scope = {}
    for scope, frame in frames.items():
        data_by_scope[scope] = frame.drop(columns=[MATCHABLE_COLUMN])
        matchable = frame[frame[MATCHABLE_COLUMN] == 1].drop(columns=[MATCHABLE_COLUMN])
        audience_columns = scopes[scope]["audience_type_columns"]
        for model_type in model_types:
            models[model_type][scope] = {}
        for audience in audience_types:
            target = audience_columns[audience]
            others = [c for c in audience_columns.values() if c != target]
            training = matchable[~matchable[USER_ID_COLUMN].isin(holdout[audience])]
            if build.names_model_types:
                fitted = _train_model_types(training, target, others, audience, scope, model_types, timer_ref)
            else:
                model = train_model(training, target, others, audience, scope, create_model(model_types[0]),
                                    timer_ref=timer_ref)
                fitted = None if model is None else {model_types[0]: model}
            for model_type in model_types:
                models[model_type][scope][audience] = fitted[model_type] if fitted else None
    return models, data_by_scope, holdout


def _add_results(report, results, scope=None):
    for name, result in results:
        if scope is None:
            report[name] = result
        else:
            report.setdefault(name, []).append({"data": result["data"], "scope": scope})


def _score_scopes(audience, column, scopes, models, data_by_scope, evaluations, pre_merge, holdout, build,
                  timer_ref):
    """Per scored scope (user_id, holdout, in_overlap, score) of every user of the scope; the
    pre-merge evaluations run on the hold-out users when the build holds them out, else on all."""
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
        held_out = frame[USER_ID_COLUMN].isin(holdout).to_numpy()
        with timer_ref.nested("read_data", tags=tags):
            features = frame[_feature_columns(frame)]
        with timer_ref.nested("score", tags=tags):
            scores = model.predict_proba(features)[:, 1]
        evaluated = held_out if build.holds_out_test_set else np.ones(len(frame), dtype=bool)
        if evaluations and evaluated.any():
            with timing.timer("model_evaluation", tags=tags) as evaluation_timer:
                _add_results(pre_merge, calculate_quality_for_model(frame[column][evaluated], scores[evaluated],
                                                                    evaluations, X=features[evaluated],
                                                                    timer_ref=evaluation_timer), scope)
        with timer_ref.nested("sort_all", tags=tags):
            scored.append(pd.DataFrame({USER_ID_COLUMN: frame[USER_ID_COLUMN], "holdout": held_out,
                                        "in_overlap": frame[column], "score": scores}))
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
                                            holdout=None, build=None, model_name=MODEL_NAME, store_scored_users=True,
                                            timer_ref=None):
    """Scores every user for every audience with the models of one model type, keeps each user's best
    score across the scopes and writes the best-scored users per audience; returns the ScoredUsersInfo
    list."""
    build = build or ScoringBuild(records_seed_users=False)
    holdout = holdout or {}
    target_size = int(top_x_ratio * total_num_users_across_scopes)
    pre_evaluations = model_evaluation_config.pre_scope_merge if model_evaluation_config else []
    post_evaluations = model_evaluation_config.post_scope_merge if model_evaluation_config else []
    file_columns = [USER_ID_COLUMN, "score"] + (["in_overlap"] if build.records_seed_users else [])
    infos = []
    for audience_type_column in audience_type_columns:
        audience, column = audience_type_column["full_name"], audience_type_column["one_hot_column"]
        tags = {"audience_type": audience}
        pre_merge, post_merge = {}, {}
        scored = _score_scopes(audience, column, scopes, models, data_by_scope, pre_evaluations, pre_merge,
                               holdout.get(audience, set()), build, timer_ref)
        if not scored:
            continue
        with timer_ref.nested("merge_scopes", tags=tags):
            # A user's seed membership is the same in every scope, so the best score's row keeps it.
            merged = (pd.concat(scored).groupby(USER_ID_COLUMN, as_index=False)
                      .agg({"score": "max", "in_overlap": "max", "holdout": "max"})
                      .sort_values("score", ascending=False, kind="stable"))
        evaluated = merged[merged["holdout"]] if build.holds_out_test_set else merged
        if post_evaluations and len(evaluated):
            with timer_ref.nested("model_quality", tags=tags) as quality_timer:
                _add_results(post_merge, calculate_quality_for_model(evaluated["in_overlap"], evaluated["score"],
                                                                     post_evaluations, timer_ref=quality_timer))
        selection, num_seed_users = _select(merged, target_size, build.records_seed_users)
        file_name = f"scored-users_audience-{audience_type_column['number']}.csv"
        if store_scored_users:
            with timer_ref.nested("store_results", tags=tags):
                selection[file_columns].to_csv(os.path.join(output_dir, file_name), header=False, index=False)
        info = {"path": file_name, "audience_type": audience, "model_name": model_name, "num_users": len(selection),
                "publisher_population_size": total_num_users_across_scopes,
                "model_quality": {"pre_merge": pre_merge, "post_merge": post_merge} if pre_merge or post_merge
                else None}
        if build.records_seed_users:
            info["num_audience_users_in_overlap"] = num_seed_users
        infos.append(info)
    return infos


def score_users_by_model_type(*, output_dir, training_data_dir_path, top_x_ratio, model_evaluation_config,
                              model_types, store_scored_users, build):
    """[(model type, ScoredUsersInfo list)] for every model type that produced at least one model."""
    assert 0 <= top_x_ratio <= 1.0, "Top X ratio must be in the interval [0, 1.0]"
    _, training_data = read_training_data_info(training_data_dir_path)
    audience_type_columns = training_data["audience_type_columns"]
    models, data_by_scope, holdout = train_models(training_data["scopes"],
                                                  [c["full_name"] for c in audience_type_columns],
                                                  training_data_dir_path, model_types=model_types, build=build)
    results = []
    for model_type in model_types:
        if not any(model is not None for by_audience in models[model_type].values() for model in by_audience.values()):
            continue
        results.append((model_type, predict_audience_types_and_merge_scopes(
            training_data["scopes"], models[model_type], audience_type_columns,
            training_data["total_num_users_across_scopes"], output_dir, data_by_scope, top_x_ratio,
            model_evaluation_config, holdout=holdout, build=build, model_name=model_type.name,
            store_scored_users=store_scored_users)))
    return results


def lookalike_scoring_entry(records_seed_users):
    """The scoring entry point of a build that scores with XGB alone and writes one flat list;
    `records_seed_users` as in `ScoringBuild`."""

    @with_timer_report
    @timing.timed("score_users")
    def score_users(*, output_dir, training_data_dir_path, top_x_ratio=0.3, model_evaluation_config=None,
                    timer_ref=None):
        """Writes the best-scored users of every audience and scored_users.json into `output_dir`."""
        results = score_users_by_model_type(
            output_dir=output_dir, training_data_dir_path=training_data_dir_path, top_x_ratio=top_x_ratio,
            model_evaluation_config=model_evaluation_config, model_types=[ModelType.XGB], store_scored_users=True,
            build=ScoringBuild(records_seed_users=records_seed_users))
        persist_scored_users_info(output_dir, [info for _, infos in results for info in infos])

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
EXCLUSION_TARGETING = "exclusion_targeting"
ROUND_QUALITY_FLOATS_DIGITS = 2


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


def scored_users_entries(scored_users_dir):
    """The scored users entries of a scoring run that wrote one flat list."""
    return load_scored_users_info(scored_users_dir)["scored_users"]


@dataclasses.dataclass
class ActivationBuild:
    """What a build's activation takes from a scored users entry: the users a lookalike audience is
    sized on when offered and when selected, whether an activated audience leaves the seed users
    out, whether an absent or empty activated audiences file counts as one without entries, how the
    scored users entries are read, and whether exclusion-targeting audiences can be served."""
    offered_size: typing.Callable[[dict], int]
    selectable_size: typing.Callable[[dict], int]
    excludes_seed: typing.Callable[[dict], bool]
    absent_file_is_empty: bool
    scored_entries: typing.Callable[[str], list] = scored_users_entries
    offers_exclusion_targeting: bool = False


def addressable_size(entry):
    """The scored users outside the seed audience."""
    return entry["num_users"] - entry["num_audience_users_in_overlap"]


def selectable_size(entry):
    """All scored users when every one is a seed user, else the addressable audience."""
    num_users, num_seed_users = entry["num_users"], entry["num_audience_users_in_overlap"]
    if num_seed_users > num_users:
        raise MediaDcrError.from_safe(f"Number of audience users in overlap ({num_seed_users}) is greater than the "
                                      f"number of users in the file ({num_users})")
    return num_users if num_seed_users == num_users else num_users - num_seed_users


# The activation of the builds whose lookalike audiences know their seed users: sized on the
# addressable audience, each activated one saying whether it leaves the seed audience out.
ADDRESSABLE_AUDIENCE_BUILD = ActivationBuild(offered_size=addressable_size, selectable_size=selectable_size,
                                             excludes_seed=lambda activated: activated["exclude_seed_audience"],
                                             absent_file_is_empty=True)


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
    if build.absent_file_is_empty and (not os.path.exists(path) or os.path.getsize(path) == 0):
        return []
    with open(path, encoding="utf-8") as f:
        return json.load(f)["activated_audiences"]


def reach_size(reach_percent, population, rounded=False):
    """The number of users that a reach in percent of the publisher's population stands for,
    computed without the floating-point error of going through the prefiltering ratio: its whole
    part, or the nearest integer when `rounded`."""
    if rounded:
        return round(fractions.Fraction(reach_percent * population, 100))
    return int(reach_percent * population // 100)


def _reach_levels(entry, offered_size, rounded_sizes=False):
    """[(reach percent, size)] of the lookalike audience of a scored users entry: every whole percent
    up to the share of the population its addressable users make up. A reach level whose size the
    scored users cannot fill is offered with all of them."""
    addressable, population = offered_size(entry), entry["publisher_population_size"]
    max_reach_percent = round(round(addressable / population, 2) * 100)
    return [(reach, min(reach_size(reach, population, rounded_sizes), addressable))
            for reach in range(1, max_reach_percent + 1)]


def _lookalike_audiences(scored_users_dir, build):
    return [AvailableAudience(entry["audience_type"], reach, LOOKALIKE, size)
            for entry in build.scored_entries(scored_users_dir)
            for reach, size in _reach_levels(entry, build.offered_size)]


def _overlap_sizes(overlap_path, output_dir):
    """(audience name, overlap size) of the overlap statistics, by name."""
    cursor, connection = create_cursor(overlap_path, output_dir)
    rows = execute(cursor, "SELECT audience_type, overlap_size FROM overlap_statistics "
                           "ORDER BY audience_type").fetchall()
    connection.close()
    return rows


def _exclusion_targeting_sizes(overlap_path, matching_path, output_dir):
    """(audience name, size) by name: the publisher's distinct users outside the audience's matched
    users, each size noised once."""
    cursor, connection = create_cursor(overlap_path, output_dir)
    attach_database(cursor, matching_path, "matching")
    rows = execute(cursor, "SELECT s.audience_type, "
                           "(SELECT COUNT(DISTINCT p.user_id) FROM matching.publisher AS p) - "
                           "(SELECT COUNT(DISTINCT d.user_id) FROM matched AS d WHERE d.audience_type = m.rowid) "
                           "FROM overlap_statistics AS s JOIN audience_type_map AS m ON m.audience_type = s.audience_type "
                           "ORDER BY s.audience_type").fetchall()
    connection.close()
    np.random.seed(generate_seed())
    return [(name, _add_noise(size)) for name, size in rows]


def _check_activation_schemes(enabled):
    if not any(enabled):
        raise MediaDcrError.from_safe("This data room was not configured to support any activation scheme")


def _require_scored_users(scored_users_dir):
    if scored_users_dir is None:
        raise MediaDcrError.from_safe("No input directory with scored users specified")


def _require_overlap(overlap_path):
    if overlap_path is None:
        raise MediaDcrError.from_safe("No overlap statistics available as input")


def _list_available_audiences(output_dir, scored_users_dir, overlap_path, enable_lookalike, enable_retargeting,
                              build):
    _check_activation_schemes([enable_lookalike, enable_retargeting])
    audiences = []
    if enable_lookalike:
        _require_scored_users(scored_users_dir)
        audiences += _lookalike_audiences(scored_users_dir, build)
    if enable_retargeting:
        _require_overlap(overlap_path)
        audiences += [AvailableAudience(name, None, RETARGET, size)
                      for name, size in _overlap_sizes(overlap_path, output_dir)]
    persist_available_audiences(output_dir, audiences)


def _interpolated_roc_point(roc, reach, minimum_distance):
    """tpr, fpr and score of the ROC curve at a reach (a fraction of the population)."""
    tpr = float(np.interp(reach, roc["reach"], roc["tpr"]))
    fpr = float(np.interp(reach, roc["reach"], roc["fpr"]))
    distance = float(np.hypot(fpr, tpr - 1))
    score = (1 - distance) / (1 - minimum_distance) if minimum_distance < 1 else 0.0
    return {key: round(value, ROUND_QUALITY_FLOATS_DIGITS)
            for key, value in (("tpr", tpr), ("fpr", fpr), ("score", score))}


def _post_merge_roc_curve(entry):
    model_quality = entry.get("model_quality") or {}
    result = (model_quality.get("post_merge") or {}).get(ModelEvaluationRocCurve.name)
    return result["data"] if result else None


def _rated_lookalike_audience(entry, offered_size):
    """The lookalike entry of a scored audience: its reach levels, each rated on the post-merge ROC
    curve when the scoring evaluated one."""
    roc = _post_merge_roc_curve(entry)
    minimum_distance = float(np.min(np.hypot(roc["fpr"], np.asarray(roc["tpr"]) - 1))) if roc else None
    levels = []
    for reach, size in _reach_levels(entry, offered_size, rounded_sizes=True):
        point = _interpolated_roc_point(roc, reach / 100, minimum_distance) if roc else None
        levels.append({"audience_type": entry["audience_type"], "reach": reach, "size": size,
                       "quality": {ModelEvaluationRocCurve.name: point}})
    quality = None
    if roc:
        rounded = {key: [round(v, ROUND_QUALITY_FLOATS_DIGITS) for v in roc[key]] for key in ("fpr", "tpr")}
        quality = {ModelEvaluationRocCurve.name: {**roc, **rounded}}
    return {"audience_type": entry["audience_type"], "addressable_audience_size": entry["publisher_population_size"],
            "seed_audience_size": entry["num_audience_users_in_overlap"], "filtered_audiences": levels,
            "quality": quality}


def list_audiences_by_activation_type(output_dir, scored_users_dir, overlap_path, matching_path, enable_lookalike,
                                      enable_retargeting, enable_exclusion_targeting, build):
    """The available audiences, one list per activation type."""
    _check_activation_schemes([enable_lookalike, enable_retargeting, enable_exclusion_targeting])
    audiences = {RETARGET: [], LOOKALIKE: [], EXCLUSION_TARGETING: []}
    if enable_lookalike:
        _require_scored_users(scored_users_dir)
        audiences[LOOKALIKE] = [_rated_lookalike_audience(entry, build.offered_size)
                                for entry in build.scored_entries(scored_users_dir)]
    if enable_retargeting:
        _require_overlap(overlap_path)
        audiences[RETARGET] = [{"audience_type": name, "size": size}
                               for name, size in _overlap_sizes(overlap_path, output_dir)]
    if enable_exclusion_targeting:
        _require_overlap(overlap_path)
        if matching_path is None:
            raise MediaDcrError.from_safe("Matching DB not available as input")
        audiences[EXCLUSION_TARGETING] = [{"audience_type": name, "size": size} for name, size in
                                          _exclusion_targeting_sizes(overlap_path, matching_path, output_dir)]
    return audiences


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
    scored = {entry["audience_type"]: entry for entry in build.scored_entries(scored_users_dir)}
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


def serve_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir, overlap_db_path,
                             lookalike_audiences_config_path, output_csv_path, output_dir, build,
                             require_is_published=True, matching_db_path=None):
    """Writes the requested audience's users to `output_csv_path` when the activated audiences file
    lists it (as published, when `require_is_published`)."""
    activation_types = [LOOKALIKE, RETARGET] + ([EXCLUSION_TARGETING] if build.offers_exclusion_targeting else [])
    allowed = {activation_type: set() for activation_type in activation_types}
    for activated in _read_activated_audiences(activated_audiences_path, build):
        activation_type = activated["activation_type"]
        if activation_type not in allowed:
            raise MediaDcrError.from_safe(f"Unknown activation type: '{activation_type}'")
        if require_is_published and not activated.get("is_published", False):
            continue
        reach = (activated.get("reach"),) if activation_type == LOOKALIKE else ()
        allowed[activation_type].add((activated["audience_type"], *reach))
    not_available = f"The requested audience '{requested_audience.audience_type}' is not available"
    requested_type = requested_audience.activation_type
    if requested_type == LOOKALIKE:
        with open(lookalike_audiences_config_path, encoding="utf-8") as f:
            users_files = {(entry["audience_type"], entry["reach"]): entry["users_file"]
                           for entry in json.load(f)["activated_audiences"]}
        requested = (requested_audience.audience_type, requested_audience.reach)
        if requested not in allowed[LOOKALIKE]:
            raise MediaDcrError.from_safe(not_available)
        users_path = os.path.join(lookalike_audiences_dir, users_files[requested])
        if not os.path.exists(users_path):
            raise MediaDcrError.from_safe(f"No file '{users_path}' containing the requested audience users")
        shutil.copyfile(users_path, output_csv_path)
    elif requested_type == RETARGET:
        if (requested_audience.audience_type,) not in allowed[RETARGET]:
            raise MediaDcrError.from_safe(not_available)
        # Only the builds that offer retargeting carry its module.
        from .retarget import retargeting

        retargeting(output_dir=output_dir, overlap_path=overlap_db_path, output_csv_path=output_csv_path,
                    audience_type=requested_audience.audience_type)
    elif requested_type == EXCLUSION_TARGETING and build.offers_exclusion_targeting:
        # Only the builds that offer exclusion targeting carry its module.
        from .exclusion_targeting import exclusion_targeting

        if matching_db_path is None or not os.path.exists(matching_db_path):
            raise MediaDcrError.from_safe(f"No file '{matching_db_path}' containing the publisher users")
        if (requested_audience.audience_type,) not in allowed[EXCLUSION_TARGETING]:
            raise MediaDcrError.from_safe(not_available)
        exclusion_targeting(output_dir=output_dir, overlap_path=overlap_db_path, matching_path=matching_db_path,
                            output_csv_path=output_csv_path, audience_type=requested_audience.audience_type)
    else:
        raise MediaDcrError.from_safe(f"Unknown activation type: '{requested_type}'")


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
        serve_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir,
                                 overlap_db_path, lookalike_audiences_config_path, output_csv_path, output_dir, build)

    return compute_available_audiences, create_activated_audiences, get_activated_audience
