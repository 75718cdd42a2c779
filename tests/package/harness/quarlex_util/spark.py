import contextlib

# The settings of the tests' local sessions (tests/package/spark_layer.py): two cores, two
# shuffle partitions, no UI, a small driver.
LOCAL_SETTINGS = (
    ("spark.master", "local[2]"),
    ("spark.sql.shuffle.partitions", "2"),
    ("spark.default.parallelism", "2"),
    ("spark.ui.enabled", "false"),
    ("spark.ui.showConsoleProgress", "false"),
    ("spark.driver.memory", "1g"),
    ("spark.sql.session.timeZone", "UTC"),
    ("spark.driver.extraJavaOptions", "-XX:TieredStopAtLevel=1"),
    # Tiny data, many small queries: compiling each query's Java code and planning it again
    # while it runs cost more than they save.
    ("spark.sql.codegen.wholeStage", "false"),
    ("spark.sql.adaptive.enabled", "false"),
)


@contextlib.contextmanager
def spark_session(working_dir, name="", config=None, input_files=None):
    """A local Spark session working in `working_dir`, stopped when the block ends; `config` is a
    list of (key, value) settings that override the local ones."""
    from pyspark.sql import SparkSession

    builder = SparkSession.builder.appName(name or "room")
    for key, value in LOCAL_SETTINGS + (("spark.local.dir", str(working_dir)),) + tuple(config or ()):
        builder = builder.config(key, value)
    session = builder.getOrCreate()
    session.sparkContext.setLogLevel("ERROR")
    try:
        yield session
    finally:
        session.stop()
