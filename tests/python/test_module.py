"""The module as a Python caller sees it: import, registration, classes."""

import importlib
import inspect
import os
import re
import subprocess
import sys
import unittest

import _tessel_py as m
from module_functions import FUNCTIONS

CLASSES = [
    "PyCommitCompileContext",
    "DataScienceCommitCompileOutput",
    "DataScienceDataRoomCompileOutput",
    "DataLabNode",
]


class ImportTest(unittest.TestCase):
    def test_reimport_gives_the_same_module(self):
        self.assertIs(importlib.import_module("_tessel_py"), m)
        del sys.modules["_tessel_py"]
        again = importlib.import_module("_tessel_py")
        self.assertIs(again, m)

    def test_module_attributes(self):
        self.assertEqual(m.__name__, "_tessel_py")
        self.assertEqual(m.__doc__, "")
        self.assertEqual(m.__all__, CLASSES + [name for name, _ in FUNCTIONS])
        self.assertEqual(len(set(m.__all__)), 41)

    def test_import_raises_no_warning(self):
        # A fresh interpreter that turns every warning into an error imports the module, and its
        # classes read as built-in ones there too.
        code = ("import _tessel_py as m\n"
                "for name in m.__all__[:4]:\n"
                "    cls = getattr(m, name)\n"
                "    print(cls.__module__, cls.__name__, cls.__qualname__, repr(cls))\n")
        result = subprocess.run([sys.executable, "-P", "-W", "error", "-c", code], capture_output=True, text=True,
                                env=dict(os.environ, PYTHONWARNINGS="error"))
        self.assertEqual(result.stderr, "")
        self.assertEqual(result.stdout.splitlines(), [f"builtins {name} {name} <class '{name}'>" for name in CLASSES])

    def test_sub_interpreter_is_refused(self):
        # A sub-interpreter with its own GIL takes only modules that declare support for one, which
        # this one does not; a legacy one, sharing the main interpreter's GIL, gets the module's own
        # refusal.
        cases = [(True, "ImportError: module _tessel_py does not support loading in subinterpreters"),
                 (False, "ImportError: _tessel_py does not support sub-interpreters: "
                         "it can only be imported once per process")]
        for isolated, text in cases:
            with self.subTest(isolated=isolated):
                self.assertEqual(sub_interpreter_failure("import json", isolated), None)
                self.assertEqual(sub_interpreter_failure("import _tessel_py", isolated), text)


def sub_interpreter_failure(code, isolated):
    """The exception, as "Type: message", that `code` raises in a new sub-interpreter, one with its
    own GIL (`isolated`) or a legacy one; None where it runs."""
    try:
        import _interpreters  # CPython 3.13 and later
    except ImportError:
        import _xxsubinterpreters as interpreters  # CPython 3.12
        interp = interpreters.create(isolated=isolated)
        try:
            interpreters.run_string(interp, code)
        except interpreters.RunFailedError as error:
            return re.sub(r"^<class '(\w+)'>", r"\1", str(error))
        finally:
            interpreters.destroy(interp)
        return None
    interp = _interpreters.create("isolated" if isolated else "legacy")
    try:
        failure = _interpreters.run_string(interp, code)
    finally:
        _interpreters.destroy(interp)
    return failure and f"{failure.type.__name__}: {failure.msg}"


class FunctionObjectTest(unittest.TestCase):
    def test_signatures_and_docs(self):
        for name, signature in FUNCTIONS:
            with self.subTest(name):
                function = getattr(m, name)
                self.assertEqual(function.__text_signature__, signature)
                self.assertIsNone(function.__doc__)
                self.assertEqual(function.__module__, "_tessel_py")
                self.assertIs(function.__self__, m)
                self.assertEqual(str(inspect.signature(function)), signature)


class ClassTraitsTest(unittest.TestCase):
    def test_common_traits(self):
        for name in CLASSES:
            with self.subTest(name):
                cls = getattr(m, name)
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__qualname__, name)
                self.assertEqual(cls.__module__, "builtins")
                self.assertEqual(cls.__bases__, (object,))
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), "No constructor defined for " + name)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_classes_are_immutable(self):
        for name in CLASSES:
            with self.subTest(name):
                cls = getattr(m, name)
                for attribute in ("__module__", "__repr__", "extra"):
                    with self.assertRaisesRegex(TypeError, f"^cannot set '{attribute}' attribute of immutable type "):
                        setattr(cls, attribute, 5)
        with self.assertRaises(TypeError):
            m.DataLabNode.Users = 5
        with self.assertRaises(TypeError):
            del m.DataLabNode.Segments
        self.assertEqual(int(m.DataLabNode.Users), 1)

    def test_instances_take_no_new_attributes(self):
        node = m.DataLabNode.Users
        # CPython 3.13 adds why the attribute cannot be set.
        with self.assertRaisesRegex(AttributeError, "^'DataLabNode' object has no attribute 'extra'"
                                                    "( and no __dict__ for setting new attributes)?$"):
            node.extra = 1
        self.assertFalse(hasattr(node, "__dict__"))

    def test_output_attributes_have_empty_docs(self):
        for cls, names in [
            (m.DataScienceDataRoomCompileOutput, ["data_room", "commits", "high_level", "commit_context"]),
            (m.DataScienceCommitCompileOutput, ["commit", "high_level", "commit_context"]),
        ]:
            for name in names:
                with self.subTest(cls=cls.__name__, attribute=name):
                    descriptor = cls.__dict__[name]
                    self.assertEqual(descriptor.__doc__, "")


class DataLabNodeTest(unittest.TestCase):
    MEMBERS = [("Users", 1), ("Segments", 2), ("Demographics", 3), ("Embeddings", 4), ("Statistics", 5)]

    def test_members(self):
        for name, value in self.MEMBERS:
            with self.subTest(name):
                member = getattr(m.DataLabNode, name)
                self.assertIs(member, getattr(m.DataLabNode, name))
                self.assertEqual(repr(member), "DataLabNode." + name)
                self.assertEqual(str(member), "DataLabNode." + name)
                self.assertEqual(int(member), value)
                self.assertFalse(hasattr(member, "name") or hasattr(member, "value"))

    def test_equality(self):
        users = m.DataLabNode.Users
        cases = [
            (users, 1, True),
            (1, users, True),
            (users, 0, False),
            (users, True, True),
            (users, m.DataLabNode.Users, True),
            (users, m.DataLabNode.Segments, False),
            (users, 1.0, False),
            (users, "1", False),
            (users, 2**70, False),
        ]
        for left, right, equal in cases:
            with self.subTest(left=left, right=right):
                self.assertIs(left == right, equal)
                self.assertIs(left != right, not equal)

    def test_no_ordering_no_hash_no_index(self):
        with self.assertRaises(TypeError):
            m.DataLabNode.Users < m.DataLabNode.Segments
        with self.assertRaises(TypeError):
            hash(m.DataLabNode.Users)
        with self.assertRaises(TypeError):
            [0, 1][m.DataLabNode.Users]


class NodeNameFunctionsTest(unittest.TestCase):
    def test_data_lab_node_id(self):
        node = m.DataLabNode
        cases = [
            (node.Users, [], "dataset_users"),
            (node.Users, ["A", "MDCR_DATA_NODE_NAMES"], "matching"),
            (node.Users, ["mdcr_data_node_names"], "dataset_users"),
            (node.Segments, ("MDCR_DATA_NODE_NAMES",), "segments"),
            (node.Demographics, [], "dataset_demographics"),
            (node.Embeddings, ["MDCR_DATA_NODE_NAMES", "MDCR_DATA_NODE_NAMES"], "embeddings"),
            (node.Statistics, [], "publisher_data_statistics"),
            (node.Statistics, ["MDCR_DATA_NODE_NAMES"], "publisher_data_statistics"),
        ]
        for member, flags, expected in cases:
            with self.subTest(member=member, flags=flags):
                self.assertEqual(m.get_data_lab_node_id(member, flags), expected)

    def test_data_lab_node_id_refusals(self):
        with self.assertRaisesRegex(TypeError, r"^argument 'input': 'int' object cannot be converted to 'DataLabNode'$"):
            m.get_data_lab_node_id(1, [])
        with self.assertRaisesRegex(TypeError, r"^argument 'flags': "):
            m.get_data_lab_node_id(m.DataLabNode.Users, "MDCR_DATA_NODE_NAMES")
        with self.assertRaisesRegex(TypeError, r"^argument 'flags': 'int' object"):
            m.get_data_lab_node_id(m.DataLabNode.Users, ["MDCR_DATA_NODE_NAMES", 3])

    def test_lookalike_node_names(self):
        cases = [
            ("MATCHING_DATA", "matching"),
            ("SEGMENTS_DATA", "segments"),
            ("DEMOGRAPHICS_DATA", "demographics"),
            ("EMBEDDINGS_DATA", "embeddings"),
            ("segments_data", "Unknown"),
            (" SEGMENTS_DATA", "Unknown"),
            ("", "Unknown"),
            ("MULTIPLE_MATCHING_ID", "Unknown"),
        ]
        for flag, expected in cases:
            with self.subTest(flag=flag):
                self.assertEqual(m.get_lookalike_media_node_names_from_data_lab_data_type(flag), expected)


if __name__ == "__main__":
    unittest.main()
