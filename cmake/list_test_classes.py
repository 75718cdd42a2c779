"""Prints the test classes of a unittest file, one per line, for CTest to run separately.

A test class is a class of the file that derives, directly or through other classes of the
file, from unittest.TestCase and has a test_ method of its own or inherited from them. Prints
nothing when a class derives from a base the file does not define (other than TestCase): the
file then runs whole, so no test is lost to a base this script cannot see into.
"""
import ast
import sys


def base_name(node):
    if isinstance(node, ast.Attribute):
        return node.attr
    if isinstance(node, ast.Name):
        return node.id
    return None


def main(path):
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
    known = {}  # class name -> (is a TestCase, has test methods)

    def resolve(name):
        if name in known:
            return known[name]
        known[name] = (False, False)  # guards against odd self-references
        node = classes[name]
        is_case = False
        has_tests = any(isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)) and item.name.startswith("test")
                        for item in node.body)
        for base in node.bases:
            base = base_name(base)
            if base == "TestCase":
                is_case = True
            elif base in classes:
                base_case, base_tests = resolve(base)
                is_case |= base_case
                has_tests |= base_tests
            elif base not in ("object", "Exception", "str", None):
                raise LookupError(base)
        known[name] = (is_case, has_tests)
        return known[name]

    try:
        found = [name for name in classes if resolve(name) == (True, True)]
    except LookupError:
        return
    for name in found:
        print(name)


if __name__ == "__main__":
    main(sys.argv[1])
