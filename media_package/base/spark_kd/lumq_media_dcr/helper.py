"""The number of embedding values of an embeddings file or table."""
import csv

from .error import MediaDcrError

__all__ = ["determine_num_embeddings", "determine_num_embeddings_from_data_frame"]

NON_EMBEDDING_COLUMNS = 2  # user id and scope


def determine_num_embeddings(path):
    """The fields of the file's first CSV record minus the user id and scope columns."""
    with open(path, newline="") as f:
        first = next(csv.reader(f, delimiter=",", quotechar='"'), None)
    if first is None:
        raise MediaDcrError.from_safe("Unable to determine number of embeddings")
    count = len(first) - NON_EMBEDDING_COLUMNS
    if count <= 0:
        raise MediaDcrError.from_safe("Number of embeddings cannot be zero")
    return count


def determine_num_embeddings_from_data_frame(embeddings_df):
    return len([c for c in embeddings_df.columns if c.startswith("e")])
