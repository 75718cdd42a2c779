"""The package's Spark session, sized from the container's memory, its processors and the
inputs the computation will read."""
import os

from . import utils

__all__ = ["spark_session"]

_DEFAULT_HEAP_SIZE_EXTRA_ROOM_PER_CORE = 256 * utils.MIB
EXECUTOR_POOL_SIZE = 8


def spark_memory(cpu, heap_size=None, heap_size_extra_room=None, heap_size_extra_room_per_core=None):
    """The heap: `heap_size`, else the cgroup memory less the extra room, never below 2 GiB."""
    if heap_size:
        return heap_size
    if heap_size_extra_room is not None:
        extra_room = heap_size_extra_room
    else:
        per_core = heap_size_extra_room_per_core
        extra_room = (per_core if per_core is not None else _DEFAULT_HEAP_SIZE_EXTRA_ROOM_PER_CORE) * cpu
    return max(utils.cgroup_memory() - extra_room, utils.MIN_SPARK_MEMORY)


def computed_settings(input_files=None, heap_size=None, heap_size_extra_room=None,
                      heap_size_extra_room_per_core=None, num_partitions=None, cpu=None):
    cpu = cpu or os.cpu_count() or 1
    memory = spark_memory(cpu, heap_size, heap_size_extra_room, heap_size_extra_room_per_core)
    partitions = num_partitions or (utils.partition_count(utils.largest_input_size(input_files), memory, cpu)
                                    if input_files else utils.DEFAULT_PARTITIONS)
    return [("spark.sql.shuffle.partitions", str(partitions)), ("spark.default.parallelism", str(partitions)),
            ("spark.driver.cores", str(cpu)), ("spark.driver.memory", str(int(memory) // 4096 * 4096))]


def spark_session(temp_dir="/scratch", name="Spark", input_files=None, heap_size=None, heap_size_extra_room=None,
                  heap_size_extra_room_per_core=None, config=(), num_partitions=None):
    """A context manager yielding a local Spark session on every processor."""
    computed = computed_settings(input_files, heap_size, heap_size_extra_room, heap_size_extra_room_per_core,
                                 num_partitions)
    return utils.local_spark_session(
        temp_dir, name, "local[*]", EXECUTOR_POOL_SIZE,
        lambda spark_dir: utils.session_settings(config, computed, spark_dir))
