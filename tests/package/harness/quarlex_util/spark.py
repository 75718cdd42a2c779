import contextlib
import os
import shlex
import sys
import tempfile

# The JVM of a test's session: the quick compiler alone (a session lives for seconds, and the
# optimising compiler's threads would take half its processor time), the serial collector (a heap
# of a gigabyte at most, on two cores: the parallel collector's threads cost more than they win),
# Spark's classes mapped from the archive that scripts/setup made beside the environment's
# interpreter, where it is, and the logging of log4j2.properties beside this file (errors only,
# from the JVM's start). Its temporary files (java.io.tmpdir: spark-submit's folder, the native
# libraries it unpacks, Spark's local folders where a session names none) go to the temporary
# folder of the process that starts it (TMPDIR: the tests' own, or a run's /tmp), and it writes no
# performance data file (hsperfdata_USER/PID, which a JVM puts in /tmp whatever TMPDIR says): what
# a JVM that is killed leaves stays in that folder.
_CLASS_ARCHIVE = os.path.join(sys.prefix, "spark-classes.jsa")
_LOGGING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "log4j2.properties")


def java_options(class_archive, logging, temp_dir):
    """The Java options of a session's JVM as one string, with the archive of classes at
    `class_archive` (None: none), the logging configuration at `logging` and the temporary folder
    `temp_dir`. Spark splits the string into the JVM's arguments as a shell would: each option is
    quoted, so that a path with a space or a quote stays whole."""
    options = ["-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC", "-XX:-UsePerfData", f"-Djava.io.tmpdir={temp_dir}"]
    if class_archive is not None:
        options.append(f"-XX:SharedArchiveFile={class_archive}")
    options.append(f"-Dlog4j2.configurationFile={logging}")
    return " ".join(map(shlex.quote, options))


JAVA_OPTIONS = java_options(_CLASS_ARCHIVE if os.path.isfile(_CLASS_ARCHIVE) else None, _LOGGING,
                            tempfile.gettempdir())

# The settings of the tests' local sessions, the room scripts' here and the tests' own
# (tests/package/spark_layer.py): two cores, two shuffle partitions, no UI, a small driver.
LOCAL_SETTINGS = (
    ("spark.master", "local[2]"),
    ("spark.sql.shuffle.partitions", "2"),
    ("spark.default.parallelism", "2"),
    ("spark.ui.enabled", "false"),
    ("spark.ui.showConsoleProgress", "false"),
    ("spark.driver.memory", "1g"),
    ("spark.sql.session.timeZone", "UTC"),
    # Tiny data, many small queries: compiling each query's Java code and planning it again
    # while it runs cost more than they save.
    ("spark.sql.codegen.wholeStage", "false"),
    ("spark.sql.adaptive.enabled", "false"),
    # Expressions evaluated as they are rather than compiled to Java classes: on tiny data the
    # compiler and the JIT warm-up of each generated class cost 15 to 20 % of a room run's JVM
    # time, and the evaluation gives the same values.
    ("spark.sql.codegen.factoryMode", "NO_CODEGEN"),
    ("spark.driver.extraJavaOptions", JAVA_OPTIONS),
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
