"""The user list of an exclusion-targeting audience: the publisher users outside the overlap of
one audience type."""
from .retarget import _require_audience_type
from .utils import write_df_as_single_file

__all__ = ["exclusion_targeting"]


def exclusion_targeting(overlap_path, matching_path, output_csv_path, audience_type, ss, temp_dir="/scratch"):
    from pyspark.sql import functions as F

    overlap = ss.read.parquet(overlap_path).cache()
    matching = ss.read.parquet(matching_path)
    _require_audience_type(overlap, audience_type)
    audience = overlap.filter(F.col("audience_type") == audience_type).select("user_id")
    users = matching.select("user_id").distinct().subtract(audience).orderBy("user_id")
    write_df_as_single_file(users, output_csv_path, temp_dir)
    overlap.unpersist()
