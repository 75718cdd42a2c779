"""Match node: an inner join of two tables on the columns that the query names.

The query is an "==" of two columns, an "and" of several such pairs, or an "or" of such
conditions. The conditions of an "or" run as a waterfall: each one joins only the rows that
no earlier condition matched, so every row is matched at most once. Rows with a NULL (or an
empty text) in a matching column are never matched and stay available to later conditions.

Inputs, under /input: "matching_node_config.json" and one dataset per entry of its
"dependency_paths": a CSV file with a header row, or a table directory holding its schema in
"types" and its rows, without header, in "dataset.csv". Outputs, under /output: the joined
table, the exact statistics of each input ("<table>_statistics.csv") and the noisy statistics
of the join ("results_statistics.csv"). When every input is empty (a dry run) only the schema
of the joined table is written.
"""

import csv
import json
import os
from typing import List, NamedTuple, Tuple

import numpy as np
import pandas as pd

from quarlex_util.error import SafeError, catch_safe_error
from quarlex_util.sql import _get_numpy_dtypes_for_table_schema, write_sql_data_to_dir

INPUT_DIR = "/input"
OUTPUT_DIR = "/output"
CONFIG_FILE = "matching_node_config.json"
SCHEMA_FILE = "types"
ROWS_FILE = "dataset.csv"
RESULTS_STATISTICS_FILE = "results_statistics.csv"
# The seed of the noise generator: none, so every run draws fresh noise.
NOISE_SEED = None

# Keep the columns of the two datasets apart while joining.
SIDE_SUFFIXES = ("_ds1", "_ds2")
LEFT_ROW = "__left_row"
RIGHT_ROW = "__right_row"


class MatchNodeError(SafeError):
    """An error whose message is shown to the user."""

    def __init__(self, message: str):
        super().__init__(message)
        self.message = message

    def safe_str(self) -> str:
        return self.message


class Dataset(NamedTuple):
    name: str  # the last component of the dataset's path, as given
    frame: pd.DataFrame
    is_empty: bool

    @property
    def table_name(self) -> str:
        return self.name.lower()


class Condition(NamedTuple):
    """One "==" or "and" of the query: its (left column, right column) pairs in order."""

    pairs: List[Tuple[str, str]]

    def description(self) -> str:
        return " AND ".join(f"{left}={right}" for left, right in self.pairs)


class KeyGroup(NamedTuple):
    """A condition with the columns that it takes from the first and from the second dataset."""

    description: str
    columns: Tuple[List[str], List[str]]


class Stage(NamedTuple):
    description: str
    matched_rows: int


# Reading the inputs.


def read_config() -> dict:
    try:
        with open(os.path.join(INPUT_DIR, CONFIG_FILE), encoding="utf-8") as file:
            return json.load(file)
    except ValueError:
        raise MatchNodeError("Failed to parse JSON config for Match node") from None


def input_path(entry: str) -> str:
    """The path of `entry` under the input folder; one that leaves the folder is refused."""
    root = os.path.normpath(INPUT_DIR)
    path = os.path.normpath(os.path.join(root, entry))
    if os.path.commonpath([root, path]) != root:
        raise MatchNodeError(f"The dataset path {entry!r} leaves {INPUT_DIR}")
    return path


def read_dataset(entry: str) -> Dataset:
    path = input_path(entry)
    assert os.path.exists(path), f"No dataset at {path}"
    name = os.path.basename(os.path.normpath(path))
    if os.path.isfile(path):
        return read_raw_dataset(name, path)
    return read_table_dataset(name, path)


def read_raw_dataset(name: str, path: str) -> Dataset:
    if os.path.getsize(path) == 0:
        return Dataset(name, pd.DataFrame(), True)
    # Values stay the texts of the file, so keys such as "007" or long numbers match as written.
    frame = pd.read_csv(path, dtype=str, keep_default_na=False)
    return Dataset(name, frame, False)


def read_table_dataset(name: str, path: str) -> Dataset:
    schema = _get_numpy_dtypes_for_table_schema(os.path.join(path, SCHEMA_FILE))
    columns = [column for column, _ in schema]
    rows_path = os.path.join(path, ROWS_FILE)
    is_empty = os.path.getsize(rows_path) == 0
    if is_empty:
        frame = pd.DataFrame(columns=columns, dtype=object)
    else:
        frame = pd.read_csv(rows_path, header=None, names=columns, index_col=False, dtype=str, keep_default_na=False)
    for column, dtype in schema:
        if np.issubdtype(dtype, np.integer):
            frame[column] = nullable_integers(frame[column])
    return Dataset(name, frame, is_empty)


def nullable_integers(texts: pd.Series) -> pd.Series:
    values = [int(text) if is_present(text) else pd.NA for text in texts]
    return pd.Series(pd.array(values, dtype="Int64"), index=texts.index)


def is_present(value) -> bool:
    return not pd.isna(value) and value != ""


def present(values: pd.Series) -> pd.Series:
    """Whether each value is there: neither NULL nor an empty text."""
    mask = values.notna()
    if values.dtype == object:
        mask &= values != ""
    return mask


def complete_rows(frame: pd.DataFrame, columns: List[str]) -> pd.Series:
    """Whether each row has a value in every one of `columns`."""
    mask = pd.Series(True, index=frame.index)
    for column in columns:
        mask &= present(frame[column])
    return mask


# The query.


def single_operation(expression: dict) -> Tuple[str, object]:
    [(operation, argument)] = expression.items()
    return operation, argument


def parse_query(query: dict) -> List[Condition]:
    operation, argument = single_operation(query)
    if operation == "or":
        return [Condition(condition_pairs(item)) for item in argument]
    if operation in ("and", "=="):
        return [Condition(condition_pairs(query))]
    raise MatchNodeError(f"Unsupported operation {operation}")


def condition_pairs(expression: dict) -> List[Tuple[str, str]]:
    operation, argument = single_operation(expression)
    if operation == "==":
        assert len(argument) == 2, "An \"==\" compares exactly two columns"
        left, right = argument
        return [(column_name(left), column_name(right))]
    if operation == "and":
        return [pair for item in argument for pair in condition_pairs(item)]
    raise MatchNodeError(f"Unsupported operation {operation}")


def column_name(operand: dict) -> str:
    operation, reference = single_operation(operand)
    if operation != "var":
        raise MatchNodeError(f"Unsupported operation {operation}")
    # "table.column": the column is the part after the first dot.
    return reference.split(".")[1]


def key_groups(conditions: List[Condition], datasets: List[Dataset]) -> List[KeyGroup]:
    """The left columns of the query belong to the first dataset and the right ones to the
    second; a query written the other way round is taken with the sides swapped, for the
    validation, the statistics and the join alike."""
    left = {left for condition in conditions for left, _ in condition.pairs}
    right = {right for condition in conditions for _, right in condition.pairs}
    first, second = (set(dataset.frame.columns) for dataset in datasets)
    swapped = not (left <= first and right <= second)
    if swapped:
        assert right <= first and left <= second, "The datasets do not hold the columns that the query names"
    groups = []
    for condition in conditions:
        lefts = [left for left, _ in condition.pairs]
        rights = [right for _, right in condition.pairs]
        groups.append(KeyGroup(condition.description(), (rights, lefts) if swapped else (lefts, rights)))
    return groups


# Validation and input statistics.


def validate(dataset: Dataset, columns: List[str]) -> None:
    frame = dataset.frame
    keys = frame.loc[complete_rows(frame, columns), columns]
    group = f"Table {dataset.name}, Group ({','.join(columns)})"
    if keys.empty:
        raise MatchNodeError(f"{group} has no unique values")
    if keys.duplicated().any():
        raise MatchNodeError(f"{group} included non-unique values.")


def input_statistics(dataset: Dataset, group_columns: List[List[str]]) -> List[list]:
    frame = dataset.frame
    rows = [["", "Number of rows", len(frame)]]
    for column in dict.fromkeys(column for columns in group_columns for column in columns):
        values = frame.loc[present(frame[column]), column]
        rows.append([column, "Number of unique keys", int(values.nunique())])
        rows.append([column, "Number of keys without NULLs", len(values)])
    for number, columns in enumerate(group_columns, start=1):
        rows.append([
            f"Compound Key {number} ({','.join(columns)})",
            "Number of compound keys without NULLs",
            int(complete_rows(frame, columns).sum()),
        ])
    return rows


# The join.


def suffixed_sides(datasets: List[Dataset]) -> List[pd.DataFrame]:
    return [dataset.frame.add_suffix(suffix).reset_index(drop=True) for dataset, suffix in zip(datasets, SIDE_SUFFIXES)]


def side_by_side(left: pd.DataFrame, right: pd.DataFrame) -> pd.DataFrame:
    return pd.concat([left.reset_index(drop=True), right.reset_index(drop=True)], axis=1)


def join_keys(frame: pd.DataFrame, columns: List[str], row_label: str) -> pd.DataFrame:
    """The complete keys of `frame` as texts (an integer 7 and a text "7" are one key), with
    the label of the row that holds each."""
    complete = frame.loc[complete_rows(frame, columns), columns]
    keys = pd.DataFrame({f"key{i}": complete[column].astype(str) for i, column in enumerate(columns)})
    keys[row_label] = complete.index
    return keys


def matching_rows(sides: List[pd.DataFrame], columns: Tuple[List[str], List[str]]) -> Tuple[list, list]:
    """The labels of the rows of the two sides that agree on every column pair, in pairs.
    Rows with a missing value in a matching column take no part."""
    left = join_keys(sides[0], columns[0], LEFT_ROW)
    right = join_keys(sides[1], columns[1], RIGHT_ROW)
    pairs = left.merge(right, how="inner", on=[f"key{i}" for i in range(len(columns[0]))])
    return pairs[LEFT_ROW].tolist(), pairs[RIGHT_ROW].tolist()


def match(datasets: List[Dataset], groups: List[KeyGroup]) -> Tuple[pd.DataFrame, List[Stage]]:
    """Runs the conditions in order, each on the rows that the earlier ones left unmatched,
    and returns the matched rows of all of them with the match count of each."""
    sides = suffixed_sides(datasets)
    matches = [side_by_side(sides[0].iloc[0:0], sides[1].iloc[0:0])]
    stages = []
    for group in groups:
        columns = tuple([column + suffix for column in group.columns[i]] for i, suffix in enumerate(SIDE_SUFFIXES))
        left_rows, right_rows = matching_rows(sides, columns)
        matches.append(side_by_side(sides[0].loc[left_rows], sides[1].loc[right_rows]))
        sides = [sides[0].drop(index=left_rows), sides[1].drop(index=right_rows)]
        stages.append(Stage(group.description, len(left_rows)))
    return pd.concat(matches, ignore_index=True), stages


def output_table(datasets: List[Dataset], joined: pd.DataFrame) -> pd.DataFrame:
    """The joined columns under their output names: a column that both inputs have is named
    after its table on each side, every other column keeps its own name. Integer columns
    stay nullable 64-bit integers, so a missing value stays missing."""
    shared = set(datasets[0].frame.columns) & set(datasets[1].frame.columns)
    names = {}
    for dataset, suffix in zip(datasets, SIDE_SUFFIXES):
        for column in dataset.frame.columns:
            names[column + suffix] = f"{column}_{dataset.table_name}" if column in shared else column
    return joined.rename(columns=names)


# Outputs.


def write_csv(file_name: str, rows: List[list]) -> None:
    with open(os.path.join(OUTPUT_DIR, file_name), "w", newline="", encoding="utf-8") as file:
        csv.writer(file).writerows(rows)


def noisy_count(count: int, config: dict, rng: np.random.Generator) -> int:
    """`count` plus the difference of two geometric draws, rounded to a multiple of
    "round" (halves to even)."""
    p = 1 - np.exp(-config["epsilon"] / config["sensitivity"])
    noise = int(rng.geometric(p)) - int(rng.geometric(p))
    step = config["round"]
    return int(np.rint((count + noise) / step)) * step


def result_statistics(result_rows: int, stages: List[Stage], config: dict) -> List[list]:
    rng = np.random.default_rng(NOISE_SEED)
    rows = [["", "Approx. number of rows", noisy_count(result_rows, config, rng)]]
    for number, stage in enumerate(stages, start=1):
        rows.append([
            f"Group {number} ({stage.description})",
            "Approx. number of result rows matched by this condition",
            noisy_count(stage.matched_rows, config, rng),
        ])
    return rows


def write_dry_run(datasets: List[Dataset]) -> None:
    write_sql_data_to_dir(output_table(datasets, side_by_side(*suffixed_sides(datasets))), OUTPUT_DIR)
    open(os.path.join(OUTPUT_DIR, ROWS_FILE), "a").close()


def main() -> None:
    config = read_config()
    datasets = [read_dataset(entry) for entry in config["dependency_paths"]]
    assert len(datasets) == 2, f"A match needs exactly two datasets, not {len(datasets)}"
    if all(dataset.is_empty for dataset in datasets):
        write_dry_run(datasets)
        return
    groups = key_groups(parse_query(config["query"]), datasets)
    for side, dataset in enumerate(datasets):
        for group in groups:
            validate(dataset, group.columns[side])
    for side, dataset in enumerate(datasets):
        write_csv(f"{dataset.table_name}_statistics.csv", input_statistics(dataset, [group.columns[side] for group in groups]))
    joined, stages = match(datasets, groups)
    write_sql_data_to_dir(output_table(datasets, joined), OUTPUT_DIR)
    write_csv(RESULTS_STATISTICS_FILE, result_statistics(len(joined), stages, config))


if __name__ == "__main__":
    with catch_safe_error():
        main()
