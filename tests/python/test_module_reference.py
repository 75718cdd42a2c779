"""The module's reference page (docs/module-reference.md) and its type stubs (_tessel_py.pyi):
every name of the module is documented and stubbed, nothing else is, and every example of the
page runs, from a directory other than the checkout."""

import ast
import contextlib
import io
import os
import pathlib
import re
import tempfile
import unittest
from unittest import mock

import _tessel_py as m

SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
PAGE = SOURCE / "docs" / "module-reference.md"
STUBS = pathlib.Path(m.__file__).with_name("_tessel_py.pyi")
NAMES = {name for name in dir(m) if not name.startswith("_")}


class ReferencePageTest(unittest.TestCase):
    def test_every_name_has_its_section(self):
        documented = re.findall(r"^### `(\w+)`$", PAGE.read_text(encoding="utf-8"), re.M)
        self.assertEqual(sorted(documented), sorted(set(documented)), "a name documented twice")
        self.assertEqual(set(documented), NAMES)

    def test_every_example_runs(self):
        blocks = re.findall(r"^```python\n(.*?)^```$", PAGE.read_text(encoding="utf-8"), re.M | re.S)
        self.assertGreater(len(blocks), 10)
        namespace = {}
        # From a directory of their own: the examples find the checkout's files by TESSEL_SOURCE_DIR.
        previous = os.getcwd()
        os.chdir(self.enterContext(tempfile.TemporaryDirectory(prefix="tessel-examples-")))
        self.addCleanup(os.chdir, previous)
        self.enterContext(mock.patch.dict(os.environ, {"TESSEL_SOURCE_DIR": str(SOURCE)}))
        for number, block in enumerate(blocks, 1):
            with self.subTest(example=number, start=block.splitlines()[0]):
                with contextlib.redirect_stdout(io.StringIO()):
                    exec(compile(block, f"example {number}", "exec"), namespace)


class StubsTest(unittest.TestCase):
    def test_the_stubs_lie_beside_the_module_and_name_every_name(self):
        tree = ast.parse(STUBS.read_text(encoding="utf-8"))
        stubbed = {node.name for node in tree.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
        stubbed |= {target.id for node in tree.body if isinstance(node, ast.Assign) for target in node.targets
                    if isinstance(target, ast.Name) and target.id != "__all__"}
        self.assertEqual(stubbed, NAMES)

    def test_classes_without_a_constructor_declare_none(self):
        tree = ast.parse(STUBS.read_text(encoding="utf-8"))
        classes = [node for node in tree.body if isinstance(node, ast.ClassDef)]
        self.assertEqual(len(classes), 4)
        for node in classes:
            with self.subTest(node.name):
                with self.assertRaisesRegex(TypeError, "^No constructor defined for "):
                    getattr(m, node.name)()
                methods = {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
                self.assertEqual(methods & {"__init__", "__new__"}, set())

    def test_function_parameters_are_the_modules(self):
        tree = ast.parse(STUBS.read_text(encoding="utf-8"))
        for node in tree.body:
            if isinstance(node, ast.FunctionDef):
                with self.subTest(function=node.name):
                    signature = getattr(m, node.name).__text_signature__
                    names = [a.arg for a in node.args.posonlyargs + node.args.args]
                    self.assertEqual(signature, "(" + ", ".join(names) + ")")


if __name__ == "__main__":
    unittest.main()
