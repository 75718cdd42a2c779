"""The publisher population: the publisher users, per scope, that later computations consider."""
import os
import shutil

from .error import MediaDcrError
from .logger import get_logger
from .timing import timed, with_timer_report

__all__ = ["compute_relevant_users", "NO_SCOPE"]

NO_SCOPE = "NO_SCOPE"
FILE_NAME = "relevant_users.parquet"


@with_timer_report
@timed("compute_relevant_users")
def compute_relevant_users(output_dir, ss, segments_path, embeddings_path, temp_dir, timer_ref):
    """Every distinct (user, scope) of the embeddings, else every user of the segments under the
    scope "NO_SCOPE"."""
    from pyspark.sql import functions as F

    get_logger().info("Starting with determining relevant publisher user ids")
    if segments_path is None and embeddings_path is None:
        raise MediaDcrError.from_safe("Computing the population of publisher users requires either segments or "
                                      "embeddings information")
    temp_path, output_path = os.path.join(temp_dir, FILE_NAME), os.path.join(output_dir, FILE_NAME)
    with timer_ref.nested("select_distinct"):
        if embeddings_path is not None:
            embeddings = ss.read.parquet(embeddings_path).cache()
            embeddings.select("user_id", "scope").distinct().write.parquet(temp_path)
            shutil.copytree(temp_path, output_path)
            embeddings.unpersist()
        else:
            segments = ss.read.parquet(segments_path)
            users = segments.select("user_id", F.lit(NO_SCOPE).alias("scope")).dropDuplicates(["user_id"])
            users.write.parquet(temp_path)
            shutil.copytree(temp_path, output_path)
