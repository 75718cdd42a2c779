"""The test folders' own layout: no test module imports another, so that running one test class
never runs or depends on another module's tests; what several modules share lives in a support
module (a file without the test_ prefix). And the lines by which CTest learns a file's tests
(cmake/list_test_classes.py): a class, or its tests apart, with the seconds it expects."""

import ast
import os
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
FOLDERS = ("tests/python", "tests/package")


def imported_modules(tree):
    """The top names of every module a file imports, wherever the import stands."""
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            yield from (alias.name.split(".")[0] for alias in node.names)
        elif isinstance(node, ast.ImportFrom) and node.module and not node.level:
            yield node.module.split(".")[0]


class TestModulesTest(unittest.TestCase):
    def test_no_test_module_imports_another(self):
        for folder in FOLDERS:
            tests = sorted((SOURCE / folder).glob("test_*.py"))
            self.assertTrue(tests, folder)
            names = {path.stem for path in tests}
            for path in tests:
                with self.subTest(module=f"{folder}/{path.name}"):
                    tree = ast.parse(path.read_text(encoding="utf-8"), str(path))
                    self.assertEqual(sorted(set(imported_modules(tree)) & names), [])

    def test_the_check_sees_both_import_forms(self):
        tree = ast.parse("import test_a as a\nfrom test_b import x\ndef f():\n    from support import y\n")
        self.assertEqual(list(imported_modules(tree)), ["test_a", "test_b", "support"])


class ClassListTest(unittest.TestCase):
    def listed(self, source):
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "test_sample.py"
            path.write_text(textwrap.dedent(source), encoding="utf-8")
            run = subprocess.run([sys.executable, str(SOURCE / "cmake/list_test_classes.py"), str(path)],
                                 capture_output=True, text=True, check=True)
        return run.stdout.splitlines()

    def test_expected_seconds_follow_the_class_and_its_bases(self):
        cases = {
            "no figure": ("class A(unittest.TestCase):\n    def test_x(self): pass\n", ["A"]),
            "its own": ("class A(unittest.TestCase):\n    expected_seconds = 90\n    def test_x(self): pass\n",
                        ["A 90"]),
            "a base's, and a class's own over its base's": (
                "class Base:\n    expected_seconds = 40\n    def test_x(self): pass\n"
                "class A(Base, unittest.TestCase):\n    pass\n"
                "class B(Base, unittest.TestCase):\n    expected_seconds = 7\n", ["A 40", "B 7"]),
            "each test apart": (
                "class A(unittest.TestCase):\n    run_tests_apart = True\n    expected_seconds = 30\n"
                "    def test_x(self): pass\n    def test_y(self): pass\n", ["A.test_x 30", "A.test_y 30"]),
        }
        for name, (source, lines) in cases.items():
            with self.subTest(name):
                self.assertEqual(self.listed("import unittest\n" + source), lines)


if __name__ == "__main__":
    unittest.main()
