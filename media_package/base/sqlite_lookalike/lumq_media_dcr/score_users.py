import datetime
import json
import os

from . import db
from .error import MediaDcrError
from .logger import log, logger
from .sql import quote_identifier

TOP_X_RATIO = 0.3
MIN_SEED_USERS = 100
MIN_COUNTERFACTUAL_USERS = 100
MAX_SCALE_FACTOR = 10
NO_SCOPE = "NO_SCOPE"
MODEL_NAME = "XGB"
UINT8_PREFIXES = ("at_", "s_", "age_", "gender_", "matchable")


def _encoded_table(cursor, table, source, key, codes, prefix):
    """`table` with `user_id` and one column per code: the number of the user's rows of `source`
    whose `key` carries that code."""
    counts = ", ".join(f'SUM(CASE WHEN {quote_identifier(key)} = ? THEN 1 ELSE 0 END) AS '
                       f'{quote_identifier(f"{prefix}{i}")}' for i in range(len(codes)))
    db.execute(cursor, f'CREATE TABLE {quote_identifier(table)} AS SELECT "user_id"{", " if codes else ""}{counts} '
                       f'FROM {source} GROUP BY "user_id"', codes)


def _encoded_demographics(cursor, age_codes, gender_codes):
    columns = [("age", "age_", code) for code in age_codes] + [("gender", "gender_", code) for code in gender_codes]
    counters = {"age_": 0, "gender_": 0}
    parts = []
    for column, prefix, _ in columns:
        parts.append(f'SUM(CASE WHEN {quote_identifier(column)} = ? THEN 1 ELSE 0 END) AS '
                     f'{quote_identifier(f"{prefix}{counters[prefix]}")}')
        counters[prefix] += 1
    selected = "".join(", " + part for part in parts)
    db.execute(cursor, f'CREATE TABLE "demographics_encoded" AS SELECT "user_id"{selected} '
                       f'FROM "demographics"."demographics" GROUP BY "user_id"', [code for _, _, code in columns])


def _codes(cursor, query):
    return [row[0] for row in db.execute(cursor, query).fetchall()]


def _column_names(cursor, table):
    return [row[1] for row in cursor.execute(f"PRAGMA table_info({quote_identifier(table)})").fetchall()]


def prepare_training_data(cursor, db_path, segments_file, merged_db_path, relevant_users_path, matching_db_path,
                          output_dir="/output", demographics_file=None, embeddings_file=None):
    """Writes one training table per scope and `scopes.json` into `output_dir`; returns the
    (audience type, code) pairs in ascending text order."""
    before = datetime.datetime.now()
    use_embeddings = embeddings_file is not None
    feature_tables = []
    num_embeddings = 0
    if use_embeddings:
        db.attach_database(cursor, embeddings_file, "embeddings")
        first = db.execute(cursor, 'SELECT * FROM "embeddings"."embeddings" LIMIT 1').fetchone()
        num_embeddings = len(first) - 2 if first else 0
        population = db.execute(cursor, 'SELECT COUNT(DISTINCT "user_id") FROM "embeddings"."embeddings"').fetchone()[0]
    else:
        db.attach_database(cursor, segments_file, "segments")
        segment_codes = _codes(cursor, 'SELECT "segment" FROM "segments"."segment_map" ORDER BY "segment"')
        _encoded_table(cursor, "segments_encoded", '"segments"."segments"', "segment", segment_codes, "s_")
        population = db.execute(cursor, 'SELECT COUNT(DISTINCT "user_id") FROM "segments"."segments"').fetchone()[0]
        db.detach_database(cursor, "segments")
        db.execute(cursor, 'CREATE INDEX "segements_encoded_user_id_index" ON "segments_encoded" ("user_id")')
        feature_tables.append("segments_encoded")
        if demographics_file is not None:
            db.attach_database(cursor, demographics_file, "demographics")
            age_codes = _codes(cursor, 'SELECT "age" FROM "demographics"."age_mapping" ORDER BY "age"')
            gender_codes = _codes(cursor, 'SELECT "gender" FROM "demographics"."gender_mapping" ORDER BY "gender"')
            _encoded_demographics(cursor, age_codes, gender_codes)
            db.execute(cursor, 'CREATE INDEX "demographics_encoded_user_id_index" ON "demographics_encoded" ("user_id")')
            db.detach_database(cursor, "demographics")
            feature_tables.append("demographics_encoded")

    db.attach_database(cursor, merged_db_path, "merged")
    audience_types = db.execute(cursor, 'SELECT "audience_type_str", "audience_type" FROM "merged"."audience_type_map" '
                                        'ORDER BY "audience_type_str"').fetchall()
    # A user is in an audience once, however many of the user's matching ids the audience holds.
    _encoded_table(cursor, "audiences_encoded", '(SELECT DISTINCT "user_id", "audience_type" FROM "merged"."merged")',
                   "audience_type",
                   [code for _, code in audience_types], "at_")
    db.execute(cursor, 'CREATE INDEX "audiences_encoded_user_id_index" ON "audiences_encoded" ("user_id")')
    db.detach_database(cursor, "merged")

    if use_embeddings:
        scopes = _codes(cursor, 'SELECT DISTINCT "scope" FROM "embeddings"."embeddings" ORDER BY "scope"')
    else:
        scopes = [NO_SCOPE]
    db.attach_database(cursor, matching_db_path, "matching")
    db.attach_database(cursor, relevant_users_path, "relevant_users")

    at_columns = [f"at_{i}" for i in range(len(audience_types))]
    scopes_entries = {}
    for scope_nr, scope in enumerate(scopes):
        if use_embeddings:
            db.execute(cursor, 'CREATE TABLE "scope_users" AS SELECT "user_id" FROM '
                               '"relevant_users"."relevant_publisher_user_ids_by_scope" WHERE "scope" = ?', (scope,))
            if num_embeddings <= 0:
                raise MediaDcrError.from_safe("Number of embeddings must be defined and >0")
            db.execute(cursor, 'CREATE TABLE "embeddings_filtered" AS SELECT * FROM "embeddings"."embeddings" '
                               'WHERE "scope" = ?', (scope,))
            db.execute(cursor, 'CREATE INDEX "embeddings_filtered_user_id_index" ON "embeddings_filtered" ("user_id")')
            features = [(f"e{i}", '"embeddings_filtered"') for i in range(num_embeddings)]
            joins = ['LEFT JOIN "embeddings_filtered" ON "embeddings_filtered"."user_id" = "scope_users"."user_id"']
            feature_sql = [f'{table}.{quote_identifier(name)}' for name, table in features]
        else:
            db.execute(cursor, 'CREATE TABLE "scope_users" AS SELECT "user_id" FROM '
                               '"relevant_users"."relevant_publisher_user_ids"')
            joins, feature_sql = [], []
            for table in feature_tables:
                joins.append(f'LEFT JOIN {quote_identifier(table)} ON {quote_identifier(table)}."user_id" = '
                             f'"scope_users"."user_id"')
                for name in _column_names(cursor, table)[1:]:
                    feature_sql.append(f'COALESCE({quote_identifier(table)}.{quote_identifier(name)}, 0) AS '
                                       f'{quote_identifier(name)}')
        audience_sql = [f'COALESCE("audiences_encoded".{quote_identifier(c)}, 0) AS {quote_identifier(c)}'
                        for c in at_columns]
        selected = ", ".join(['"scope_users"."user_id" AS "user_id"',
                              'CASE WHEN EXISTS (SELECT 1 FROM "matching"."publisher" AS "publisher" '
                              'WHERE "publisher"."user_id" = "scope_users"."user_id") THEN 1 ELSE 0 END AS "matchable"']
                             + audience_sql + feature_sql)
        db.execute(cursor, f'''
            CREATE TABLE "training_data" AS SELECT {selected}
            FROM "scope_users"
            LEFT JOIN "audiences_encoded" ON "audiences_encoded"."user_id" = "scope_users"."user_id"
            {" ".join(joins)}
        ''')
        prematch = db.execute(cursor, 'SELECT COUNT(*) FROM "training_data"').fetchone()[0]
        matched = " OR ".join(f"{quote_identifier(c)} = 1" for c in at_columns) or "0"
        postmatch = db.execute(cursor, f'SELECT COUNT(*) FROM "training_data" WHERE {matched}').fetchone()[0]
        file_name = f"training_data_scope_{scope_nr}.csv"
        cursor.connection.commit()
        db.write_csv_file(db_path, os.path.join(output_dir, file_name), 'SELECT * FROM "training_data";')
        log(f"Wrote {prematch} rows of training data for scope '{scope}'")
        scopes_entries[scope] = {"file": file_name, "columns": _column_names(cursor, "training_data"),
                                 "prematch_count": prematch, "postmatch_count": postmatch,
                                 "audience_type_columns": {text: at_columns[i]
                                                           for i, (text, _) in enumerate(audience_types)}}
        for table in ("training_data", "scope_users", "embeddings_filtered"):
            db.execute(cursor, f"DROP TABLE IF EXISTS {quote_identifier(table)}")
        cursor.connection.commit()

    with open(os.path.join(output_dir, "scopes.json"), "w") as file:
        json.dump({"total_num_users_across_scopes": population, "scopes": scopes_entries}, file)
    db.detach_database(cursor, "matching")
    db.detach_database(cursor, "relevant_users")
    if use_embeddings:
        db.detach_database(cursor, "embeddings")
    for table in ["audiences_encoded"] + feature_tables:
        db.execute(cursor, f"DROP TABLE {quote_identifier(table)}")
    cursor.connection.commit()
    log("Prepared the training data", (before, datetime.datetime.now()))
    return audience_types


def read_training_data(path, columns):
    import numpy as np
    import pandas as pd
    types = {}
    for column in columns:
        if column == "user_id":
            types[column] = str
        elif column.startswith(UINT8_PREFIXES):
            types[column] = np.uint8
        else:
            types[column] = np.float64
    return pd.read_csv(path, header=None, names=columns, dtype=types, keep_default_na=False)


def scale_up(frame, factor):
    """`frame` enlarged by `factor`: whole copies, then a sample of the fractional rest."""
    import pandas as pd
    copies = int(factor)
    extra = int(len(frame) * (factor - copies))
    parts = [frame] * copies
    if extra > 0:
        parts.append(frame.sample(n=extra, replace=False))
    return pd.concat(parts) if parts else frame.iloc[0:0]


def train_model(matchable, target_column, audience_columns, audience_type, scope):
    """The regressor that tells the seed users of `target_column` from the others, or None when
    either class is too small."""
    import pandas as pd
    from xgboost import XGBRegressor
    before = datetime.datetime.now()
    label = matchable[target_column] == 1
    features = [c for c in matchable.columns if c != "user_id" and c not in audience_columns]
    data = matchable[features].assign(label=label)
    seed = data[data["label"]]
    counterfactual = data[~data["label"]]
    if len(seed) < MIN_SEED_USERS:
        logger.warning(f"Not enough matched users in audience type: '{audience_type}' within scope: '{scope}' "
                       "This scope will not be used to train lookalike users for this audience_type ")
        return None
    if len(counterfactual) < MIN_COUNTERFACTUAL_USERS:
        logger.warning(f"Not enough UNMATCHED users in audience type: '{audience_type}' within scope: '{scope}'. "
                       "This scope will not be used to train lookalike users for this audience_type. "
                       "This is EXTREMELY surprising, and usually indicates completely inappropriate input data "
                       "has been used for matching")
        return None
    if len(seed) >= len(counterfactual):
        factor = min(len(seed) / len(counterfactual), MAX_SCALE_FACTOR)
        training = pd.concat([scale_up(counterfactual, factor), seed])
    else:
        ratio = len(counterfactual) / len(seed)
        factor = min(ratio, MAX_SCALE_FACTOR)
        if ratio >= MAX_SCALE_FACTOR:
            rest = counterfactual.sample(n=int(factor * len(seed)), replace=False)
        else:
            rest = counterfactual
        training = pd.concat([scale_up(seed, factor), rest])
    model = XGBRegressor()
    model.fit(training[features], training["label"].astype(int))
    log(f"Trained the model of audience type '{audience_type}' in scope '{scope}'", (before, datetime.datetime.now()))
    return model


def train_models(scopes, audience_types, output_dir, files_to_delete):
    """The model of every scope and audience type (None where there is none) and the scoring
    frame of every scope."""
    models, scoring = {}, {}
    for scope, entry in scopes.items():
        path = os.path.join(output_dir, entry["file"])
        files_to_delete.append(path)
        frame = read_training_data(path, entry["columns"])
        scoring[scope] = frame.drop(columns=["matchable"])
        matchable = frame[frame["matchable"] == 1].drop(columns=["matchable"])
        columns = entry["audience_type_columns"]
        for audience_type in audience_types:
            models[(scope, audience_type)] = train_model(matchable, columns[audience_type], list(columns.values()),
                                                         audience_type, scope)
    return models, scoring


def create_proportual_merge(streams, weights, num_items=None):
    """The items of `streams` merged so that each stream's share follows its weight while it lasts."""
    if num_items is None:
        num_items = sum(len(stream) for stream in streams)
    states = [[0.0, 1.0 / weight, iter(stream)] for stream, weight in zip(streams, weights)]
    emitted = 0
    while emitted < num_items and states:
        state = min(states, key=lambda s: s[0])
        try:
            item = next(state[2])
        except StopIteration:
            states.remove(state)
            continue
        state[0] += state[1]
        emitted += 1
        yield item


def predict_audience_types_and_merge_scopes(scopes, models, audience_types, population, output_dir, scoring):
    target = int(TOP_X_RATIO * population)
    entries = []
    for audience_nr, audience_type in enumerate(audience_types):
        streams, weights = [], []
        for scope, entry in scopes.items():
            model = models.get((scope, audience_type))
            if model is None:
                logger.warning(f"Did not score scope: '{scope}' in audience type: '{audience_type}'. This is usually "
                               "because there were not enough users matched in this scope to train an audience.")
                continue
            weight = (entry["prematch_count"] + entry["postmatch_count"]) / 2 if len(scopes) > 1 else 1
            frame = scoring[scope]
            columns = entry["audience_type_columns"]
            features = [c for c in frame.columns if c != "user_id" and c not in columns.values()]
            scores = model.predict(frame[features])
            ranked = frame.assign(score=scores).sort_values("score", ascending=False)
            streams.append(list(ranked["user_id"][:target]))
            weights.append(weight)
        users = list(dict.fromkeys(create_proportual_merge(streams, weights)))[:target]
        file_name = f"scored-users_audience-{audience_nr}.csv"
        with open(os.path.join(output_dir, file_name), "w") as file:
            file.writelines(f"{user}\n" for user in users)
        entries.append({"path": file_name, "audience_type": audience_type, "model_name": MODEL_NAME,
                        "num_users": len(users), "publisher_population_size": population})
    return entries


def score_users(db_path, output_dir, segments_path, merged_db_path, relevant_users_path, matching_db_path,
                demographics_path=None, embeddings_path=None):
    """Ranks the relevant publisher users by their likeness to each audience type's seed users."""
    cursor, connection = db.create_cursor(db_path, output_dir)
    audience_types = [text for text, _ in prepare_training_data(
        cursor, db_path, segments_path, merged_db_path, relevant_users_path, matching_db_path, output_dir,
        demographics_path, embeddings_path)]
    connection.close()
    scopes_path = os.path.join(output_dir, "scopes.json")
    with open(scopes_path) as file:
        scopes_config = json.load(file)
    files_to_delete = [scopes_path]
    scopes = scopes_config["scopes"]
    models, scoring = train_models(scopes, audience_types, output_dir, files_to_delete)
    entries = predict_audience_types_and_merge_scopes(scopes, models, audience_types,
                                                      scopes_config["total_num_users_across_scopes"], output_dir,
                                                      scoring)
    with open(os.path.join(output_dir, "scored_users.json"), "w") as file:
        json.dump({"scored_users": entries}, file, indent=2)
    for path in files_to_delete:
        logger.info(f"Deleting file: '{path}'")
        os.remove(path)


def _read_scored_users(scored_users_dir):
    with open(os.path.join(scored_users_dir, "scored_users.json")) as file:
        return json.load(file)["scored_users"]


def _first_lines(path, count):
    users = []
    with open(path) as file:
        for line in file:
            if len(users) == count:
                break
            users.append(line.rstrip("\n"))
    return users


def create_activated_audiences(output_dir, scored_users_dir, activated_audiences_path):
    """One user list per activated (audience type, reach) and `activated_audience_users.json`."""
    scored = {entry["audience_type"]: entry for entry in _read_scored_users(scored_users_dir)}
    with open(activated_audiences_path) as file:
        activated = json.load(file)["activated_audiences"]
    handled = set()
    result = []
    for ix, audience in enumerate(activated):
        audience_type = audience["audience_type"]
        if audience_type not in scored:
            raise MediaDcrError.from_safe(f"No set of scored users exists for requested audience type '{audience_type}'")
        reach_percent = audience["reach"]
        assert 0 <= reach_percent <= 100, f"Reach value '{reach_percent}' must be within [0, 100]"
        reach = reach_percent / 100
        if (audience_type, reach) in handled:
            continue
        handled.add((audience_type, reach))
        entry = scored[audience_type]
        num_users = entry["num_users"]
        if num_users == 0:
            logger.warning(f"There are no scored users available for audience '{audience_type}'")
        ratio = num_users / entry["publisher_population_size"] if entry["publisher_population_size"] else 0
        count = int(reach / ratio * num_users) if ratio > 0 else 0
        if count > num_users:
            logger.warning(f"Trying to select {count} users while only {num_users} exist, "
                           f"will select all {num_users} users.")
            count = num_users
        users = _first_lines(os.path.join(scored_users_dir, entry["path"]), count)
        users_file = f"users_{ix}.csv"
        with open(os.path.join(output_dir, users_file), "w") as file:
            file.writelines(f"{user}\n" for user in users)
        result.append({"audience_type": audience_type, "reach": reach_percent, "num_users": len(users),
                       "users_file": users_file})
    with open(os.path.join(output_dir, "activated_audience_users.json"), "w") as file:
        json.dump({"activated_audiences": result}, file, indent=2)


def compute_audience_sizes(output_dir, scored_users_dir):
    """Per audience type, the audience size of every whole reach up to its list's maximum."""
    sizes = []
    for entry in _read_scored_users(scored_users_dir):
        num_users = entry["num_users"]
        ratio = num_users / entry["publisher_population_size"] if entry["publisher_population_size"] else 0
        max_reach = int(round(ratio, 2) * 100)
        for reach in range(1, max_reach + 1):
            sizes.append({"audience_type": entry["audience_type"], "reach": reach,
                          "size": int(reach / 100 / ratio * num_users)})
    with open(os.path.join(output_dir, "audience_sizes.json"), "w") as file:
        json.dump({"audience_sizes": sizes}, file)
