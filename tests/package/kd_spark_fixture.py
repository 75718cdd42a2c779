"""The KD media datasets of the Spark tests: 600 publisher users, the first 300 matchable, two
advertiser audience types that the segments, demographics and embeddings predict (so a model
that scores the right class separates them), written once per process as the room's header-less
CSV inputs and, on request, ingested and joined the way a room's first computations do.

The expected sets of the tests come from the rows here, in plain Python."""

import dataclasses
import json
import os
import random

import datasets
import spark_layer
from kd_package import import_edition
from result_hash import RESULT_HASH_HASH


def edition():
    """The edition the Spark tests run (kd_media_v4), its noise seeded as in a room, its log quiet."""
    os.environ["RESULT_HASH_HASH"] = RESULT_HASH_HASH
    lumq = import_edition("kd_media_v4")
    lumq.get_logger().disabled = True
    return lumq


def read_json(path):
    with open(path) as f:
        return json.load(f)

USERS = datasets.user_ids(600)
MATCHABLE = USERS[:300]
SCOPES = ("app", "web")
SEGMENTS = ("cars", "news", "pets", "sports", "travel")
DIMENSIONS = 3
# Advertiser ids that match no publisher user.
UNMATCHED = [f"nobody{i}@example.org" for i in range(20)]


def index(user):
    return int(user[1:])


def in_shoes(user):
    return index(user) % 2 == 0


def in_bags(user):
    return index(user) % 5 < 2


def matching_rows():
    """One e-mail per matchable user, a second one for every seventh."""
    rows = [(user, f"{user}@example.org") for user in MATCHABLE]
    return rows + [(user, f"{user}-2@example.org") for user in MATCHABLE if index(user) % 7 == 0]


def audience_rows():
    """(matching id, audience type): the shoes and bags users by their first e-mail, a few unmatched
    ids, and one row twice."""
    rows = [(f"{user}@example.org", "shoes") for user in MATCHABLE if in_shoes(user)]
    rows += [(f"{user}@example.org", "bags") for user in MATCHABLE if in_bags(user)]
    rows += [(address, "shoes") for address in UNMATCHED]
    return rows + rows[:1]


def segment_rows():
    """Every eleventh user has none; "sports" mostly goes with shoes, "pets" with bags."""
    rng = random.Random(11)
    rows = []
    for user in USERS:
        if index(user) % 11 == 0:
            continue
        chosen = {s for s in ("cars", "news", "travel") if rng.random() < 0.4}
        if rng.random() < (0.85 if in_shoes(user) else 0.15):
            chosen.add("sports")
        if rng.random() < (0.8 if in_bags(user) else 0.2):
            chosen.add("pets")
        rows += [(user, segment) for segment in sorted(chosen)]
    return rows


def demographic_rows():
    """Every thirteenth user has no row; some values are empty."""
    rng = random.Random(13)
    rows = []
    for user in USERS:
        if index(user) % 13 == 0:
            continue
        age = "" if rng.random() < 0.1 else rng.choice(datasets.AGES)
        gender = "" if rng.random() < 0.1 else ("female" if rng.random() < (0.8 if in_shoes(user) else 0.3) else "male")
        rows.append((user, age, gender))
    return rows


def embedding_rows():
    """(user, scope, e0, e1, e2) per scope; e0 leans to shoes, e1 to bags."""
    rng = random.Random(17)
    rows = []
    for scope in SCOPES:
        for user in USERS:
            lean = (0.8 if in_shoes(user) else -0.8, 0.8 if in_bags(user) else -0.8, 0.0)
            rows.append((user, scope, *(round(lean[d] + rng.gauss(0, 0.6), 6) for d in range(DIMENSIONS))))
    return rows


ROWS = {"matching": matching_rows, "segments": segment_rows, "demographics": demographic_rows,
        "embeddings": embedding_rows, "audiences": audience_rows}


def write_inputs(folder):
    for name, rows in ROWS.items():
        datasets.write_csv(folder / name, rows())


def inputs():
    """The folder of the CSV inputs, named like the room's leaves: matching, segments, ..."""
    return spark_layer.fixture("kd-inputs", write_inputs)


@dataclasses.dataclass
class Prepared:
    """The ingested tables and the first computations' outputs, each in its computation's folder."""
    folder: object

    def path(self, computation, name):
        return str(self.folder / computation / name)


def prepare(lumq):
    """Ingests the inputs and computes the relevant users (with and without embeddings) and the
    overlap without noise, once per process, with the package `lumq`."""

    def write(folder):
        ss = spark_layer.session()
        source = inputs()
        scratch = spark_layer.scratch()
        for name in ("matching", "segments", "demographics", "embeddings"):
            getattr(lumq, f"ingest_{name}")(output_dir=str(_made(folder / f"ingest_{name}")), ss=ss,
                                            csv_path=str(source / name), temp_dir=str(scratch))
        lumq.ingest_audiences(output_dir=str(_made(folder / "ingest_audiences")), ss=ss,
                              path=str(source / "audiences"), temp_dir=str(scratch))
        tables = Prepared(folder)
        for computation, embeddings in (("compute_relevant_users", "embeddings.parquet"),
                                        ("relevant_users_without_embeddings", None)):
            lumq.compute_relevant_users(output_dir=str(_made(folder / computation)), ss=ss,
                                        matching_path=tables.path("ingest_matching", "matching.parquet"),
                                        segments_path=tables.path("ingest_segments", "segments.parquet"),
                                        embeddings_path=embeddings and tables.path("ingest_embeddings", embeddings),
                                        temp_dir=str(scratch))
        lumq.overlap_basic(ss=ss, matching_path=tables.path("ingest_matching", "matching.parquet"),
                           audiences_path=tables.path("ingest_audiences", "audiences.parquet"),
                           output_dir=str(_made(folder / "compute_overlap")), temp_dir=str(scratch), add_noise=False)

    return Prepared(spark_layer.fixture("kd-prepared", write))


def _made(folder):
    folder.mkdir(parents=True, exist_ok=True)
    return folder


# What the rows say, in plain Python.
def matchable_users():
    return {user for user, _ in matching_rows()}


def overlap_users(audience_type):
    members = {m for m, kind in audience_rows() if kind == audience_type}
    return {user for user, m in matching_rows() if m in members}


def segments_of():
    found = {}
    for user, segment in segment_rows():
        found.setdefault(user, set()).add(segment)
    return found


def demographics_of():
    return {user: (age, gender) for user, age, gender in demographic_rows()}
