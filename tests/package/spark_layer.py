"""The Spark of the package tests: one local session per test process, as small as the machine
(two cores, two shuffle partitions, no UI, a small driver), over the interpreter of the package
environment, and folders for fixtures that a process writes once and its tests share.

The package goes on the driver's module path only, the way a room script puts it there
(`spark_media_package.load_edition`, `kd_package.import_edition`): the Python workers get no
PYTHONPATH of ours, so a test meets every import a room's workers would fail on."""

import atexit
import os
import pathlib
import shutil
import sys
import tempfile

from package_python import PACKAGE_PYTHON

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent / "harness"))
from quarlex_util.spark import LOCAL_SETTINGS  # noqa: E402

# What every local session of the tests is configured with: the settings with which the harness's
# `quarlex_util.spark` opens the room scripts' sessions.
SETTINGS = LOCAL_SETTINGS

_session = None
_scratch = None
_fixtures = {}


def scratch():
    """A folder of this process, removed when it ends."""
    global _scratch
    if _scratch is None:
        _scratch = pathlib.Path(tempfile.mkdtemp(prefix="tessel-spark-"))
        atexit.register(shutil.rmtree, _scratch, True)
    return _scratch


def session():
    """The process's local Spark session, started on first use and stopped when the process ends."""
    global _session
    if _session is None:
        if os.path.realpath(sys.executable) != os.path.realpath(PACKAGE_PYTHON) and sys.prefix == sys.base_prefix:
            raise RuntimeError(f"Spark tests run under the package environment ({PACKAGE_PYTHON}), not {sys.executable}")
        # The workers run the driver's interpreter, with no module path of the tests.
        os.environ["PYSPARK_PYTHON"] = sys.executable
        os.environ["PYSPARK_DRIVER_PYTHON"] = sys.executable
        os.environ.pop("PYTHONPATH", None)
        from pyspark.sql import SparkSession

        builder = SparkSession.builder.appName("tessel-tests")
        for key, value in SETTINGS + (("spark.local.dir", str(scratch() / "spark-local")),):
            builder = builder.config(key, value)
        _session = builder.getOrCreate()
        _session.sparkContext.setLogLevel("ERROR")
        atexit.register(_session.stop)
    return _session


def fixture(name, write):
    """The folder of fixture `name`, which `write(folder)` fills the first time a process asks."""
    if name not in _fixtures:
        folder = scratch() / "fixtures" / name
        folder.mkdir(parents=True)
        write(folder)
        _fixtures[name] = folder
    return _fixtures[name]
