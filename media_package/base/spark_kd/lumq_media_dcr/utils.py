"""File helpers and the sizing and opening of the package's local Spark session."""
import contextlib
import glob
import math
import os
import shutil
import tempfile

from .logger import get_logger

__all__ = []

MIB = 1024 * 1024
GIB = 1024 * MIB
CGROUP_MEMORY_FILES = ("/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes")
ASSUMED_MEMORY = 4 * GIB
MIN_SPARK_MEMORY = 2 * GIB
MIN_PARTITION_SIZE = 32 * MIB
TASKS_PER_PROCESSOR = 3
DEFAULT_PARTITIONS = 200
INGEST_METADATA_SUFFIX = ".ingest-metadata.json"
DATASET_METADATA_SUFFIX = ".dataset-metadata.json"
# Whether every Parquet dataset a function writes into its output folder gets a dataset metadata
# file beside it (`write_dataset_metadata`), in place of the ingest metadata of ingested tables.
DATASET_METADATA_FILES = False
MERGED_FILE_NAME = "__temp-merged.csv"


def write_df_as_single_file(df, path, temp_dir):
    """Writes `df` as one header-less CSV file at `path`, merging Spark's part files (each part is
    deleted once copied, so the merge needs little more disk than the result)."""
    logger = get_logger()
    with tempfile.TemporaryDirectory(dir=temp_dir) as tmp:
        parts_dir = os.path.join(tmp, os.path.basename(path))
        df.write.csv(parts_dir, header=False)
        csv_parts = [os.path.join(parts_dir, name) for name in os.listdir(parts_dir) if name.endswith(".csv")]
        logger.info(f"Will merge {len(csv_parts)} CSV part files")
        temp_merged_path = os.path.join(tmp, MERGED_FILE_NAME)
        with open(temp_merged_path, "wb") as merged:
            for ix, part in enumerate(csv_parts):
                with open(part, "rb") as part_file:
                    shutil.copyfileobj(part_file, merged)
                os.remove(part)
                logger.debug(f"Moved part file '{part}' into '{temp_merged_path}' ({ix + 1} / {len(csv_parts)})")
        shutil.move(temp_merged_path, path)


def write_parquet_via_scratch(df, name, output_dir, temp_dir, **write_options):
    """Writes `df` as the Parquet directory `name` under `temp_dir` first, then copies it whole
    into `output_dir`; returns the output path."""
    output_path = os.path.join(output_dir, name)
    with tempfile.TemporaryDirectory(dir=temp_dir) as tmp:
        temp_output_path = os.path.join(tmp, name)
        writer = df.write
        if "partition_by" in write_options:
            writer = writer.partitionBy(write_options["partition_by"])
        writer.parquet(temp_output_path)
        shutil.copytree(temp_output_path, output_path)
    if DATASET_METADATA_FILES:
        write_dataset_metadata(df.sparkSession, output_path)
    return output_path


def write_dataset_metadata(ss, dataset_path, source=None):
    """Writes NAME.dataset-metadata.json beside the Parquet dataset NAME.parquet at `dataset_path`:
    {"dataset": NAME, "row_count": rows, "columns": [{"name": ..., "type": Spark type}, ...]}, with
    "source", the ingest record of the input file (its type and size), when there is one."""
    import json

    folder, file_name = os.path.split(dataset_path)
    name = file_name.removesuffix(".parquet")
    table = ss.read.parquet(dataset_path)
    document = {"dataset": name, "row_count": table.count(),
                "columns": [{"name": field.name, "type": field.dataType.simpleString()}
                            for field in table.schema.fields]}
    if source is not None:
        document["source"] = source
    with open(os.path.join(folder, name + DATASET_METADATA_SUFFIX), "w") as f:
        json.dump(document, f)


def copy_tree_to_scratch(path, temp_dir, name):
    """A copy of the dataset `path` as `name` under `temp_dir`: a directory of Parquet parts, or
    one Parquet file (as a validated dataset is). The copy that an earlier run left under that
    name is replaced, so that a computation runs again in the same scratch folder."""
    target = os.path.join(temp_dir, name)
    if os.path.isdir(target) and not os.path.islink(target):
        shutil.rmtree(target)
    elif os.path.lexists(target):
        os.remove(target)
    (shutil.copytree if os.path.isdir(path) else shutil.copyfile)(path, target)
    return target


def _metadata_path(path, suffix):
    metadata_path = path.replace(".parquet", suffix)
    return metadata_path if metadata_path != path else None


def ingest_metadata_path(path):
    """The ingest metadata file of the table at `path`, or None when the path names no table."""
    return _metadata_path(path, INGEST_METADATA_SUFFIX)


def path_size(path):
    """A file's bytes, or the bytes of every file below a directory."""
    if os.path.isfile(path):
        return os.path.getsize(path)
    if os.path.isdir(path):
        return sum(os.path.getsize(os.path.join(root, name)) for root, _, names in os.walk(path) for name in names)
    raise ValueError(f"The path {path} is neither a file nor a directory.")


def cgroup_memory(announce=print):
    """The container's memory limit; "max", or a limit beyond the machine's memory (a version 1
    cgroup without a limit holds the largest 64-bit count of pages), is the machine's available
    memory; 4 GiB if unknown, which `announce` tells."""
    import psutil

    for path in CGROUP_MEMORY_FILES:
        if os.path.isfile(path):
            with open(path) as limit_file:
                text = limit_file.read().strip()
            if text == "max":
                return psutil.virtual_memory().available
            try:
                limit = int(text)
            except ValueError:
                break
            return psutil.virtual_memory().available if limit >= psutil.virtual_memory().total else limit
    announce("Unable to determine available memory from cgroup, assuming 4G")
    return ASSUMED_MEMORY


def _parquet_uncompressed_size(path):
    import pyarrow.parquet as pq

    metadata = pq.ParquetFile(path).metadata
    return sum(metadata.row_group(group).column(column).total_uncompressed_size
               for group in range(metadata.num_row_groups) for column in range(metadata.num_columns))


def _parquet_tree_size(path):
    if os.path.isdir(path):
        return sum(_parquet_tree_size(os.path.join(path, entry)) for entry in sorted(os.listdir(path)))
    return _parquet_uncompressed_size(path) if path.endswith(".parquet") else 0


def _recorded_original_size(path):
    """The input file size that the table's ingest metadata, or its dataset metadata's source
    record, holds; None without either."""
    import json

    for suffix, record in ((INGEST_METADATA_SUFFIX, lambda d: d), (DATASET_METADATA_SUFFIX, lambda d: d.get("source"))):
        metadata_path = _metadata_path(path, suffix)
        if metadata_path is None or not os.path.exists(metadata_path):
            continue
        with open(metadata_path) as f:
            source = record(json.load(f))
        if source is None:
            continue
        size = source["orginal_file_size_bytes"]
        get_logger().info(f"Loading original file size from metadata: {size}")
        return size
    return None


def input_size(path):
    """The size a partition count is based on: the size recorded at ingestion, else a Parquet
    input's uncompressed column data, else the bytes; 0 for a path that no longer exists."""
    if not os.path.exists(path):
        return 0
    recorded = _recorded_original_size(path)
    if recorded is not None:
        return recorded
    if path.endswith(".parquet"):
        return _parquet_tree_size(path)
    return path_size(path)


def largest_input_size(input_files):
    sizes = [input_size(match) for pattern in input_files for match in glob.glob(pattern, recursive=True)]
    return max(sizes, default=0)


def partition_count(file_size, spark_memory, cpu):
    """At least 3 tasks a processor for the largest input, no partition below 32 MiB (unless the
    input is smaller) nor above half the Spark memory shared by those tasks; 200 for no input."""
    if file_size == 0:
        return DEFAULT_PARTITIONS
    tasks = TASKS_PER_PROCESSOR * cpu
    max_target_partition_size = max(int(0.5 * spark_memory / tasks) // MIB * MIB, MIN_PARTITION_SIZE)
    target_partition_size = max_target_partition_size
    while int(file_size / target_partition_size) < tasks:
        if target_partition_size / 2 < MIN_PARTITION_SIZE:
            break
        target_partition_size /= 2
    print(f"File size: {file_size}")
    print(f"Max target partition size: {max_target_partition_size}")
    print(f"Target partition size: {target_partition_size}")
    return math.ceil(file_size / target_partition_size)


def session_settings(caller_config, computed, local_dir):
    """The caller's settings in order, then each computed one whose key the caller did not give,
    then "spark.local.dir" unless given."""
    settings = list(caller_config)
    given = {key for key, _ in settings}
    settings += [(key, value) for key, value in computed if key not in given]
    if "spark.local.dir" not in given:
        settings.append(("spark.local.dir", local_dir))
    return settings


def java_options(java_dir):
    return f'-Duser.home="{java_dir}" -Djava.io.tmpdir="{java_dir}"'


@contextlib.contextmanager
def local_spark_session(temp_dir, name, master, pool_size, settings_for, announce=print):
    """A local Spark session whose files lie under `temp_dir`; `settings_for(spark_dir)` gives its
    settings. The session is stopped (errors ignored) and its folders removed when the block ends.
    A session already running in this process is refused: getting it would ignore these settings,
    and stopping it would end its owner's session."""
    from pyspark.sql import SparkSession

    if SparkSession.getActiveSession() is not None:
        raise RuntimeError("A Spark session is already running in this process; the package opens its own")
    java_dir = tempfile.mkdtemp(prefix="java-", dir=temp_dir)
    spark_dir = tempfile.mkdtemp(prefix="spark-", dir=temp_dir)
    session = None
    try:
        settings = settings_for(spark_dir)
        os.environ["SPARK_EXECUTOR_POOL_SIZE"] = str(pool_size)
        os.environ["JDK_JAVA_OPTIONS"] = java_options(java_dir)
        builder = SparkSession.builder.appName(name).master(master)
        for key, value in settings:
            builder = builder.config(key, value)
        announce("Spark settings:\n" + "\n".join(str(setting) for setting in settings))
        session = builder.getOrCreate()
        yield session
    finally:
        if session is not None:
            try:
                session.stop()
            except Exception:
                pass
        shutil.rmtree(spark_dir, ignore_errors=True)
        shutil.rmtree(java_dir, ignore_errors=True)
