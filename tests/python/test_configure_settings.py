"""CMake's configure refuses a tree without the environments' programs that scripts/build names (the
package environment's interpreter, the tools environment's clang-format): either one given empty
stops it, naming the setting and scripts/build, before it writes a build file."""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

# These tests spend their time in CMake, none of it in our native code: the sanitizer tree leaves
# them out.
SANITIZER_TREE = False

# The settings, with a program below the test's folder for the one that is not the case's.
PROGRAMS = {"TESSEL_PACKAGE_PYTHON": "package-env/bin/python", "TESSEL_CLANG_FORMAT": "tools-env/bin/clang-format"}


class ConfigureSettingsTest(unittest.TestCase):
    expected_seconds = 25  # a configure of the whole tree for each setting (cmake/list_test_classes.py)

    def test_an_empty_environment_program_is_refused(self):
        for empty in PROGRAMS:
            with self.subTest(empty), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                given = [f"-D{setting}={'' if setting == empty else folder / program}"
                         for setting, program in PROGRAMS.items()]
                result = subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(folder / "build"), "-G", "Ninja",
                                         f"-DPython3_EXECUTABLE={sys.executable}", *given],
                                        capture_output=True, text=True, timeout=300)
                self.assertFalse((folder / "build" / "build.ninja").exists())
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(f"{empty} is not set: scripts/build names", " ".join(result.stderr.split()))


if __name__ == "__main__":
    unittest.main()
