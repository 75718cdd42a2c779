import csv

from .error import MediaDcrError
from .sql import quote_table_name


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
