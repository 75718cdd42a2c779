"""The datasets of the media insights Spark tests, the same rows on every run: about 1,500
publisher users over the embedding scopes "web" and "app", 12 segments (one row with a null
segment), ages and genders with blanks and nulls, users present only in the matching, and three
audience types of the advertiser: "alpha" and "beta" with well over 150 matched users per scope,
"tiny" with a dozen (suppressed in the statistics), and a few duplicate audience rows.

`ingested(lumq)` ingests them once per process into the Parquet datasets every later
computation reads and computes the relevant users (both with and without embeddings) and the
overlap; its folders are shared by a process's tests."""

import csv
import json
import os
import random

import spark_layer
from result_hash import RESULT_HASH_HASH

NUM_USERS = 1500
NUM_MATCHABLE = 1200  # users u00000 to u01199 have matching ids
MATCHING_ONLY = 40  # matching ids of users outside every other dataset
SEGMENTS = [f"segment {i:02d}" for i in range(12)]
AGES = ("18-24", "25-34", "35-44", "45-54")
GENDERS = ("F", "M")
SCOPES = ("web", "app")
NUM_EMBEDDINGS = 4
AUDIENCE_TYPES = ("alpha", "beta", "tiny")
DUPLICATE_AUDIENCE_ROWS = 15
NULL_SEGMENT_USER = "u00005"
MIN_OVERLAP_SIZE = 150


def user(i):
    return f"u{i:05d}"


def members(audience_type, i):
    """Whether publisher user i belongs to the audience type (alpha: every third, beta: every fifth
    but one, tiny: twelve users)."""
    if audience_type == "alpha":
        return i % 3 == 0
    if audience_type == "beta":
        return i % 5 == 1
    return i in range(2, 2 + 12 * 7, 7)


def scopes_of(i):
    """web for i % 4 in (0, 1, 2), app for i % 4 in (1, 2, 3): half the users in both scopes."""
    return [scope for scope, present in (("web", i % 4 != 3), ("app", i % 4 != 0)) if present]


def rows(scopes=SCOPES, audience_types=AUDIENCE_TYPES):
    """{dataset: rows} of the CSV datasets and the audiences; a room run takes fewer scopes and
    audience types (the same users, fewer models to train)."""
    rng = random.Random(55)
    matching = []
    for i in range(NUM_MATCHABLE):
        matching.append((user(i), f"{user(i)}@mail.example"))
        if i % 7 == 0:
            matching.append((user(i), f"{user(i)}.second@mail.example"))
    matching += [(f"m{k:04d}", f"m{k:04d}@mail.example") for k in range(MATCHING_ONLY)]
    segments = []
    for i in range(NUM_USERS - 100):  # the last 100 users have embeddings and no segment
        chosen = set(rng.sample(SEGMENTS, rng.randint(1, 3)))
        if members("alpha", i) and rng.random() < 0.7:
            chosen.add(SEGMENTS[0])
        segments += [(user(i), s) for s in sorted(chosen)]
    segments.append((NULL_SEGMENT_USER, None))
    demographics = []
    for i in range(NUM_USERS - 50):
        age = rng.choice(AGES + (None, " ")) if i % 9 == 0 else rng.choice(AGES)
        gender = rng.choice((None, " ")) if i % 11 == 0 else rng.choice(GENDERS)
        demographics.append((user(i), age, gender))
    embeddings = []
    for i in range(NUM_USERS):
        for scope in [s for s in scopes_of(i) if s in scopes]:
            values = [rng.gauss(0, 1) for _ in range(NUM_EMBEDDINGS)]
            values[0] += 1.5 * members("alpha", i)
            values[1] += 1.5 * members("beta", i)
            embeddings.append((user(i), scope, *(round(v, 6) for v in values)))
    audiences = []
    for audience_type in audience_types:
        for i in range(NUM_MATCHABLE):
            if members(audience_type, i):
                # alpha knows some users by their second matching id, beta some by both ids
                if i % 7 != 0 or audience_type == "beta" or i % 2:
                    audiences.append((f"{user(i)}@mail.example", audience_type))
                if i % 7 == 0 and (audience_type == "beta" or i % 2 == 0):
                    audiences.append((f"{user(i)}.second@mail.example", audience_type))
        audiences += [(f"adv{k}.{audience_type}@mail.example", audience_type) for k in range(30)]
    audiences += audiences[:DUPLICATE_AUDIENCE_ROWS]
    return {"matching": matching, "segments": segments, "demographics": demographics, "embeddings": embeddings,
            "audiences": audiences}


def csv_text(table):
    """Headerless CSV; None is an empty field, which Spark's reader takes as null."""
    lines = []
    for row in table:
        lines.append(",".join("" if v is None else (f'"{v}"' if isinstance(v, str) and " " in v else str(v))
                              for v in row))
    return "".join(line + "\n" for line in lines)


def write_inputs(folder):
    for name, table in rows().items():
        (folder / f"{name}.csv").write_text(csv_text(table))


def inputs():
    """The folder of the CSV datasets."""
    return spark_layer.fixture("media_insights_inputs", write_inputs)


def expected_overlap(**shape):
    """{(user id, audience type): the smallest of the user's matching ids in that audience}, from
    the rows themselves (`shape`: the arguments of `rows`)."""
    tables = rows(**shape)
    users_by_id = {}
    for user_id, matching_id in tables["matching"]:
        users_by_id.setdefault(matching_id, set()).add(user_id)
    matched = {}
    for matching_id, audience_type in tables["audiences"]:
        for user_id in users_by_id.get(matching_id, ()):
            key = (user_id, audience_type)
            matched[key] = min(matched.get(key, matching_id), matching_id)
    return matched


def matched_users(audience_type, **shape):
    return sorted(u for u, t in expected_overlap(**shape) if t == audience_type)


def ingest(lumq, folder):
    """The ingested datasets, the relevant users of both kinds and the overlap under `folder`."""
    ss = spark_layer.session()
    source = inputs()
    os.environ.setdefault("RESULT_HASH_HASH", RESULT_HASH_HASH)
    temp = folder / "scratch"
    temp.mkdir()
    for name in ("matching", "segments", "demographics", "embeddings"):
        entry = getattr(lumq, f"ingest_{name}")
        (folder / f"ingest_{name}").mkdir()
        entry(output_dir=str(folder / f"ingest_{name}"), ss=ss, csv_path=str(source / f"{name}.csv"),
              temp_dir=str(temp / name))
    (folder / "ingest_audiences").mkdir()
    lumq.ingest_audiences(output_dir=str(folder / "ingest_audiences"), ss=ss, path=str(source / "audiences.csv"),
                          temp_dir=str(temp / "audiences"))
    for name, embeddings in (("relevant_users", True), ("relevant_users_segments_only", False)):
        (folder / name).mkdir()
        lumq.compute_relevant_users(
            output_dir=str(folder / name), ss=ss, segments_path=str(folder / "ingest_segments" / "segments.parquet"),
            embeddings_path=str(folder / "ingest_embeddings" / "embeddings.parquet") if embeddings else None,
            temp_dir=str(temp / name))
    (folder / "overlap_basic").mkdir()
    lumq.overlap_basic(ss=ss, matching_path=str(folder / "ingest_matching" / "matching.parquet"),
                       audiences_path=str(folder / "ingest_audiences" / "audiences.parquet"),
                       min_overlap_size_in_statistics=MIN_OVERLAP_SIZE, output_dir=str(folder / "overlap_basic"),
                       temp_dir=str(temp / "overlap"), add_noise=True)


def ingested(lumq):
    """The folder of the ingested datasets (one folder per computation, named after its node)."""
    return spark_layer.fixture("media_insights_ingested", lambda folder: ingest(lumq, folder))


def paths(folder):
    """The Parquet datasets and JSON files under `ingested()`, by short name."""
    return {"matching": str(folder / "ingest_matching" / "matching.parquet"),
            "segments": str(folder / "ingest_segments" / "segments.parquet"),
            "demographics": str(folder / "ingest_demographics" / "demographics.parquet"),
            "embeddings": str(folder / "ingest_embeddings" / "embeddings.parquet"),
            "audiences": str(folder / "ingest_audiences" / "audiences.parquet"),
            "relevant_users": str(folder / "relevant_users" / "relevant_users.parquet"),
            "relevant_users_segments_only": str(folder / "relevant_users_segments_only" / "relevant_users.parquet"),
            "overlap": str(folder / "overlap_basic" / "overlap.parquet"),
            "overlap_json": str(folder / "overlap_basic" / "overlap.json")}


def training_data(lumq, embeddings=True):
    """The folder of the training data, with the embeddings or, without them, from the segments
    and demographics; prepared once per process."""
    def prepare(folder):
        p = paths(ingested(lumq))
        (folder / "output").mkdir()
        lumq.prepare_training_data(
            ss=spark_layer.session(), segments_file=p["segments"], overlap_file=p["overlap"],
            overlap_statistics_file=p["overlap_json"], matching_file=p["matching"],
            relevant_users_path=p["relevant_users" if embeddings else "relevant_users_segments_only"],
            temp_dir=str(folder / "scratch"), output_dir=str(folder / "output"), demographics_file=p["demographics"],
            embeddings_file=p["embeddings"] if embeddings else None)
    folder = spark_layer.fixture(f"media_insights_training_{'embeddings' if embeddings else 'segments'}", prepare)
    return folder / "output"


def write_json(path, value):
    with open(path, "w") as out:
        json.dump(value, out)
    return str(path)


def read_csv_column(path):
    with open(path, newline="") as rows_file:
        return [row[0] for row in csv.reader(rows_file)]
