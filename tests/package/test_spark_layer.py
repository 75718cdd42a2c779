"""The test layer's Spark: a real local session over the package environment, whose workers run
Python without the tests' module path, and the pinned libraries imported and fitted offline."""

import importlib
import json
import os
import pathlib
import pwd
import shlex
import subprocess
import sys
import tempfile
import unittest

import spark_layer
from package_python import PACKAGE_PYTHON
from quarlex_util.spark import JAVA_OPTIONS, java_options
from runner import AS_ROOT, HARNESS, Sandbox, SparkHost, fixed_environment

# A run on the host's JVM: reports what it sees, leaves a file in /tmp and, when told to, its
# session running.
HOST_RUN = """
import json, os, sys
from pyspark.sql import SparkSession
spark = SparkSession.builder.getOrCreate()
jvm = spark.sparkContext._jvm
seen = {"input": sorted(os.listdir("/input")), "left": [n for n in os.listdir("/tmp") if n.startswith("left-by")],
        "jvm": jvm.java.lang.management.ManagementFactory.getRuntimeMXBean().getName(),
        "partitions": spark.conf.get("spark.sql.shuffle.partitions"),
        "java": jvm.java.lang.System.getProperty("java.home"),
        "count": spark.read.text("/input").count()}
open("/tmp/left-by-" + sys.argv[0].rsplit("/", 1)[-1], "w").close()
with open("/output/seen.json", "w") as out:
    json.dump(seen, out)
if os.environ.get("STOP") == "1":
    spark.stop()
"""


# The Java that setup links into the package environment (its pinned runtime), which every JVM of
# the tests runs, whatever java the machine has: pyspark's Arrow needs a Java before 21.
ENVIRONMENT_JAVA = os.path.realpath(os.path.join(os.path.dirname(os.path.dirname(PACKAGE_PYTHON)), "java"))


class SparkLayerTest(unittest.TestCase):
    def test_the_session_runs_the_environment_java_with_arrow(self):
        spark = spark_layer.session()
        system = spark.sparkContext._jvm.java.lang.System
        self.assertEqual(os.path.realpath(system.getProperty("java.home")), ENVIRONMENT_JAVA)
        self.assertEqual(system.getProperty("java.specification.version"), "17")
        # Arrow both ways: pandas in, a pandas function over the batches, pandas out.
        import pandas
        spark.conf.set("spark.sql.execution.arrow.pyspark.enabled", "true")
        self.addCleanup(spark.conf.unset, "spark.sql.execution.arrow.pyspark.enabled")
        frame = spark.createDataFrame(pandas.DataFrame({"n": range(10)}))
        doubled = frame.mapInPandas(lambda batches: (batch * 2 for batch in batches), "n long").toPandas()
        self.assertEqual(sorted(doubled["n"]), [2 * n for n in range(10)])

    def test_one_local_session_as_small_as_the_machine(self):
        spark = spark_layer.session()
        self.assertIs(spark_layer.session(), spark)
        conf = spark.sparkContext.getConf()
        self.assertEqual(spark.sparkContext.master, "local[2]")
        self.assertEqual(conf.get("spark.sql.shuffle.partitions"), "2")
        self.assertEqual(conf.get("spark.ui.enabled"), "false")
        rows = spark.createDataFrame([(i, i % 3) for i in range(100)], "id long, k long").groupBy("k").count()
        self.assertEqual(sorted(tuple(r) for r in rows.collect()), [(0, 34), (1, 33), (2, 33)])

    def test_the_jvm_gets_each_java_option_whole(self):
        # Spark splits the options as a shell does: the JVM's arguments are their words, the
        # logging file's path whole whatever the checkout's path holds.
        arguments = list(spark_layer.session().sparkContext._jvm.java.lang.management.ManagementFactory
                         .getRuntimeMXBean().getInputArguments())
        self.assertIn(f"-Dlog4j2.configurationFile={HARNESS / 'quarlex_util' / 'log4j2.properties'}", arguments)
        for option in shlex.split(JAVA_OPTIONS):
            self.assertIn(option, arguments)
        # Paths with a space and quotes stay whole; without an archive no option names one.
        archive, logging, temp = "/a b/it's.jsa", '/c "d"/log4j2.properties', "/e f/tmp"
        self.assertEqual(shlex.split(java_options(archive, logging, temp))[-3:],
                         [f"-Djava.io.tmpdir={temp}", f"-XX:SharedArchiveFile={archive}",
                          f"-Dlog4j2.configurationFile={logging}"])
        self.assertNotIn("SharedArchiveFile", java_options(None, logging, temp))

    def test_the_jvm_keeps_its_files_in_the_tests_temporary_folder(self):
        # Its temporary files where TMPDIR says, and no performance data file, which a JVM puts in
        # /tmp whatever TMPDIR says: a JVM that is killed leaves nothing outside the tests' folder.
        jvm = spark_layer.session().sparkContext._jvm
        self.assertEqual(jvm.java.lang.System.getProperty("java.io.tmpdir"), tempfile.gettempdir())
        pid = jvm.java.lang.ProcessHandle.current().pid()
        self.assertFalse(os.path.exists(f"/tmp/hsperfdata_{pwd.getpwuid(os.geteuid()).pw_name}/{pid}"))

    def test_workers_do_not_see_the_drivers_module_path(self):
        spark = spark_layer.session()
        folder = spark_layer.scratch() / "driver_only"
        folder.mkdir(exist_ok=True)
        (folder / "driver_only_module.py").write_text("VALUE = 1\n")
        sys.path.insert(0, str(folder))
        try:
            def probe(_):
                try:
                    importlib.import_module("driver_only_module")
                    return ["imported"]
                except ImportError:
                    return ["missing"]

            self.assertEqual(spark.sparkContext.parallelize([0], 1).flatMap(probe).collect(), ["missing"])
        finally:
            sys.path.remove(str(folder))

    def test_fixtures_are_written_once_per_process(self):
        calls = []

        def write(folder):
            calls.append(folder)
            (folder / "a.csv").write_text("x\n1\n")

        first = spark_layer.fixture("once", write)
        self.assertEqual(spark_layer.fixture("once", write), first)
        self.assertEqual(len(calls), 1)


class SparkHostTest(unittest.TestCase):
    def test_runs_on_one_jvm_see_only_their_own_folders(self):
        seen = []
        # PATH's first folder holds a `mount` and an `umount` that leave a mark and hand on to util-linux's: the
        # host binds and unbinds the runs' folders with util-linux's, named by their paths.
        planted = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        for name in ("mount", "umount"):
            mark = shlex.quote(str(planted / f"{name}.ran"))
            (planted / name).write_text(f'#!/bin/sh\n: > {mark}\nexec /usr/bin/{name} "$@"\n')
            (planted / name).chmod(0o755)
        with SparkHost({"PATH": os.pathsep.join([str(planted), fixed_environment()["PATH"]])}) as host:
            # The first run leaves its session running; the second must still get one.
            for number, stop in ((1, "0"), (2, "1"), (3, "1")):
                with Sandbox() as sandbox:
                    for line in range(number):
                        sandbox.add_input(f"run{number}-{line}.txt", "a\nb\n")
                    run = sandbox.run(HOST_RUN, env={"STOP": stop}, host=host)
                    self.assertEqual(run.returncode, 0, run.stderr[-3000:])
                    self.assertEqual([p.name for p in sandbox.output.iterdir()], ["seen.json"])
                    seen.append(json.loads((sandbox.output / "seen.json").read_text()))
        self.assertEqual([s["input"] for s in seen], [["run1-0.txt"], ["run2-0.txt", "run2-1.txt"],
                                                      ["run3-0.txt", "run3-1.txt", "run3-2.txt"]])
        self.assertEqual([s["count"] for s in seen], [2, 4, 6])
        self.assertEqual([s["left"] for s in seen], [[]] * 3)
        self.assertEqual(len({s["jvm"] for s in seen}), 1)
        self.assertEqual({os.path.realpath(s["java"]) for s in seen}, {ENVIRONMENT_JAVA})
        # The JVM's defaults are the harness's local settings.
        self.assertEqual({s["partitions"] for s in seen}, {"2"})
        self.assertEqual(list(planted.glob("*.ran")), [])


class PackageEnvironmentTest(unittest.TestCase):
    def test_the_tests_run_under_the_package_environment(self):
        self.assertEqual(os.path.realpath(sys.prefix), os.path.realpath(os.path.dirname(os.path.dirname(PACKAGE_PYTHON))))
        # CPython 3.11, the enclave's, where the machine has one, else 3.12 (scripts/setup).
        self.assertIn(sys.version_info[:2], [(3, 11), (3, 12)])

    def test_the_pinned_libraries_import_and_fit_without_a_network(self):
        # A fresh process with no route anywhere: unshare a network namespace where the machine lets
        # this user (root, or another user in a user namespace of its own), else point every proxy at
        # a closed port; either way an online check cannot succeed.
        program = (
            "import pyspark, pyarrow, pydantic, xgboost, sklearn, pandas\n"
            "from howso.engine import Trainee\n"
            "from howso.utilities import infer_feature_attributes\n"
            "import numpy as np\n"
            "frame = pandas.DataFrame({'x': np.arange(40.0), 'y': [0, 1] * 20})\n"
            "t = Trainee(features=infer_feature_attributes(frame))\n"
            "t.train(frame)\n"
            "t.analyze()\n"
            "print(len(t.react(frame[['x']].head(3), context_features=['x'], action_features=['y'])['action']))\n"
            "t.delete()\n"
            "print(pyspark.__version__, pydantic.VERSION, xgboost.__version__, sklearn.__version__)\n")
        command = [PACKAGE_PYTHON, "-I", "-c", program]
        no_network = ["unshare", *AS_ROOT, "--net"]
        if subprocess.run([*no_network, "true"], capture_output=True).returncode == 0:
            command = [*no_network, *command]
        env = dict(os.environ, HTTPS_PROXY="http://127.0.0.1:9", HTTP_PROXY="http://127.0.0.1:9")
        result = subprocess.run(command, capture_output=True, text=True, timeout=300, env=env, cwd=spark_layer.scratch())
        self.assertEqual(result.returncode, 0, result.stderr[-3000:])
        count, versions = result.stdout.strip().splitlines()[-2:]
        self.assertEqual(count, "3")
        self.assertEqual(versions.split()[1:], ["2.9.2", "2.1.4", "1.5.2"])
        self.assertTrue(versions.startswith("3.5."))
        self.assertNotIn("available", result.stderr)


if __name__ == "__main__":
    unittest.main()
