"""Small synthetic datasets for package tests, the same rows for the same seed. Each generator
returns a list of row tuples; `write_csv` stores them (without header unless given one)."""

import csv
import random

AGES = ("18-24", "25-34", "35-44", "45-54", "55+")
GENDERS = ("female", "male")


def user_ids(count, prefix="u"):
    return [f"{prefix}{i:05d}" for i in range(count)]


def matching(users, seed=0, ids_per_user=(1, 2)):
    """(user_id, matching_id): each user with one or more matching ids (e-mail hashes)."""
    rng = random.Random(seed)
    return [(user, f"{user}-m{k}@example.org") for user in users for k in range(rng.randint(*ids_per_user))]


def segments(users, names, seed=0, per_user=(1, 3)):
    """(user_id, segment): each user in a few distinct segments."""
    rng = random.Random(seed)
    return [(user, segment) for user in users for segment in rng.sample(names, rng.randint(*per_user))]


def demographics(users, seed=0, missing=0.1):
    """(user_id, age, gender), a share `missing` of the values empty."""
    rng = random.Random(seed)

    def value(choices):
        return "" if rng.random() < missing else rng.choice(choices)

    return [(user, value(AGES), value(GENDERS)) for user in users]


def embeddings(users, dimensions, scopes=("scope",), seed=0):
    """(user_id, scope, e0, e1, ...) per user and scope."""
    rng = random.Random(seed)
    return [(user, scope, *(round(rng.uniform(-1, 1), 6) for _ in range(dimensions))) for scope in scopes
            for user in users]


def audiences(matching_rows, audience_types, seed=0, share=0.5):
    """(matching_id, audience_type): a share of the matching ids in each audience type."""
    rng = random.Random(seed)
    return [(matching_id, kind) for kind in audience_types for _, matching_id in matching_rows if rng.random() < share]


def write_csv(path, rows, header=None):
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.writer(f, lineterminator="\n")
        if header:
            writer.writerow(header)
        writer.writerows(rows)
    return path
