"""The datasets of the data lab statistics tests and the statistics expected of them, worked out by
hand: the users u1 (two matching ids), u2 and u3, the matching-only user x9, rows without a user
id in every dataset (they belong to no user and change nothing), demographics with a missing and a
blank value. The tables are written as Parquet once per test process (`table_paths`); pyarrow and
Spark are imported only there, so the room tests of the module's own Python can import the
expectations too.

Each edition that carries the statistics differs in a few switches; EDITIONS says, per edition,
which of the expected values below it must give."""

import dataclasses

# The configuration key of each dataset kind.
CONFIG_KEYS = {"matching": "dataset_users", "segments": "dataset_segments", "demographics": "dataset_demographics",
               "embeddings": "dataset_embeddings"}
EMBEDDING_COLUMNS = [f"e{i}" for i in range(10)]
COLUMNS = {"matching": ["user_id", "matching_id"], "segments": ["user_id", "segment"],
           "demographics": ["user_id", "age", "gender"], "embeddings": ["user_id", "scope"] + EMBEDDING_COLUMNS}


def embedding_rows(*users, dimensions=10):
    return [(user, "web") + (0.5,) * dimensions for user in users]


# Every table by name: (kind, rows) or (kind, rows, columns) for one with other columns.
TABLES = {
    "matching": ("matching", [("u1", "m1"), ("u1", "m1b"), ("u2", "m2"), ("x9", "m9"), (None, "m0")]),
    # A blank user id is an id like any other.
    "matching_blank": ("matching", [("u1", "m1"), ("u1", "m1b"), ("u2", "m2"), ("", "mb"), (None, "m0")]),
    "matching_one": ("matching", [("u1", "m1")]),
    "matching_empty": ("matching", []),
    "segments": ("segments", [("u1", "s0"), ("u1", "s1"), ("u2", "s2")] + [("u3", f"s{i}") for i in range(3, 10)]
                 + [(None, "s0")]),
    "segments_one": ("segments", [("u1", "s0")]),
    "segments_empty": ("segments", []),
    "segments_wrong": ("segments", [("u1", "s0", "x")], ["user_id", "segment", "x"]),
    "matching_wrong": ("matching", [("m1", "u1")], ["matching_id", "user_id"]),
    "demographics_wrong": ("demographics", [("u1", "f", "25-34")], ["user_id", "gender", "age"]),
    "embeddings_wrong": ("embeddings", [("u1", "web", 0.5)], ["user_id", "scope", "e1"]),
    "embeddings_two_columns": ("embeddings", [("u1", "web", 0.5, 0.5)], ["user_id", "scope", "e0", "e1"]),
    "demographics": ("demographics", [("u1", "25-34", "f"), ("u2", None, "m"), ("u3", "", ""), ("x9", "18-24", "m"),
                                      (None, "35-44", "f")]),
    # u2 twice: a duplicate user id.
    "embeddings": ("embeddings", embedding_rows("u1", "u2", "u2", None)),
    "embeddings_one_column": ("embeddings", [("u1", "web", 0.5), ("u2", "web", 0.1)], ["user_id", "scope", "e0"]),
    "embeddings_empty": ("embeddings", []),
}

THIRD = 0.3333
ZERO = [0.0, 0.0]
# Segment rows per user among the considered users u1 to u3: u1 2, u2 1, u3 7. Among the matchable
# users u1 and u2 once each, or once per matching row (u1 twice, so 4 rows, of 3 matching rows).
SEGMENTS_PER_USER_ONCE = {"2": [THIRD, 0.5], "1": [THIRD, 0.5], "7": [THIRD, 0.0], "0": ZERO,
                          **{str(k): ZERO for k in range(3, 7)}}
SEGMENTS_PER_USER_PER_ROW = {"2": [THIRD, 0.0], "1": [THIRD, THIRD], "7": [THIRD, 0.0], "0": [0.0, THIRD],
                             "3": ZERO, "4": [0.0, THIRD], "5": ZERO, "6": ZERO}
SHARE_PER_SEGMENT = {f"s{i}": THIRD for i in range(10)}
# u1 (25-34, f), u2 (missing, m), u3 (blank, blank); the rest bucket is 1 minus the others.
# Matchable u1 and u2 (of 2) without the rows that have neither value.
DEMOGRAPHICS_KEPT = {"25-34||f": [THIRD, 0.5], "n/a||m": [THIRD, 0.5], "n/a||n/a": [THIRD, 0.0]}
# u2's row, whose age is missing, left out.
DEMOGRAPHICS_DROPPED = {"25-34||f": [THIRD, 0.5], "n/a||n/a": [0.6667, 0.5]}


@dataclasses.dataclass(frozen=True)
class Edition:
    """An edition carrying the statistics and what its switches make of the datasets."""

    name: str
    # The datasets restricted to the considered users and counted alike (the v6-v10 build), or
    # counted from the user-id frames (the KD builds).
    user_id_frames: bool
    segments_per_user: dict
    demographics: dict
    # With user-id frames: the matching dataset restricted to another's users counts its rows.
    filtered_matching_rows: bool = False

    def main_counts(self):
        """(original, filtered) counts of matching, segments and demographics, in their key order."""
        if not self.user_id_frames:
            return ([("demographics", 4), ("matching", 3), ("segments", 3), ("all", 4)],
                    [("demographics", 3), ("matching", 2), ("segments", 3), ("all", 3)])
        return ([("matching", 3), ("segments", 3), ("demographics", 4), ("all", 4)],
                [("matching", 3 if self.filtered_matching_rows else 2), ("segments", 3), ("demographics", 3),
                 ("all", 3)])


EDITIONS = {
    # data lab v3 and v4 (the SQLite generation's archive)
    "media_insights_v3": Edition("media_insights_v3", False, SEGMENTS_PER_USER_PER_ROW, DEMOGRAPHICS_DROPPED),
    "data_lab_v5": Edition("data_lab_v5", False, SEGMENTS_PER_USER_PER_ROW, DEMOGRAPHICS_KEPT),
    "data_lab_v6": Edition("data_lab_v6", False, SEGMENTS_PER_USER_ONCE, DEMOGRAPHICS_KEPT),
    "data_lab_v11": Edition("data_lab_v11", True, SEGMENTS_PER_USER_ONCE, DEMOGRAPHICS_KEPT, True),
    "data_lab_v13": Edition("data_lab_v13", True, SEGMENTS_PER_USER_ONCE, DEMOGRAPHICS_KEPT),
    "data_lab_v15": Edition("data_lab_v15", True, SEGMENTS_PER_USER_ONCE, DEMOGRAPHICS_KEPT),
}
MAIN_TABLES = {"matching": "matching", "segments": "segments", "demographics": "demographics"}


def main_result(edition):
    """The statistics document of MAIN_TABLES, as (key, value) pairs with the count objects as
    lists of pairs (their key order matters)."""
    original, filtered = edition.main_counts()
    return {"errors": [], "original_number_of_unique_users": original, "filtered_number_of_unique_users": filtered,
            "segments_per_user_distributions": edition.segments_per_user,
            "share_of_users_per_segment_distribution": SHARE_PER_SEGMENT,
            "demographics_distributions": edition.demographics}


def all_datasets_result(filtered_matching):
    """The statistics document of MAIN_TABLES and "embeddings" from the KD builds, whose users u1
    and u2 are considered; `filtered_matching`, the matching dataset's filtered count (u1's two
    rows, or its users)."""
    return {"errors": [],
            "original_number_of_unique_users": [("matching", 3), ("segments", 3), ("embeddings", 2),
                                                ("demographics", 4), ("all", 4)],
            "filtered_number_of_unique_users": [("matching", filtered_matching), ("segments", 2),
                                                ("demographics", 2), ("embeddings", 2), ("all", 2)],
            "segments_per_user_distributions": {"2": [0.5, 0.5], "1": [0.5, 0.5], "0": ZERO},
            "share_of_users_per_segment_distribution": {"s0": 0.5, "s1": 0.5, "s2": 0.5},
            "demographics_distributions": {"25-34||f": [0.5, 0.5], "n/a||m": [0.5, 0.5], "n/a||n/a": ZERO}}


def ordered_counts(result):
    """The result with its two count objects as lists of pairs, to compare their key order too."""
    return {key: list(value.items()) if key.endswith("_of_unique_users") else value for key, value in result.items()}


def write_table(path, name):
    import pyarrow
    import pyarrow.parquet

    kind, rows, *columns = TABLES[name]
    names = columns[0] if columns else COLUMNS[kind]
    types = [pyarrow.float64() if column.startswith("e") and column[1:].isdigit() else pyarrow.string()
             for column in names]
    arrays = [pyarrow.array([row[i] for row in rows], type) for i, type in enumerate(types)]
    pyarrow.parquet.write_table(pyarrow.Table.from_arrays(arrays, names=names), path)


def _write_tables(folder):
    for name in TABLES:
        write_table(folder / f"{name}.parquet", name)


def table_paths():
    """{table name: its Parquet file}, written once per process."""
    import spark_layer

    folder = spark_layer.fixture("data_lab_statistics", _write_tables)
    return {name: folder / f"{name}.parquet" for name in TABLES}
