def spark_session_factory():
    """Opens Spark sessions that read the numbered input."""

    def open_session():
        from quarlex_util.spark import spark_session

        return spark_session(SCRATCH_DIR, name="Validation", input_files=[NUMBERED_PATH])

    return open_session


@contextlib.contextmanager
def searched_frame(spark, config):
    """The numbered input, cached while the duplicate search and the output use it."""
    start = time.time()
    frame = read_numbered_with_spark(spark, config).cache()
    frame.count()
    print("Persisting DF took %s min" % minutes_since(start))
    try:
        yield frame
    finally:
        frame.unpersist()


def write_spark_parquet(frame, output_path):
    frame.drop(ROW_NUM_COLUMN).write.parquet(output_path)
