# Spark writes parquet here first; the directory is then copied to the output path.
SPARK_STAGING_PATH = "/scratch/temp-dataset-out.parquet"
# The container's memory limit, in the two layouts of control groups, read in this order.
CGROUP_MEMORY_FILES = ("/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes")
MIB = 1024 * 1024


def _get_uncompressed_parquet_size(path):
    """The uncompressed size of the column chunks of a parquet file, or of all parquet files
    below a directory; 0 for anything else."""
    if os.path.isfile(path) and path.endswith(".parquet"):
        import pyarrow.parquet

        metadata = pyarrow.parquet.read_metadata(path)
        return sum(metadata.row_group(group).column(column).total_uncompressed_size
                   for group in range(metadata.num_row_groups)
                   for column in range(metadata.row_group(group).num_columns))
    if os.path.isdir(path):
        return sum(_get_uncompressed_parquet_size(os.path.join(path, entry)) for entry in os.listdir(path))
    return 0


def _path_size(path):
    if path.endswith(".parquet"):
        return _get_uncompressed_parquet_size(path)
    if os.path.isfile(path):
        return os.path.getsize(path)
    if os.path.isdir(path):
        return sum(os.path.getsize(os.path.join(folder, name)) for folder, _, names in os.walk(path) for name in names)
    raise ValueError("The path %s is neither a file nor a directory." % path)


def _get_cgroup_memory():
    """The container's memory limit in bytes; the memory available now when it has none."""
    for path in CGROUP_MEMORY_FILES:
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as file:
                limit = file.read().strip()
            if limit == "max":
                import psutil

                return psutil.virtual_memory().available
            return int(limit)
    print("Unable to determine available memory from cgroup, assuming 4G")
    return 4 * 1024 * 1024 * 1024


def _get_num_partitions(paths, available_memory, cpu_count):
    """Partitions as large as possible while every CPU still gets three tasks, but no larger
    than half the memory shared among those tasks and no smaller than 32 MiB."""
    import math

    file_size = max(_path_size(path) for path in paths)
    if file_size == 0:
        return 200
    min_partition_size = 32 * MIB
    task_per_cpu = 3
    max_target_partition_size = max(
        min_partition_size, int(0.5 * available_memory / (task_per_cpu * cpu_count)) // MIB * MIB)
    target_partition_size = max_target_partition_size
    while int(file_size / target_partition_size) < task_per_cpu * cpu_count:
        if target_partition_size / 2 < min_partition_size:
            break
        target_partition_size = target_partition_size / 2
    print("File size: %s" % file_size)
    print("Max target partition size: %s" % max_target_partition_size)
    print("Target partition size: %s" % target_partition_size)
    return math.ceil(file_size / target_partition_size)


def get_spark_config(files, heap_size_extra_room=2 * 512 * 1024 * 1024):
    """Spark settings for the container: all its memory but the headroom, all its CPUs, and
    partitions sized for the largest of the files."""
    spark_memory = _get_cgroup_memory() - (heap_size_extra_room or 512 * 1024 * 1024)
    spark_memory_4096 = spark_memory // 4096 * 4096
    cpu_count = os.cpu_count() or 1
    num_partitions = _get_num_partitions(files, spark_memory, cpu_count)
    config = [
        ("spark.sql.shuffle.partitions", str(num_partitions)),
        ("spark.default.parallelism", str(num_partitions)),
        ("spark.driver.cores", str(cpu_count)),
        ("spark.driver.memory", str(spark_memory_4096)),
    ]
    print("Spark settings:\n" + "\n".join(str(pair) for pair in config))
    return config


def spark_session_factory():
    """Opens Spark sessions sized for the container and the numbered input."""
    print("Get optimal spark settings")
    settings = get_spark_config([NUMBERED_PATH])

    def open_session():
        from quarlex_util.spark import spark_session

        return spark_session(SCRATCH_DIR, name="Validation", config=settings)

    return open_session


@contextlib.contextmanager
def searched_frame(spark, config):
    """The numbered input, read for the duplicate search and the output."""
    yield read_numbered_with_spark(spark, config)


def write_spark_parquet(frame, output_path):
    import shutil

    frame.drop(ROW_NUM_COLUMN).write.parquet(SPARK_STAGING_PATH)
    shutil.copytree(SPARK_STAGING_PATH, output_path)
