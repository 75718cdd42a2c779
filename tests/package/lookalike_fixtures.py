"""Encoded databases in the layout the ingestion, relevant users and overlap computations write,
built directly from user lists, and scored users directories, for the lookalike and activation tests."""

import json
import random
import sqlite3


def _database(path, statements):
    connection = sqlite3.connect(path)
    for statement, rows in statements:
        if rows is None:
            connection.execute(statement)
        else:
            connection.executemany(statement, rows)
    connection.commit()
    connection.close()
    return path


def _map_rows(names):
    return [(code, name) for code, name in enumerate(names, start=1)]


def segments_db(path, segments_by_user):
    """segments.db: segment_map (codes 1.. and -1 for "N/A"), segments (user_id, code)."""
    names = sorted({s for segments in segments_by_user.values() for s in segments})
    codes = {name: code for code, name in _map_rows(names)}
    return _database(path, [
        ("CREATE TABLE segment_map (segment TEXT)", None),
        ("INSERT INTO segment_map (rowid, segment) VALUES (?, ?)", _map_rows(names) + [(-1, "N/A")]),
        ("CREATE TABLE segments (user_id TEXT, segment INTEGER)", None),
        ("INSERT INTO segments VALUES (?, ?)", [(u, codes[s]) for u, ss in segments_by_user.items() for s in ss]),
    ])


def demographics_db(path, demographics_by_user):
    """demographics.db: age_map and gender_map (-1 "N/A", then codes from 0), demographics."""
    ages = sorted({a for a, _ in demographics_by_user.values() if a})
    genders = sorted({g for _, g in demographics_by_user.values() if g})
    age_codes = {a: i for i, a in enumerate(ages)}
    gender_codes = {g: i for i, g in enumerate(genders)}
    return _database(path, [
        ("CREATE TABLE age_map (age TEXT)", None),
        ("INSERT INTO age_map (rowid, age) VALUES (?, ?)", [(-1, "N/A")] + [(i, a) for a, i in age_codes.items()]),
        ("CREATE TABLE gender_map (gender TEXT)", None),
        ("INSERT INTO gender_map (rowid, gender) VALUES (?, ?)",
         [(-1, "N/A")] + [(i, g) for g, i in gender_codes.items()]),
        ("CREATE TABLE demographics (user_id TEXT, age INTEGER, gender INTEGER)", None),
        ("INSERT INTO demographics VALUES (?, ?, ?)",
         [(u, age_codes.get(a, -1), gender_codes.get(g, -1)) for u, (a, g) in demographics_by_user.items()]),
    ])


def embeddings_db(path, rows):
    """embeddings.db from (user_id, scope, e0, ...) rows, stored by scope, then user."""
    dimensions = len(rows[0]) - 2
    columns = ", ".join(f"e{i} REAL" for i in range(dimensions))
    return _database(path, [
        (f"CREATE TABLE embeddings (user_id TEXT, scope TEXT, {columns})", None),
        (f"INSERT INTO embeddings VALUES ({', '.join('?' * (dimensions + 2))})", sorted(rows, key=lambda r: r[1::-1])),
    ])


def relevant_users_db(path, users, scopes_by_user=None):
    statements = [("CREATE TABLE relevant_publisher_user_ids (user_id TEXT)", None),
                  ("INSERT INTO relevant_publisher_user_ids VALUES (?)", [(u,) for u in users])]
    if scopes_by_user is not None:
        statements += [("CREATE TABLE relevant_publisher_user_ids_by_scope (user_id TEXT, scope TEXT)", None),
                       ("INSERT INTO relevant_publisher_user_ids_by_scope VALUES (?, ?)",
                        [(u, s) for u, scopes in scopes_by_user.items() for s in scopes])]
    return _database(path, statements)


def matching_db(path, matchable_users):
    """matching.db: publisher (user_id, matching_id code), one id per matchable user."""
    return _database(path, [("CREATE TABLE publisher (user_id TEXT, matching_id INTEGER)", None),
                            ("INSERT INTO publisher VALUES (?, ?)", [(u, i) for i, u in enumerate(matchable_users)])])


def overlap_db(path, audiences, matched_by_audience):
    """overlap.db: audience_type_map (codes 1.. in the order given) and matched rows."""
    codes = {name: code for code, name in _map_rows(audiences)}
    return _database(path, [
        ("CREATE TABLE audience_type_map (audience_type TEXT)", None),
        ("INSERT INTO audience_type_map (rowid, audience_type) VALUES (?, ?)", _map_rows(audiences)),
        ("CREATE TABLE matched (user_id TEXT, audience_type INTEGER, matching_id INTEGER)", None),
        ("INSERT INTO matched VALUES (?, ?, 0)", [(u, codes[a]) for a, users in matched_by_audience.items()
                                                 for u in users]),
    ])


def learnable_population(count, seed_share=0.2, seed=0):
    """(users, segments by user, seed users): seed users mostly hold segment "sports", the others "news"."""
    rng = random.Random(seed)
    users = [f"u{i:05d}" for i in range(count)]
    seeds = {u for u in users if rng.random() < seed_share}
    segments = {u: (["sports"] if (u in seeds) == (rng.random() < 0.9) else ["news"]) + ["all"] for u in users}
    return users, segments, seeds


def scored_users_dir(folder, entries, model_name=None):
    """A scored users directory: per (audience, [(user, score, in_overlap), ...], population, extra
    keys) a scored users file and its scored_users.json entry; with `model_name`, the entries are
    the results of that one model type."""
    infos = []
    for number, (audience, rows, population, extra) in enumerate(entries, start=1):
        name = f"scored-users_audience-{number}.csv"
        with open(folder / name, "w") as f:
            f.writelines(",".join(str(v) for v in row) + "\n" for row in rows)
        infos.append({"path": name, "audience_type": audience, "model_name": "XGB", "num_users": len(rows),
                      "publisher_population_size": population, "model_quality": None, **extra})
    if model_name is not None:
        infos = [{"model_name": model_name, "results": infos}]
    (folder / "scored_users.json").write_text(json.dumps({"scored_users": infos}, indent=2))
    return folder
