"""Ingestion of the room's datasets into parquet datasets that every later computation reads.
Values are kept as they come; only the audiences lose exact duplicate rows."""
import json
import os
import shutil

from .helper import determine_num_embeddings
from .logger import get_logger
from .timing import timed, with_timer_report

__all__ = ["NA", "get_logger", "ingest_matching", "ingest_segments", "ingest_demographics", "ingest_embeddings",
           "ingest_audiences"]

NA = "N/A"
REPORT_FILE_NAME = "report.json"


def _schema(columns):
    """A schema of (name, is the type text, nullable) columns: text or 64-bit floats. Spark's CSV
    reader enforces neither the types nor the nullability: a value it cannot read becomes null."""
    from pyspark.sql.types import DoubleType, StringType, StructField, StructType

    return StructType([StructField(name, StringType() if text else DoubleType(), nullable)
                       for name, text, nullable in columns])


def _write_and_copy(df, temp_path, output_path, timer_ref, log=False):
    """Writes the dataset under the temporary folder, then copies it whole into the output folder."""
    if log:
        get_logger().info(f"Writing segments data to '{temp_path}'")
    with timer_ref.nested("import_data"):
        df.write.parquet(temp_path)
    if log:
        get_logger().info(f"Copying written data to '{output_path}'")
    shutil.copytree(temp_path, output_path)


def _ingest_csv(ss, csv_path, columns, file_name, output_dir, temp_dir, timer_ref, log=False):
    df = ss.read.csv(csv_path, schema=_schema(columns), header=False, sep=",", quote='"')
    _write_and_copy(df, os.path.join(temp_dir, file_name), os.path.join(output_dir, file_name), timer_ref, log)


@with_timer_report
@timed("ingest_matching")
def ingest_matching(output_dir, ss, csv_path, temp_dir, timer_ref):
    _ingest_csv(ss, csv_path, [("user_id", True, False), ("matching_id", True, False)], "matching.parquet",
                output_dir, temp_dir, timer_ref)


@with_timer_report
@timed("ingest_segments")
def ingest_segments(output_dir, ss, csv_path, temp_dir, timer_ref):
    _ingest_csv(ss, csv_path, [("user_id", True, False), ("segment", True, False)], "segments.parquet",
                output_dir, temp_dir, timer_ref, log=True)


@with_timer_report
@timed("ingest_demographics")
def ingest_demographics(output_dir, ss, csv_path, temp_dir, timer_ref):
    _ingest_csv(ss, csv_path, [("user_id", True, False), ("age", True, True), ("gender", True, True)],
                "demographics.parquet", output_dir, temp_dir, timer_ref)


def embeddings_columns(num_embeddings):
    """(name, is text, nullable) of the embeddings columns: user_id, scope, e0, e1, ..."""
    return [("user_id", True, False), ("scope", True, False)] + [(f"e{i}", False, False)
                                                                 for i in range(num_embeddings)]


@with_timer_report
@timed("ingest_embeddings")
def ingest_embeddings(output_dir, ss, csv_path, temp_dir, timer_ref):
    columns = embeddings_columns(determine_num_embeddings(csv_path))
    _ingest_csv(ss, csv_path, columns, "embeddings.parquet", output_dir, temp_dir, timer_ref)


def ingestion_report(num_ingested_rows, num_deduplicated_rows):
    """The text of report.json."""
    return json.dumps({"audiences": {"num_ingested_rows": num_ingested_rows,
                                     "num_deduplicated_rows": num_deduplicated_rows}})


@with_timer_report
@timed("ingest_audiences")
def ingest_audiences(output_dir, ss, path, temp_dir, timer_ref):
    if path.endswith(".parquet"):
        df = ss.read.parquet(path).cache()
    else:
        df = ss.read.csv(path, schema=_schema([("matching_id", True, False), ("audience_type", True, False)]),
                         header=False, sep=",", quote='"').cache()
    num_rows = df.count()
    deduplicated = df.dropDuplicates().cache()
    num_advertiser_rows = deduplicated.count()
    df.unpersist()
    _write_and_copy(deduplicated, os.path.join(temp_dir, "dataset.parquet"),
                    os.path.join(output_dir, "audiences.parquet"), timer_ref)
    deduplicated.unpersist()
    get_logger().debug(f"Inserted {num_advertiser_rows} rows for the advertiser dataset"
                       f" ({num_rows - num_advertiser_rows} rows deduplicated)")
    with open(os.path.join(output_dir, REPORT_FILE_NAME), "w") as report:
        report.write(ingestion_report(num_rows, num_rows - num_advertiser_rows))
