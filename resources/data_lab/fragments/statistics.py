import csv
import functools
import gc
import json
import os

import pandas as pd

try:
    import quarlex_util
except ImportError:
    quarlex_util = None

USER_ID_COLUMN = "user_id"
SEGMENTS = "segments"
MATCHING = "matching"
DEMOGRAPHICS = "demographics"
EMBEDDINGS = "embeddings"
NOT_AVAILABLE = "n/a"
DISTRIBUTIONS = ("segments_per_user_distributions", "share_of_users_per_segment_distribution",
                 "demographics_distributions")

LIMITS = {
    "max_age_values": 20,
    "max_gender_values": 5,
    "max_segments": 2000,
    "min_segments": 10,
    "max_embeddings": 200,
    "min_embeddings": 10,
}


def table_paths(config, segments_optional):
    """The tables of the configuration file by name, in reading order. The users table is
    always required; segments too unless they are optional."""
    if segments_optional:
        paths = {MATCHING: config["dataset_users"]["path"]}
        if "dataset_segments" in config:
            paths[SEGMENTS] = config["dataset_segments"]["path"]
    else:
        paths = {SEGMENTS: config["dataset_segments"]["path"], MATCHING: config["dataset_users"]["path"]}
    for name, key in ((EMBEDDINGS, "dataset_embeddings"), (DEMOGRAPHICS, "dataset_demographics")):
        if key in config:
            paths[name] = config[key]["path"]
    return paths


def csv_layout(name, column_count):
    """The column names of a table read as CSV, and the columns kept of them."""
    if name == EMBEDDINGS:
        return [USER_ID_COLUMN, "scope"] + [f"v{i}" for i in range(column_count - 2)], [USER_ID_COLUMN]
    if name == MATCHING:
        return [USER_ID_COLUMN, "matching_id"], [USER_ID_COLUMN]
    if name == DEMOGRAPHICS:
        return [USER_ID_COLUMN, "age", "gender"], None
    if name == SEGMENTS:
        return [USER_ID_COLUMN, "segment"], None
    raise ValueError("Unexpected table")


def read_table(name, path):
    """The table's frame and its number of columns: through the platform's reader when it
    has one, else as a CSV file without a header row (in a folder, its "dataset.csv"), every
    value a text and an empty value an empty text."""
    if quarlex_util is not None:
        try:
            frame = quarlex_util.read_tabular_data(path)
            return frame, len(frame.columns)
        except Exception:
            pass
    file = os.path.join(path, "dataset.csv") if os.path.isdir(path) else path
    with open(file, newline="", encoding="utf-8") as f:
        first_row = next(csv.reader(f), [])
    names, kept = csv_layout(name, len(first_row))
    if not first_row:
        return pd.DataFrame({column: pd.Series(dtype=str) for column in kept or names}), 0
    frame = pd.read_csv(file, header=None, names=names, usecols=kept, dtype=str, na_values=[],
                        keep_default_na=False)
    return frame, len(first_row)


def load_tables(paths):
    """Every table but the embeddings in path order, then the embeddings cut down to their
    user ids; with the number of embeddings (None without that table)."""
    tables = {name: read_table(name, path)[0] for name, path in paths.items() if name != EMBEDDINGS}
    num_embeddings = None
    if EMBEDDINGS in paths:
        frame, column_count = read_table(EMBEDDINGS, paths[EMBEDDINGS])
        tables[EMBEDDINGS] = frame[[USER_ID_COLUMN]]
        del frame
        num_embeddings = max(column_count - 2, 0)
    return tables, num_embeddings


def unique_user_counts(tables):
    users = {name: set(frame[USER_ID_COLUMN]) for name, frame in tables.items()}
    counts = {name: len(ids) for name, ids in users.items()}
    counts["all"] = len(functools.reduce(set.union, users.values(), set()))
    del users
    gc.collect()
    return counts


def considered_users(tables):
    """The users of the embeddings table, else of the segments table, else of the users table."""
    for name in (EMBEDDINGS, SEGMENTS, MATCHING):
        if name in tables:
            return tables[name][USER_ID_COLUMN].unique()


def check_tables(tables, num_embeddings):
    """The limit errors, on the filtered tables. The users table is always there, and so are
    the segments where they are required: the configuration file must name them."""
    errors = []
    if SEGMENTS in tables:
        found = tables[SEGMENTS]["segment"].nunique()
        if found > LIMITS["max_segments"]:
            errors.append(f"ERROR: At most {LIMITS['max_segments']} distinct segments are supported, found {found}.")
        elif found < LIMITS["min_segments"]:
            errors.append(f"ERROR: At least {LIMITS['min_segments']} distinct segments are required, found {found}.")
    if DEMOGRAPHICS in tables:
        for column, limit in (("age", "max_age_values"), ("gender", "max_gender_values")):
            found = tables[DEMOGRAPHICS][column].nunique()
            if found > LIMITS[limit]:
                errors.append(f"ERROR: At most {LIMITS[limit]} distinct {column} values are supported, found {found}.")
    if num_embeddings is not None:
        if num_embeddings > LIMITS["max_embeddings"]:
            errors.append(
                f"ERROR: At most {LIMITS['max_embeddings']} distinct embeddings are supported, found {num_embeddings}.")
        elif num_embeddings < LIMITS["min_embeddings"]:
            errors.append(
                f"ERROR: At least {LIMITS['min_embeddings']} distinct embeddings are required, found {num_embeddings}.")
    return errors


def share(count, total):
    return count / total if total else 0.0


def segments_per_user(segment_rows, total):
    """The share of `total` users with exactly k segment rows, for every k that occurs; k = 0
    takes the rest, and the k below the largest that occur by no user get 0.0."""
    users_by_count = segment_rows.groupby(USER_ID_COLUMN).size().value_counts()
    shares = {int(k): share(users, total) for k, users in users_by_count.items()}
    largest = max(shares, default=0)
    shares[0] = 1 - sum(shares.values())
    for k in range(1, largest):
        shares.setdefault(k, 0.0)
    return dict(sorted(shares.items()))


def demographics_shares(rows, total):
    """The share of `total` per (age, gender) of the rows that have both values, an empty one
    read as "n/a"; the pair ("n/a", "n/a") takes the rest of the users."""
    rows = rows.dropna(subset=["age", "gender"])
    counts = rows.groupby(["age", "gender"]).size()
    shares = {}
    for (age, gender), count in counts.items():
        key = (NOT_AVAILABLE if age == "" else age, NOT_AVAILABLE if gender == "" else gender)
        shares[key] = shares.get(key, 0.0) + share(count, total)
    rest = (NOT_AVAILABLE, NOT_AVAILABLE)
    shares[rest] = 1 - sum(value for key, value in shares.items() if key != rest)
    return shares


def paired(shares, matchable_shares, key_text):
    return {key_text(key): [round(value, 4), round(matchable_shares.get(key, 0.0), 4)]
            for key, value in shares.items()}


def distributions(tables, total, matchable_by_rows):
    """The distributions of the tables there are, over the filtered tables; the matchable users
    are those of the users table, counted once per row of it when `matchable_by_rows`."""
    result = {}
    matching_ids = tables[MATCHING][USER_ID_COLUMN]
    if SEGMENTS in tables:
        segments = tables[SEGMENTS]
        matchable = matching_ids if matchable_by_rows else matching_ids.unique()
        matchable_rows = segments[segments[USER_ID_COLUMN].isin(matchable)]
        result["segments_per_user_distributions"] = paired(
            segments_per_user(segments, total), segments_per_user(matchable_rows, len(matchable)), str)
        result["share_of_users_per_segment_distribution"] = {
            segment: round(share(count, total), 4) for segment, count in segments.groupby("segment").size().items()}
    if DEMOGRAPHICS in tables:
        demographics = tables[DEMOGRAPHICS]
        matchable = matching_ids.unique()
        matchable_rows = demographics[demographics[USER_ID_COLUMN].isin(matchable)]
        result["demographics_distributions"] = paired(
            demographics_shares(demographics, total), demographics_shares(matchable_rows, len(matchable)),
            lambda key: f"{key[0]}||{key[1]}")
    return result


def compute_statistics(config, matchable_by_rows, segments_optional):
    tables, num_embeddings = load_tables(table_paths(config, segments_optional))
    original = unique_user_counts(tables)
    considered = considered_users(tables)
    for name in list(tables):
        frame = tables[name]
        tables[name] = frame[frame[USER_ID_COLUMN].isin(considered)]
        del frame
    filtered = unique_user_counts(tables)
    errors = check_tables(tables, num_embeddings)
    result = {"errors": errors, "original_number_of_unique_users": original,
              "filtered_number_of_unique_users": filtered, **dict.fromkeys(DISTRIBUTIONS)}
    if not errors:
        result.update(distributions(tables, len(considered), matchable_by_rows))
    return result


def main(matchable_by_rows, segments_optional):
    config_path = os.environ.get("PDS_CONFIG_PATH", "/input/datalab_config.json")
    result_path = os.environ.get("PDS_RESULT_PATH", "/output/statistics.json")
    if not os.path.exists(config_path):
        raise FileNotFoundError("No data lab config provided")
    with open(config_path, encoding="utf-8") as f:
        config = json.load(f)
    result = compute_statistics(config, matchable_by_rows, segments_optional)
    with open(result_path, "w", encoding="utf-8") as f:
        f.write(json.dumps(result))
