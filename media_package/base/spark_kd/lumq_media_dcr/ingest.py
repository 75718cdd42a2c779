"""Ingestion of the room's datasets into Parquet tables with fixed column names, each with a
metadata file recording the size and type of the file it came from (the ingest metadata, or in
the builds that write them the dataset metadata, whose "source" holds the same record)."""
import dataclasses
import json
import os
import shutil
import tempfile

from .helper import determine_num_embeddings
from .logger import get_logger
from .timing import timed, with_timer_report
from . import utils
from .utils import INGEST_METADATA_SUFFIX, ingest_metadata_path, path_size

__all__ = ["NA", "FileMetadata", "ingest_matching", "ingest_segments", "ingest_demographics", "ingest_embeddings",
           "ingest_audiences", "get_logger"]

NA = "N/A"
REPORT_FILE_NAME = "report.json"


@dataclasses.dataclass
class FileMetadata:
    orginal_file_size_bytes: int
    original_file_type: str

    def record(self):
        return {"original_file_type": self.original_file_type,
                "orginal_file_size_bytes": self.orginal_file_size_bytes}

    def store(self, output_dir, name):
        meta_output_path = os.path.join(output_dir, name + INGEST_METADATA_SUFFIX)
        get_logger().info(f"Original file had size {self.orginal_file_size_bytes}, "
                          f"persisting information to '{meta_output_path}'")
        with open(meta_output_path, "w") as f:
            json.dump(self.record(), f)

    @staticmethod
    def load(path):
        with open(path) as f:
            document = json.load(f)
        if set(document) != {"original_file_type", "orginal_file_size_bytes"}:
            raise ValueError(f"The ingest metadata {path} has the keys {sorted(document)}")
        return FileMetadata(orginal_file_size_bytes=document["orginal_file_size_bytes"],
                            original_file_type=document["original_file_type"])

    @staticmethod
    def try_load_for_dataset(path):
        metadata_path = ingest_metadata_path(path)
        if metadata_path is None or not os.path.exists(metadata_path):
            return None
        metadata = FileMetadata.load(metadata_path)
        print(metadata)
        return metadata


def _schema(text_columns, nullable=(), float_columns=()):
    from pyspark.sql.types import DoubleType, StringType, StructField, StructType

    fields = [StructField(c, StringType(), c in nullable) for c in text_columns]
    fields += [StructField(c, DoubleType(), False) for c in float_columns]
    return StructType(fields)


def _write_table(df, name, size, file_type, output_dir, temp_dir):
    """Writes `df` as the table `name`; `size` is its input's, taken before Spark reads the input
    so that a missing input fails with the plain path error."""
    logger = get_logger()
    file_name = name + ".parquet"
    output_path = os.path.join(output_dir, file_name)
    with tempfile.TemporaryDirectory(dir=temp_dir) as tmp:
        temp_output_path = os.path.join(tmp, file_name)
        logger.info(f"Writing data for '{name}' to '{temp_output_path}'")
        df.write.parquet(temp_output_path)
        logger.info(f"Copying written data to '{output_path}'")
        shutil.copytree(temp_output_path, output_path)
        logger.info(f"Finished writing data to '{output_path}'")
    metadata = FileMetadata(orginal_file_size_bytes=size, original_file_type=file_type)
    if utils.DATASET_METADATA_FILES:
        utils.write_dataset_metadata(df.sparkSession, output_path, source=metadata.record())
    else:
        metadata.store(output_dir, name)


def _ingest_csv(ss, name, csv_path, schema, output_dir, temp_dir, size=None):
    size = path_size(csv_path) if size is None else size
    df = ss.read.csv(csv_path, schema=schema, header=False, sep=",")
    _write_table(df, name, size, "csv", output_dir, temp_dir)


@with_timer_report
@timed("ingest_matching")
def ingest_matching(output_dir, ss, csv_path, temp_dir, timer_ref=None):
    _ingest_csv(ss, "matching", csv_path, _schema(["user_id", "matching_id"]), output_dir, temp_dir)


@with_timer_report
@timed("ingest_segments")
def ingest_segments(output_dir, ss, csv_path, temp_dir, timer_ref=None):
    _ingest_csv(ss, "segments", csv_path, _schema(["user_id", "segment"]), output_dir, temp_dir)


@with_timer_report
@timed("ingest_demographics")
def ingest_demographics(output_dir, ss, csv_path, temp_dir, timer_ref=None):
    schema = _schema(["user_id", "age", "gender"], nullable=("age", "gender"))
    _ingest_csv(ss, "demographics", csv_path, schema, output_dir, temp_dir)


def embeddings_columns(num_embeddings):
    return [f"e{i}" for i in range(num_embeddings)]


@with_timer_report
@timed("ingest_embeddings")
def ingest_embeddings(output_dir, ss, csv_path, temp_dir, timer_ref=None):
    size = path_size(csv_path)
    schema = _schema(["user_id", "scope"], float_columns=embeddings_columns(determine_num_embeddings(csv_path)))
    _ingest_csv(ss, "embeddings", csv_path, schema, output_dir, temp_dir, size)


def audiences_report(num_ingested_rows, num_deduplicated_rows):
    return {"audiences": {"num_ingested_rows": num_ingested_rows, "num_deduplicated_rows": num_deduplicated_rows}}


@with_timer_report
@timed("ingest_audiences")
def ingest_audiences(output_dir, ss, path, temp_dir, timer_ref=None):
    size = path_size(path)
    if path.endswith(".parquet"):
        df, file_type = ss.read.parquet(path), "parquet"
    else:
        df, file_type = ss.read.csv(path, schema=_schema(["matching_id", "audience_type"]), header=False), "csv"
    df = df.cache()
    num_rows = df.count()
    deduplicated = df.dropDuplicates().cache()
    num_kept = deduplicated.count()
    _write_table(deduplicated, "audiences", size, file_type, output_dir, temp_dir)
    get_logger().debug(f"Inserted {num_kept} rows for the advertiser dataset"
                       f" ({num_rows - num_kept} rows deduplicated)")
    with open(os.path.join(output_dir, REPORT_FILE_NAME), "w") as f:
        json.dump(audiences_report(num_rows, num_rows - num_kept), f)
    deduplicated.unpersist()
    df.unpersist()
