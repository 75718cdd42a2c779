"""The step of scripts/setup that archives Spark's classes (scripts/archive_spark_classes.py) runs
one Spark job, whose Python workers must run the package environment's interpreter: a `python3`
of another version first on the PATH (a 3.12, as `pyenv global 3.12` makes it) made the workers
refuse the driver ("PYTHON_VERSION_MISMATCH") and setup fail."""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
PACKAGE_PYTHON = os.environ["TESSEL_PACKAGE_PYTHON"]

# The test spends its time in Spark's JVM and the package environment's interpreter, none in our
# native code: the sanitizer tree leaves it out.
SANITIZER_TREE = False


class SparkClassArchiveTest(unittest.TestCase):
    def test_the_archive_is_written_with_another_python3_first_on_the_path(self):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            (folder / "bin").mkdir()
            (folder / "bin" / "python3").symlink_to(sys.executable)  # this test's 3.12
            env = {k: v for k, v in os.environ.items() if k not in ("SPARK_HOME", "SPARK_CONF_DIR", "PYSPARK_PYTHON")}
            env["PATH"] = f"{folder / 'bin'}:{env['PATH']}"
            archive = folder / "spark classes.jsa"
            result = subprocess.run([PACKAGE_PYTHON, str(SOURCE / "scripts" / "archive_spark_classes.py"), str(archive)],
                                    cwd=folder, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                    timeout=300)
            self.assertNotIn("PYTHON_VERSION_MISMATCH", result.stdout + result.stderr)
            self.assertEqual(result.returncode, 0, result.stderr[-3000:])
            self.assertGreater(archive.stat().st_size, 0)


if __name__ == "__main__":
    unittest.main()
