ROW_NUM_COLUMN = "row_nr"


def create_spark_schema_from_validation_config(config):
    from pyspark.sql import types

    spark_types = {"INTEGER": types.LongType(), "FLOAT": types.DoubleType(), "STRING": types.StringType()}
    return types.StructType([types.StructField(name, spark_types[kind], nullable)
                             for name, kind, nullable in schema_fields(config)])


def read_numbered_with_spark(spark, config):
    """The numbered input as a frame: the record number as "row_nr", then the configured columns."""
    from pyspark.sql import types

    row_number = types.StructField(ROW_NUM_COLUMN, types.LongType(), False)
    schema = types.StructType([row_number] + create_spark_schema_from_validation_config(config).fields)
    return spark.read.csv(NUMBERED_PATH, schema=schema, header=False, multiLine=True, escape='"')


def _quoted(name):
    """A column name as a quoted identifier, whatever characters it holds."""
    return "`" + name.replace("`", "``") + "`"


def find_duplicates_spark(frame, unique_keys):
    """Every row whose key occurs in more than one row is a duplicate, its first occurrence
    included. Returns the number of duplicates and the first of each key tuple, by row number,
    as errors."""
    from pyspark.sql import Window, functions

    data_columns = frame.columns[1:]
    count_column = "__key_count"
    while count_column in frame.columns:
        count_column += "_"
    total = 0
    errors = []
    for key in unique_keys:
        columns = key["columns"]
        window = Window.partitionBy(*[functions.col(_quoted(data_columns[index])) for index in columns])
        duplicated = frame.withColumn(count_column, functions.count(functions.lit(1)).over(window)).filter(
            functions.col(count_column) > 1)
        total += duplicated.count()
        first_rows = duplicated.select(ROW_NUM_COLUMN).sort(ROW_NUM_COLUMN).limit(NUM_ERRORS_RECORD_BY_KEY_TUPLE)
        for row in first_rows.collect():
            errors.append({"code": "DUPLICATE_KEY", "location": {"row": row[0], "columns": columns}})
    return total, errors
