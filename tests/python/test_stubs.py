"""scripts/stubtest checks the stubs _tessel_py.pyi against the built module, and really reads
them: mypy's stubtest reports success for a module whose name starts with "_" when it finds no
stubs for it, so each broken copy of the stubs below must fail, naming what is broken."""

import os
import pathlib
import re
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
MODULE_DIR = pathlib.Path(os.environ["TESSEL_BUILD_DIR"]) / "python"
STUBS = (SOURCE / "src" / "python" / "_tessel_py.pyi").read_text(encoding="utf-8")

# These tests spend their time in mypy's stubtest, under the tools interpreter, none of it in our
# native code (which they only import, as every module test does; the wheel's phase runs stubtest
# over the installed module too): the sanitizer tree leaves them out.
SANITIZER_TREE = False

# (what is broken, the stubs with it broken, what stubtest names).
BROKEN = [
    ("a parameter renamed", STUBS.replace("def compile_data_lab_serialized(input: str)",
                                          "def compile_data_lab_serialized(text: str)"),
     "_tessel_py.compile_data_lab_serialized"),
    ("a class that the module lacks", STUBS + "\nclass TesselFatalError(BaseException): ...\n",
     "_tessel_py.TesselFatalError"),
    ("__all__ without its value", re.sub(r"__all__ = \[.*?\]", "__all__: list[str]", STUBS, flags=re.S),
     "_tessel_py.__all__"),
]


def stubtest(*folders):
    return subprocess.run([str(SOURCE / "scripts" / "stubtest"), *map(str, folders)], capture_output=True,
                          text=True, timeout=120)


class StubtestTest(unittest.TestCase):
    def test_the_stubs_pass(self):
        result = stubtest(MODULE_DIR)  # the stubs the build placed beside the module
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Success: no issues found in 1 module", result.stdout)

    def test_broken_stubs_fail(self):
        for label, text, named in BROKEN:
            with self.subTest(label), tempfile.TemporaryDirectory() as folder:
                self.assertNotEqual(text, STUBS)
                (pathlib.Path(folder) / "_tessel_py.pyi").write_text(text, encoding="utf-8")
                result = stubtest(MODULE_DIR, folder)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(f"error: {named}", result.stdout)


if __name__ == "__main__":
    unittest.main()
