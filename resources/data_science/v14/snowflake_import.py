"""Imports a Snowflake table into the room: downloads every file of the table's stage into one output file and
writes the table's schema beside it, as the length-delimited TableSchema of compute_sql.proto.

Names from the configuration reach Snowflake only as quoted identifiers or string literals, and a downloaded file
is read and removed only directly inside the scratch directory."""
import dataclasses
import json
import os
import re
import sys

import snowflake.connector
from google.protobuf.message import Message

INPUT_DIR = "/input"
OUTPUT_DIR = "/output"
SCRATCH_DIR = "/scratch"

sys.path.append(INPUT_DIR + "/code")
import compute_sql_pb2  # noqa: E402

CONFIG_FILE = INPUT_DIR + "/code/snowflake-config"
OUTPUT_FILE_PATH = OUTPUT_DIR + "/dataset.csv"
TYPES_FILE_PATH = OUTPUT_DIR + "/types"
# The default size of a file in a Snowflake stage.
CHUNK_SIZE_BYTES = 16 * 1024 * 1024


@dataclasses.dataclass
class SnowflakeConfig:
    warehouseName: str
    databaseName: str
    schemaName: str
    tableName: str
    stageName: str
    credentialsDependency: str


@dataclasses.dataclass
class SnowflakeCredentials:
    username: str
    password: str
    accountId: str


def read_record(record_type, path):
    """The JSON object in `path` as a `record_type`; it must hold exactly the record's keys. Values are never
    quoted in the error, as the credentials file holds a password."""
    with open(path, encoding="utf-8") as file:
        values = json.load(file)
    if not isinstance(values, dict):
        raise ValueError(f"{path} does not hold a JSON object")
    keys = [field.name for field in dataclasses.fields(record_type)]
    missing = [key for key in keys if key not in values]
    unknown = [key for key in values if key not in keys]
    if missing or unknown:
        raise ValueError(f"{path} does not hold the keys of {record_type.__name__}: missing {missing}, "
                         f"unknown {unknown}")
    return record_type(**values)


# One part of a Snowflake object reference: a plain identifier or a double-quoted one.
IDENTIFIER_PART = re.compile('([A-Za-z_][A-Za-z0-9_$]*)|("(?:[^"]|"")+")')


def quote_identifier(text):
    return '"' + text.replace('"', '""') + '"'


def reference_parts(name):
    """The parts of `name` read as an object reference (parts joined by dots), each quoted so that it names what
    Snowflake resolves it to (a plain part is stored upper-cased); None when `name` does not read as one."""
    parts = []
    position = 0
    while True:
        part = IDENTIFIER_PART.match(name, position)
        if not part:
            return None
        plain, quoted = part.groups()
        parts.append(quoted or quote_identifier(plain.upper()))
        position = part.end()
        if position == len(name):
            return parts
        if name[position] != ".":
            return None
        position += 1


def object_reference(name):
    """`name` as an object reference in which every part is quoted; a name that does not read as a reference is
    one identifier, taken letter for letter."""
    parts = reference_parts(name)
    return ".".join(parts) if parts else quote_identifier(name)


def string_literal(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def list_stage(cursor, stage_name):
    """The paths of the stage's files, in the order Snowflake lists them."""
    cursor.execute("LIST @" + object_reference(stage_name))
    return [row[0] for row in cursor.fetchall()]


def scratch_path(staged_path):
    """Where GET leaves the staged file: the scratch directory and the path's last component. A path whose last
    component is no file name is refused, so that nothing outside the scratch directory is read or removed."""
    name = staged_path.rsplit("/", 1)[-1]
    if name in ("", ".", "..") or "\0" in name:
        raise ValueError(f"Staged file {staged_path!r} has no file name")
    return SCRATCH_DIR + "/" + name


def append_file(output, path):
    with open(path, "rb") as file:
        while chunk := file.read(CHUNK_SIZE_BYTES):
            output.write(chunk)


def download_stage(cursor, staged_paths):
    """Concatenates the staged files, byte for byte and in order, into the output file."""
    with open(OUTPUT_FILE_PATH, "wb") as output:
        for staged_path in staged_paths:
            local_path = scratch_path(staged_path)
            cursor.execute("GET " + string_literal("@" + staged_path) + " " + string_literal("file://" + SCRATCH_DIR))
            if not os.path.isfile(local_path):
                raise FileNotFoundError("File " + local_path + " does not exist")
            append_file(output, local_path)
            os.remove(local_path)


STRING_MARKERS = ("VARCHAR", "CHAR", "CHARACTER", "STRING", "TEXT")
INTEGER_MARKERS = ("INT", "INTEGER", "BIGINT", "SMALLINT", "TINYINT", "BYTEINT")
FLOAT_MARKERS = ("DECIMAL", "NUMERIC", "FLOAT", "FLOAT4", "FLOAT8", "DOUBLE", "DOUBLE PRECISION", "REAL")
NUMBER_TYPE = re.compile("NUMBER\\(([0-9]+),([0-9]+)\\)")


def primitive_type(snowflake_type):
    """The column type that holds values of `snowflake_type`; the first rule that holds wins."""
    upper = snowflake_type.upper()
    if any(marker in upper for marker in STRING_MARKERS):
        return compute_sql_pb2.STRING
    if any(marker in upper for marker in INTEGER_MARKERS):
        return compute_sql_pb2.INT64
    if any(marker in upper for marker in FLOAT_MARKERS):
        return compute_sql_pb2.FLOAT64
    number = NUMBER_TYPE.fullmatch(upper)
    if number:
        return compute_sql_pb2.INT64 if int(number.group(2)) == 0 else compute_sql_pb2.FLOAT64
    raise ValueError("Failed to determine Quarlex data type for Snowflake type " + snowflake_type)


def describe_table(cursor, table_name):
    """The table's columns in order: name, type and whether the column is nullable."""
    cursor.execute("DESCRIBE TABLE " + object_reference(table_name))
    columns = []
    for row in cursor.fetchall():
        column_type = compute_sql_pb2.ColumnType(primitiveType=primitive_type(row[1]), nullable=row[3] == "Y")
        columns.append(compute_sql_pb2.NamedColumn(name=row[0], columnType=column_type))
    return compute_sql_pb2.TableSchema(namedColumns=columns)


def varint(value):
    encoded = bytearray()
    while value > 0x7F:
        encoded.append(value & 0x7F | 0x80)
        value >>= 7
    encoded.append(value)
    return bytes(encoded)


def write_length_delimited(path, message: Message):
    data = message.SerializeToString()
    with open(path, "wb") as file:
        file.write(varint(len(data)) + data)


def import_table(cursor, config):
    download_stage(cursor, list_stage(cursor, config.stageName))
    write_length_delimited(TYPES_FILE_PATH, describe_table(cursor, config.tableName))


def main():
    config = read_record(SnowflakeConfig, CONFIG_FILE)
    credentials = read_record(SnowflakeCredentials, INPUT_DIR + "/" + config.credentialsDependency)
    connection = snowflake.connector.connect(
        user=credentials.username,
        password=credentials.password,
        account=credentials.accountId,
        warehouse=config.warehouseName,
        database=config.databaseName,
        schema=config.schemaName,
    )
    try:
        cursor = connection.cursor()
        try:
            import_table(cursor, config)
        finally:
            cursor.close()
    finally:
        connection.close()


# The scripting wrapper runs this program by importing it.
main()
