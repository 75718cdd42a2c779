import contextlib


@contextlib.contextmanager
def spark_session(working_dir, name="", config=None, input_files=None):
    """A local Spark session working in `working_dir`. pyspark is not on this machine: only the
    static checks reach the Spark paths."""
    from pyspark.sql import SparkSession

    builder = SparkSession.builder.master("local[*]").appName(name).config("spark.local.dir", working_dir)
    for key, value in config or []:
        builder = builder.config(key, value)
    session = builder.getOrCreate()
    try:
        yield session
    finally:
        session.stop()
