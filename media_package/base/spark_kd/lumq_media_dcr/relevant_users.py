"""The publisher users that count: those of the embeddings (per scope), else of the segments,
else of the matching table."""
from .logger import get_logger
from .timing import timed, with_timer_report
from .utils import write_parquet_via_scratch

__all__ = ["NO_SCOPE", "compute_relevant_users"]

NO_SCOPE = "NO_SCOPE"
RELEVANT_USERS_FILE = "relevant_users.parquet"


@with_timer_report
@timed("compute_relevant_users")
def compute_relevant_users(output_dir, ss, matching_path, segments_path, embeddings_path, temp_dir, timer_ref=None):
    from pyspark.sql import functions as F

    get_logger().info("Starting with determining relevant publisher user ids")
    with timer_ref.nested("select_distinct"):
        if embeddings_path is not None:
            relevant = ss.read.parquet(embeddings_path).select("user_id", "scope").distinct()
        else:
            source = segments_path if segments_path is not None else matching_path
            relevant = ss.read.parquet(source).select("user_id").distinct().withColumn("scope", F.lit(NO_SCOPE))
        write_parquet_via_scratch(relevant, RELEVANT_USERS_FILE, output_dir, temp_dir)
