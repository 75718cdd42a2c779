"""The user list of a retargeting audience: the matched users of one audience type."""
from .error import MediaDcrError
from .utils import write_df_as_single_file

__all__ = ["retargeting"]


def _require_audience_type(overlap, audience_type):
    present = {r["audience_type"] for r in overlap.select("audience_type").distinct().collect()}
    if audience_type not in present:
        raise MediaDcrError.from_safe(f"Audience type '{audience_type}' does not exist")


def retargeting(overlap_path, output_csv_path, audience_type, ss, temp_dir="/scratch"):
    from pyspark.sql import functions as F

    overlap = ss.read.parquet(overlap_path).cache()
    _require_audience_type(overlap, audience_type)
    users = overlap.filter(F.col("audience_type") == audience_type).select("user_id").orderBy("user_id")
    write_df_as_single_file(users, output_csv_path, temp_dir)
    overlap.unpersist()
