"""The test folders' own layout: no test module imports another, so that running one test class
never runs or depends on another module's tests; what several modules share lives in a support
module (a file without the test_ prefix)."""

import ast
import os
import pathlib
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


if __name__ == "__main__":
    unittest.main()
