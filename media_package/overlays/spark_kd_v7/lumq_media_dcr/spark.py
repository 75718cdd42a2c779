"""The package's Spark session on a fixed number of local threads, its heap sized from the
container's memory alone."""
import os

from . import utils
from .logger import get_logger

__all__ = ["spark_session"]

MAX_PARTITION_BYTES = 64 * utils.MIB
HEAP_HEAD_ROOM = 2 * utils.GIB
HEAP_SHARE = 0.95


def spark_memory():
    """"SPARK_MEMORY" when set, else 95 % of the cgroup memory less 2 GiB; in whole 4096-byte
    pages, and at least 2 GiB. An unknown cgroup memory is logged at INFO level."""
    if "SPARK_MEMORY" in os.environ:
        memory = int(os.environ["SPARK_MEMORY"])
    else:
        memory = int(HEAP_SHARE * (utils.cgroup_memory(announce=get_logger().info) - HEAP_HEAD_ROOM))
    spark_memory_4096 = memory // 4096 * 4096
    if spark_memory_4096 < utils.MIN_SPARK_MEMORY:
        raise RuntimeError(f"Not enough memory for the JVM (requested {spark_memory_4096}, but minimum is 2G)")
    return spark_memory_4096


def default_settings(parallelism):
    return [("spark.sql.files.maxPartitionBytes", MAX_PARTITION_BYTES), ("spark.driver.cores", str(parallelism)),
            ("spark.driver.memory", str(spark_memory())), ("spark.memory.fraction", "0.4"),
            ("spark.sql.adaptive.coalescePartitions.parallelismFirst", "false")]


def spark_session(temp_dir="/scratch", name="Spark", config=(), parallelism=8):
    """A context manager yielding a local Spark session on `parallelism` threads."""
    computed = default_settings(parallelism)
    return utils.local_spark_session(
        temp_dir, name, f"local[{parallelism}]", parallelism,
        lambda spark_dir: utils.session_settings(config, computed, spark_dir), announce=get_logger().info)
