"""The KD media package's own Spark sessions, opened for real one after the other in this process:
the first generation sized from its input files and heap arguments, the later one (kd_media_v7)
from "SPARK_MEMORY" or the cgroup limit; and neither takes over a session it did not open."""

import os
import pwd
import unittest
from unittest import mock

import spark_layer
from kd_package import import_edition

GIB = 1024 ** 3
# Light sessions: no UI; the settings the tests check are left to the package.
LIGHT = [("spark.ui.enabled", "false"), ("spark.ui.showConsoleProgress", "false")]


def settings_of(session):
    return dict(session.sparkContext.getConf().getAll())


class PackageSessionTest(unittest.TestCase):
    def test_sizing_and_no_session_taken_over(self):
        temp = spark_layer.scratch() / "sessions"
        temp.mkdir()
        data = temp / "input.csv"
        with open(data, "wb") as f:
            f.truncate(200 * 1024 * 1024)  # a sparse file: only its size matters
        first = import_edition("kd_media_v0")
        first.get_logger().disabled = True
        cpu = os.cpu_count()
        heap = 3 * GIB + 100
        with first.spark_session(temp_dir=str(temp), name="first", input_files=[str(temp / "*.csv")], heap_size=heap,
                                 config=LIGHT) as ss:
            found = settings_of(ss)
            self.assertEqual(ss.sparkContext.master, "local[*]")
            self.assertEqual(found["spark.driver.memory"], str(heap // 4096 * 4096))
            self.assertEqual(found["spark.driver.cores"], str(cpu))
            partitions = first.utils.partition_count(os.path.getsize(data), heap, cpu)
            self.assertEqual((found["spark.sql.shuffle.partitions"], found["spark.default.parallelism"]),
                             (str(partitions), str(partitions)))
            self.assertTrue(found["spark.local.dir"].startswith(str(temp / "spark-")))
            self.assertEqual(os.environ["SPARK_EXECUTOR_POOL_SIZE"], "8")
            self.assertEqual(ss.range(10).count(), 10)
            # The package gives its JVM Java options of its own: the tests' SPARK_SUBMIT_OPTS keeps
            # that JVM's performance data file out of /tmp all the same.
            pid = ss.sparkContext._jvm.java.lang.ProcessHandle.current().pid()
            self.assertFalse(os.path.exists(f"/tmp/hsperfdata_{pwd.getpwuid(os.geteuid()).pw_name}/{pid}"))
        self.assertEqual(sorted(os.listdir(temp)), ["input.csv"], "the session's folders are removed")

        later = import_edition("kd_media_v7")
        later.get_logger().disabled = True
        cases = [({"SPARK_MEMORY": str(2 * GIB + 5000)}, None, 2 * GIB + 4096),
                 ({}, 10 * GIB, int(0.95 * 8 * GIB) // 4096 * 4096)]
        for environment, cgroup, memory in cases:
            with self.subTest(environment=environment):
                with mock.patch.dict(os.environ, environment), \
                        mock.patch.object(later.utils, "cgroup_memory", return_value=cgroup):
                    if "SPARK_MEMORY" not in environment:
                        os.environ.pop("SPARK_MEMORY", None)
                    with later.spark_session(temp_dir=str(temp), name="later", config=LIGHT) as ss:
                        found = settings_of(ss)
                        self.assertEqual(ss.sparkContext.master, "local[8]")
                        self.assertEqual(found["spark.driver.memory"], str(memory))
                        self.assertEqual((found["spark.driver.cores"], found["spark.memory.fraction"],
                                          found["spark.sql.files.maxPartitionBytes"]), ("8", "0.4", str(64 * 1024 ** 2)))
                        self.assertEqual(ss.range(10).count(), 10)

        # A session that is already running (here the test layer's) is neither taken nor stopped,
        # and the refusal leaves no folder behind.
        layer = spark_layer.session()
        before = sorted(os.listdir(temp))
        for package in (later, first):
            with self.assertRaisesRegex(RuntimeError, "A Spark session is already running in this process"):
                with package.spark_session(temp_dir=str(temp), config=LIGHT):
                    pass
        self.assertEqual(layer.range(5).count(), 5)
        self.assertEqual(sorted(os.listdir(temp)), before)


if __name__ == "__main__":
    unittest.main()
