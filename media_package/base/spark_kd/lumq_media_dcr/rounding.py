"""Buckets of published counts, decimals of shares and the Laplace noise of counts."""
import os

__all__ = ["SEGMENT_ROUNDING", "AUDIENCE_ROUNDING", "ROUND_FLOATS_TO", "round_audience_size", "round_segment_size",
           "make_round_audience_size_sql", "make_round_segment_size_sql", "make_add_noise_fn", "result_hash_seed"]

SEGMENT_ROUNDING = 50
AUDIENCE_ROUNDING = 100
ROUND_FLOATS_TO = 3
NOISE_SCALE = 10.0


def _round_to_bucket(value, bucket):
    if bucket <= 1:
        return value
    return int(round(value / bucket) * bucket)


def round_audience_size(value, bucket=AUDIENCE_ROUNDING):
    """`value` to the nearest multiple of `bucket`, halves to even (50 gives 0, 150 gives 200)."""
    return _round_to_bucket(value, bucket)


def round_segment_size(value, bucket=SEGMENT_ROUNDING):
    return _round_to_bucket(value, bucket)


def _make_round_sql(factor):
    def round_column(column):
        from pyspark.sql import functions as F

        if factor <= 1:
            return column
        return (F.bround(column / F.lit(factor), 0) * F.lit(factor)).cast("int")

    return round_column


def make_round_audience_size_sql(factor=AUDIENCE_ROUNDING):
    return _make_round_sql(factor)


def make_round_segment_size_sql(factor=SEGMENT_ROUNDING):
    return _make_round_sql(factor)


def result_hash_seed():
    """The first four bytes of the hexadecimal "RESULT_HASH_HASH", read little-endian; None unset."""
    value = os.environ.get("RESULT_HASH_HASH")
    if value is None:
        return None
    return int.from_bytes(bytes.fromhex(value)[:4], "little")


def make_add_noise_fn(add_noise, seed=None):
    """(noise, its Spark UDF): max(v + Laplace(0, 10), 0) rounded half to even, or the identity.
    The process-wide numpy generator is seeded from "RESULT_HASH_HASH", then from `seed`."""
    import numpy as np

    task_seed = result_hash_seed()
    if task_seed is not None:
        np.random.seed(task_seed)
    if seed is not None:
        np.random.seed(seed)

    def noise(value):
        if not add_noise:
            return value
        return int(round(max(value + np.random.laplace(0.0, NOISE_SCALE), 0)))

    return noise, _noise_udf(noise)


def _noise_udf(noise):
    try:
        from pyspark.sql import functions as F
        from pyspark.sql.types import IntegerType
    except ImportError:
        return None
    return F.udf(noise, IntegerType())
