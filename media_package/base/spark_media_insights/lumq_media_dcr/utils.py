"""Sizing of the Spark session from the container's memory, its processors and the inputs, and a
data frame written as one CSV file."""
import math
import multiprocessing
import os
import shutil
import tempfile

import psutil

MIB = 1024 * 1024
GIB = 1024 * MIB
CGROUP_MEMORY_FILES = ("/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes")
ASSUMED_MEMORY = 4 * GIB
MIN_HEAP_SIZE_EXTRA_ROOM = 512 * MIB
MIN_PARTITION_SIZE = 32 * MIB
TASKS_PER_PROCESSOR = 3
DEFAULT_PARTITIONS = 200


def _get_cgroup_memory():
    """The container's memory limit in bytes; "max" is the memory the system has available, and so
    is a limit beyond the machine's memory (cgroup v1 writes "no limit" as a number near 2**63,
    which no Java heap can be given)."""
    for path in CGROUP_MEMORY_FILES:
        if os.path.isfile(path):
            with open(path) as limit_file:
                text = limit_file.read().strip()
            memory = psutil.virtual_memory()
            if text == "max" or int(text) > memory.total:
                return memory.available
            return int(text)
    print("Unable to determine available memory from cgroup, assuming 4G")
    return ASSUMED_MEMORY


def _parquet_file_size(path):
    import pyarrow.parquet as pq

    metadata = pq.ParquetFile(path).metadata
    return sum(metadata.row_group(group).column(column).total_uncompressed_size
               for group in range(metadata.num_row_groups) for column in range(metadata.num_columns))


def _get_uncompressed_parquet_size(path):
    """The uncompressed column data of a parquet file, or of the parquet files below a directory."""
    if os.path.isdir(path):
        return sum(_get_uncompressed_parquet_size(os.path.join(path, entry)) for entry in sorted(os.listdir(path)))
    if os.path.isfile(path) and path.endswith(".parquet"):
        return _parquet_file_size(path)
    return 0


def input_size(path):
    """A parquet input's uncompressed column data (0 when it does not exist), another's bytes."""
    if path.endswith(".parquet"):
        return _get_uncompressed_parquet_size(path)
    if os.path.isfile(path):
        return os.path.getsize(path)
    if os.path.isdir(path):
        return sum(os.path.getsize(os.path.join(root, name)) for root, _, names in os.walk(path) for name in names)
    raise ValueError(f"The path {path} is neither a file nor a directory.")


def partition_count(file_size, spark_memory, processors):
    """At least 3 tasks a processor for the largest input, no partition below 32 MiB nor above
    half the Spark memory shared by those tasks; 200 for an empty input."""
    if file_size == 0:
        return DEFAULT_PARTITIONS
    tasks = TASKS_PER_PROCESSOR * processors
    max_target_partition_size = max(MIN_PARTITION_SIZE, int(0.5 * spark_memory / tasks) // MIB * MIB)
    target_partition_size = max_target_partition_size
    while int(file_size / target_partition_size) < tasks and target_partition_size / 2 >= MIN_PARTITION_SIZE:
        target_partition_size /= 2
    print(f"File size: {file_size}")
    print(f"Max target partition size: {max_target_partition_size}")
    print(f"Target partition size: {target_partition_size}")
    return math.ceil(file_size / target_partition_size)


def _get_num_partitions(paths, available_memory, cpu_count):
    """The partition count for the largest of `paths`; no path counts as an empty input, so that a
    computation without inputs reaches its own error."""
    return partition_count(max((input_size(path) for path in paths), default=0), available_memory, cpu_count)


def get_spark_config(files, heap_size_extra_room=2 * 512 * MIB):
    """The Spark settings for a run over `files`: partitions, driver cores and memory."""
    limit = _get_cgroup_memory()
    extra_room = heap_size_extra_room or MIN_HEAP_SIZE_EXTRA_ROOM
    spark_memory = limit - extra_room
    if spark_memory < 4096:
        raise ValueError(f"The memory limit of {limit} bytes leaves no memory for the Spark driver "
                         f"after {extra_room} bytes of head room")
    driver_memory = spark_memory // 4096 * 4096
    processors = multiprocessing.cpu_count()
    partitions = _get_num_partitions(files, spark_memory, processors)
    settings = [("spark.sql.shuffle.partitions", str(partitions)), ("spark.default.parallelism", str(partitions)),
                ("spark.driver.cores", str(processors)), ("spark.driver.memory", str(driver_memory))]
    print("Spark settings:")
    for setting in settings:
        print(setting)
    return settings


def write_df_as_single_file(df, path, temp_dir):
    """Writes the data frame as one CSV file without header line at `path`."""
    with tempfile.TemporaryDirectory(dir=temp_dir) as scratch:
        written = os.path.join(scratch, os.path.basename(path))
        df.coalesce(1).write.csv(written, header=False)
        parts = [name for name in os.listdir(written) if name.endswith(".csv")]
        assert len(parts) == 1, f"expected one CSV part file, found {len(parts)}"
        shutil.move(os.path.join(written, parts[0]), path)
