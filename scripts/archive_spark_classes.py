"""Writes the archive of Spark's classes that the tests' JVMs map (class data sharing), from one
local session: scripts/archive_spark_classes.py ARCHIVE, under the package environment's Python.
The session's Python workers run this interpreter, whatever `python3` the PATH holds."""

import os
import shlex
import sys

from pyspark.sql import SparkSession

os.environ["PYSPARK_PYTHON"] = sys.executable
# Spark splits the Java options as a shell would: quoted, the archive's path may hold a space.
session = (SparkSession.builder.master("local[2]").config("spark.ui.enabled", "false")
           .config("spark.driver.extraJavaOptions", shlex.quote(f"-XX:ArchiveClassesAtExit={sys.argv[1]}"))
           .getOrCreate())
session.createDataFrame([(1, "a")], "n long, s string").groupBy("s").count().toPandas()
gateway = session.sparkContext._gateway
session.stop()
# The JVM writes the archive as it exits, which it does when its input closes: wait for that.
gateway.proc.stdin.close()
gateway.proc.wait(timeout=120)
