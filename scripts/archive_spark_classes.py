"""Writes the archive of Spark's classes that the tests' JVMs map (class data sharing), from one
local session: scripts/archive_spark_classes.py ARCHIVE, under the package environment's Python.
The session's Python workers run this interpreter, whatever `python3` the PATH holds."""

import os
import shlex
import sys
import tempfile

from pyspark.sql import SparkSession

os.environ["PYSPARK_PYTHON"] = sys.executable
# Spark splits the Java options as a shell would: quoted, the archive's path may hold a space. The
# JVM's temporary files go to the temporary folder of this process (TMPDIR), and it writes no
# performance data file to /tmp, so that a JVM that is killed leaves nothing there.
options = [f"-XX:ArchiveClassesAtExit={sys.argv[1]}", "-XX:-UsePerfData", f"-Djava.io.tmpdir={tempfile.gettempdir()}"]
session = (SparkSession.builder.master("local[2]").config("spark.ui.enabled", "false")
           .config("spark.driver.extraJavaOptions", " ".join(map(shlex.quote, options)))
           .getOrCreate())
session.createDataFrame([(1, "a")], "n long, s string").groupBy("s").count().toPandas()
gateway = session.sparkContext._gateway
session.stop()
# The JVM writes the archive as it exits, which it does when its input closes: wait for that.
gateway.proc.stdin.close()
gateway.proc.wait(timeout=120)
