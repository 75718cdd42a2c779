"""Prints the test classes of a unittest file, one per line, for CTest to run separately.

A test class is a class of the file that derives from unittest.TestCase and has a test_ method
of its own or inherited. A class that sets `run_tests_apart = True` (itself or a base) is
printed as its tests instead, one "Class.test_name" per line: for classes whose tests each take
long. A class that sets `expected_seconds = N` (itself or a base) takes about N seconds on an idle
core, each of its tests when they run apart: the line then ends with " N", which CTest gets as the
test's COST, so that `ctest -j` starts the longest tests first instead of leaving them to run alone
at the end. Bases are followed through the file's own classes and through classes
it imports from modules beside it (`from module import Base`, `import module as alias` and
`alias.Base`). Prints nothing when a class derives from a base that cannot be followed so (other
than TestCase): the file then runs whole, so no test is lost to a base this script cannot see into.
"""
import ast
import builtins
import dataclasses
import pathlib
import sys


class Module:
    """The classes and imported names of one Python file."""

    def __init__(self, path):
        self.folder = path.parent
        tree = ast.parse(path.read_text(encoding="utf-8"), str(path))
        self.classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
        self.names = {}  # name -> (module, name in it)
        self.modules = {}  # alias -> module
        for node in tree.body:
            if isinstance(node, ast.ImportFrom) and node.module and not node.level:
                for alias in node.names:
                    self.names[alias.asname or alias.name] = (node.module, alias.name)
            elif isinstance(node, ast.Import):
                for alias in node.names:
                    self.modules[alias.asname or alias.name] = alias.name
        self.known = {}  # class name -> Found


@dataclasses.dataclass
class Found:
    is_case: bool = False
    tests: tuple = ()  # the names of its test methods, own and inherited
    apart: bool = False
    seconds: int = 0  # expected_seconds, 0 where no class of its line sets it

    def add(self, base):
        self.is_case |= base.is_case
        self.tests += tuple(name for name in base.tests if name not in self.tests)
        self.apart |= base.apart
        self.seconds = self.seconds or base.seconds


TEST_CASE = Found(is_case=True)


class Resolver:
    def __init__(self, path):
        self.modules = {}
        self.main = self.module(pathlib.Path(path))

    def module(self, path):
        if path not in self.modules:
            self.modules[path] = Module(path)
        return self.modules[path]

    def imported(self, module, name):
        """The module beside `module` that a dotted module name names, or LookupError."""
        path = module.folder / (name.replace(".", "/") + ".py")
        if not path.is_file():
            raise LookupError(name)
        return self.module(path)

    def base(self, module, node):
        """What a base expression of a class in `module` brings: a Found."""
        if isinstance(node, ast.Attribute) and isinstance(node.value, ast.Name):
            if node.attr == "TestCase" and node.value.id == "unittest":
                return TEST_CASE
            if node.value.id in module.modules:
                return self.resolve(self.imported(module, module.modules[node.value.id]), node.attr)
        if isinstance(node, ast.Name):
            if node.id == "TestCase":
                return TEST_CASE
            if hasattr(builtins, node.id):  # object, Exception, str, ...
                return Found()
            if node.id in module.classes:
                return self.resolve(module, node.id)
            if node.id in module.names:
                source, name = module.names[node.id]
                return self.resolve(self.imported(module, source), name)
        raise LookupError(ast.dump(node))

    def resolve(self, module, name):
        if name not in module.classes:
            raise LookupError(name)
        if name in module.known:
            return module.known[name]
        module.known[name] = Found()  # guards against odd self-references
        node = module.classes[name]
        found = Found()
        for base in node.bases:
            found.add(self.base(module, base))
        for item in node.body:
            if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)) and item.name.startswith("test"):
                found.tests += (item.name,) if item.name not in found.tests else ()
            elif isinstance(item, ast.Assign) and isinstance(item.value, ast.Constant):
                names = {t.id for t in item.targets if isinstance(t, ast.Name)}
                if "run_tests_apart" in names:
                    found.apart = bool(item.value.value)
                if "expected_seconds" in names:
                    found.seconds = int(item.value.value)
        module.known[name] = found
        return found


def main(path):
    resolver = Resolver(path)
    try:
        found = {name: resolver.resolve(resolver.main, name) for name in resolver.main.classes}
    except LookupError:
        return
    for name, case in found.items():
        if case.is_case and case.tests:
            cost = f" {case.seconds}" if case.seconds else ""
            print("\n".join(f"{name}.{test}{cost}" for test in case.tests) if case.apart else f"{name}{cost}")


if __name__ == "__main__":
    main(sys.argv[1])
