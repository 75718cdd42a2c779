import csv
import datetime
import json
import os

from . import db
from .error import MediaDcrError
from .logger import log
from .sql import create_round_integer_fn


def _num_embeddings(fields):
    if fields is None:
        raise MediaDcrError.from_safe("Unable to determine number of embeddings")
    count = len(fields) - 2
    if count == 0:
        raise MediaDcrError.from_safe("Number of embeddings cannot be zero")
    return count


def determine_num_embeddings(csv_path):
    """The number of embedding values of the CSV file's first row (its fields but the user id
    and the scope)."""
    with open(csv_path, newline="") as file:
        return _num_embeddings(next(csv.reader(file), None))


def determine_num_embeddings_from_table(cursor, table):
    """The same for the first row of an embeddings table."""
    return _num_embeddings(cursor.execute(f"SELECT * FROM {db.quote_identifier(table)} LIMIT 1").fetchone())


BATCH_SIZE = 10000
NA = "N/A"


def read_batches(csv_path, batch_size=BATCH_SIZE):
    """The CSV file's rows (no header row) in lists of at most `batch_size`."""
    with open(csv_path, newline="") as file:
        batch = []
        for row in csv.reader(file):
            batch.append(row)
            if len(batch) == batch_size:
                yield batch
                batch = []
        if batch:
            yield batch


class CodeMap:
    """Codes of texts as they are first met, starting with "N/A" = -1; a new text gets the number
    of entries plus one. Without `code_empty`, an empty text reads as "N/A"."""

    def __init__(self, code_empty=True):
        self.codes = {NA: -1}
        self.code_empty = code_empty

    def code(self, text):
        if not self.code_empty and text == "":
            return -1
        if text not in self.codes:
            self.codes[text] = len(self.codes) + 1
        return self.codes[text]

    def rows(self):
        return [(code, text) for text, code in self.codes.items()]


def timed_ingestion(step):
    def run(*args, **kwargs):
        before = datetime.datetime.now()
        result = step(*args, **kwargs)
        after = datetime.datetime.now()
        log(f"Ingestion took {(after - before).seconds} seconds")
        return result
    return run


def _insert_matching_ids(cursor, ids):
    cursor.executemany('INSERT OR IGNORE INTO "matching_ids" ("matching_id") VALUES (?)', [(i,) for i in ids])


def ingest_matching_data(output_dir, audiences_csv_path, matching_csv_path):
    db_path = os.path.join(output_dir, "matching.db")
    cursor, connection = db.create_cursor(db_path, output_dir)
    db.create_table(cursor, "matching_ids", [("matching_id", "TEXT NOT NULL UNIQUE")])
    db.create_table(cursor, "advertiser", [("matching_id", "INTEGER NOT NULL"), ("audience_type", "INTEGER NOT NULL")])
    db.execute(cursor, 'CREATE INDEX "advertiser_matching_id_index" ON "advertiser" ("matching_id")')
    db.create_table(cursor, "publisher", [("matching_id", "INTEGER NOT NULL PRIMARY KEY"),
                                          ("user_id", "TEXT NOT NULL UNIQUE")], " WITHOUT ROWID")
    db.create_table(cursor, "audience_type_map", [("audience_type", "INTEGER NOT NULL PRIMARY KEY"),
                                                  ("audience_type_str", "TEXT NOT NULL UNIQUE")])
    code_of = 'SELECT rowid FROM "matching_ids" WHERE "matching_id" = ?'
    for batch in read_batches(matching_csv_path):
        _insert_matching_ids(cursor, [row[1] for row in batch])
        cursor.executemany(f'INSERT INTO "publisher" ("user_id", "matching_id") VALUES (?, ({code_of}))', batch)
    audience_types = {}
    for batch in read_batches(audiences_csv_path):
        _insert_matching_ids(cursor, [row[0] for row in batch])
        for row in batch:
            audience_types.setdefault(row[1], len(audience_types) + 1)
        cursor.executemany(f'INSERT INTO "advertiser" ("matching_id", "audience_type") VALUES (({code_of}), ?)',
                           [(row[0], audience_types[row[1]]) for row in batch])
    cursor.executemany('INSERT INTO "audience_type_map" ("audience_type", "audience_type_str") VALUES (?, ?)',
                       [(code, text) for text, code in audience_types.items()])
    db.execute(cursor, 'DROP TABLE "matching_ids"')
    connection.commit()
    connection.close()


def ingest_coded(output_dir, csv_path, file_name, table, columns, maps, code_empty):
    """Ingests rows of a user id and coded texts: `columns` names the table's coded columns and
    `maps` the (map table, key column, text column) of each."""
    cursor, connection = db.create_cursor(os.path.join(output_dir, file_name), output_dir)
    for map_table, key, text in maps:
        db.create_table(cursor, map_table, [(key, "INTEGER NOT NULL PRIMARY KEY"), (text, "TEXT NOT NULL")],
                        " WITHOUT ROWID")
    db.create_table(cursor, table, columns)
    code_maps = [CodeMap(code_empty) for _ in maps]
    placeholders = ", ".join("?" for _ in columns)
    names = ", ".join(db.quote_identifier(name) for name, _ in columns)
    for batch in read_batches(csv_path):
        rows = [[row[0]] + [code_map.code(row[i + 1]) for i, code_map in enumerate(code_maps)] for row in batch]
        cursor.executemany(f"INSERT INTO {db.quote_identifier(table)} ({names}) VALUES ({placeholders})", rows)
    for (map_table, key, text), code_map in zip(maps, code_maps):
        cursor.executemany(f"INSERT INTO {db.quote_identifier(map_table)} ({db.quote_identifier(key)}, "
                           f"{db.quote_identifier(text)}) VALUES (?, ?)", code_map.rows())
    db.execute(cursor, f"CREATE INDEX {db.quote_identifier(table + '_user_id_index')} "
                       f"ON {db.quote_identifier(table)} (\"user_id\")")
    connection.commit()
    connection.close()



def ingest_embeddings_data(output_dir, csv_path):
    num_embeddings = determine_num_embeddings(csv_path)
    db_path = os.path.join(output_dir, "embeddings.db")
    cursor, connection = db.create_cursor(db_path, output_dir)
    columns = [("user_id", "TEXT NOT NULL"), ("scope", "TEXT")] + [(f"e{i}", "REAL") for i in range(num_embeddings)]
    db.create_table(cursor, "embeddings", columns)
    connection.commit()
    db.import_csv_file(db_path, csv_path, "embeddings")
    db.execute(cursor, 'CREATE INDEX "embeddings_scope_index" ON "embeddings" ("scope")')
    connection.commit()
    connection.close()


def compute_merged_users(db_path, relevant_users_path, matching_path, output_dir, round_counts_to, write_statistics):
    """Writes `merged`, the relevant publisher users that share a matching id with an advertiser
    row, and the matching database's `audience_type_map` into the database at `db_path`. With
    `write_statistics`, also `overlap_rounded` and `overlap.json` in `output_dir`: per audience
    type its advertiser size and overlap size, both rounded to `round_counts_to`."""
    cursor, connection = db.create_cursor(db_path, output_dir)
    db.attach(cursor, matching_path, "matching")
    db.attach(cursor, relevant_users_path, "relevant_users")
    db.execute(cursor, '''
        CREATE TABLE "merged" AS
        SELECT "relevant"."user_id" AS "user_id", "advertiser"."matching_id" AS "matching_id",
               "advertiser"."audience_type" AS "audience_type"
        FROM "relevant_users"."relevant_publisher_user_ids" AS "relevant"
        JOIN "matching"."publisher" AS "publisher" ON "publisher"."user_id" = "relevant"."user_id"
        JOIN "matching"."advertiser" AS "advertiser" ON "advertiser"."matching_id" = "publisher"."matching_id"
    ''')
    if write_statistics:
        _write_overlap_statistics(cursor, output_dir, round_counts_to)
    db.execute(cursor, 'CREATE TABLE "audience_type_map" AS SELECT * FROM "matching"."audience_type_map"')
    connection.commit()
    db.detach(cursor, "matching")
    db.detach(cursor, "relevant_users")
    connection.close()


def _write_overlap_statistics(cursor, output_dir, round_counts_to):
    rounded = create_round_integer_fn(round_counts_to)
    db.execute(cursor, f'''
        CREATE TABLE "overlap_rounded" AS
        SELECT "map"."audience_type_str" AS "audience_type", "sizes"."audience_type" AS "audience_type_code",
               {rounded('"sizes"."advertiser_size"')} AS "advertiser_size",
               {rounded('COALESCE("overlaps"."overlap_size", 0)')} AS "overlap_size"
        FROM (SELECT "audience_type", COUNT(DISTINCT "matching_id") AS "advertiser_size"
              FROM "matching"."advertiser" GROUP BY "audience_type") AS "sizes"
        JOIN "matching"."audience_type_map" AS "map" ON "map"."audience_type" = "sizes"."audience_type"
        LEFT JOIN (SELECT "audience_type", COUNT(DISTINCT "matching_id") AS "overlap_size"
                   FROM "merged" GROUP BY "audience_type") AS "overlaps"
               ON "overlaps"."audience_type" = "sizes"."audience_type"
        ORDER BY "sizes"."audience_type"
    ''')
    rows = db.execute(cursor, 'SELECT "audience_type", "advertiser_size", "overlap_size" FROM "overlap_rounded" '
                              'ORDER BY "audience_type_code"').fetchall()
    statistics = {"audience_types": [{"audience_type": audience_type, "advertiser_size": advertiser_size,
                                      "overlap_size": overlap_size}
                                     for audience_type, advertiser_size, overlap_size in rows]}
    with open(os.path.join(output_dir, "overlap.json"), "w") as file:
        json.dump(statistics, file, indent=2)
