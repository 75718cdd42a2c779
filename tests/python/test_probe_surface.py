"""Every argument position of every module function probed with values of the wrong type,
hostile texts and sequences that lie about their length or fail while read: each is taken or
refused with the argument kind's exception, and a refusal by type names the argument."""

import unittest

import _tessel_py as m
from data_science_rooms import raw_leaf, room
from module_functions import FUNCTIONS

TEXT, BYTES, BYTE_SEQUENCE, BYTE_SEQUENCE_LIST, TEXT_LIST, CONTEXT, NODE = (
    "text", "bytes", "byte sequence", "byte sequence list", "text list", "context", "node")

# The argument kinds of each function, in parameter order.
KINDS = {
    "compile_data_science_commit": (TEXT, CONTEXT),
    "verify_configuration_commit": (BYTE_SEQUENCE, BYTE_SEQUENCE, CONTEXT),
    "verify_data_room": (BYTE_SEQUENCE, BYTE_SEQUENCE_LIST, BYTE_SEQUENCE),
    "get_data_lab_node_id": (NODE, TEXT_LIST),
    "compile_lookalike_media_request_serialized": (TEXT, BYTES),
    "decompile_lookalike_media_response_serialized": (TEXT, BYTES),
    "compile_media_insights_request_serialized": (TEXT, BYTES),
    "decompile_media_insights_response_serialized": (TEXT, BYTES),
    "compile_kd_media_request_serialized": (TEXT, BYTES),
    "decompile_kd_media_response_serialized": (TEXT, BYTES),
    "get_parameter_payloads": (TEXT, TEXT_LIST),
    "does_audience_depend_on_lookalike_audience": (TEXT, TEXT_LIST),
    "get_audience_dependencies": (TEXT, TEXT_LIST),
}  # every other parameter is a text


class Text(str):
    pass


class Lying:
    """A sequence whose length is far beyond its items."""

    def __init__(self, *items):
        self.items = items

    def __len__(self):
        return 10**18

    def __getitem__(self, index):
        return self.items[index]


class Raising:
    """A sequence that fails while its items are read."""

    def __len__(self):
        return 3

    def __getitem__(self, index):
        raise ValueError("no items")


ACCEPTED = "accepted"

# (label, value, the outcome per kind where it is not a refusal by type).
PROBES = [
    ("None", None, {}),
    ("int", 5, {}),
    ("huge int", 2**100, {}),
    ("float", 1.5, {}),
    ("bytes", b"\x01", {BYTES: ACCEPTED, BYTE_SEQUENCE: ACCEPTED}),
    ("bytearray", bytearray(b"\x01"), {BYTE_SEQUENCE: ACCEPTED}),
    ("memoryview", memoryview(b"\x01"), {BYTE_SEQUENCE: ACCEPTED}),
    ("str subclass", Text("{}"), {TEXT: ACCEPTED}),
    ("lone surrogate", "\ud800", {TEXT: UnicodeEncodeError}),
    ("embedded NUL", "a\0b", {TEXT: ACCEPTED}),
    ("huge text", "x" * 2**20, {TEXT: ACCEPTED}),
    ("list of a lone surrogate", ["\ud800"], {TEXT_LIST: UnicodeEncodeError}),
    ("list of a str subclass", [Text("a\0b")], {TEXT_LIST: ACCEPTED}),
    ("list of bytes", [b"\x01", bytearray(b"\x02")], {BYTE_SEQUENCE_LIST: ACCEPTED}),
    ("list of a byte out of range", [256], {BYTE_SEQUENCE: OverflowError}),
    ("lying sequence of bytes", Lying(1, 2), {BYTE_SEQUENCE: ACCEPTED}),
    ("lying sequence of texts", Lying("a", "b"), {TEXT_LIST: ACCEPTED}),
    ("lying sequence of byte strings", Lying(b"a"), {BYTE_SEQUENCE_LIST: ACCEPTED}),
    ("lying sequence of lying sequences", Lying(Lying(7)), {BYTE_SEQUENCE_LIST: ACCEPTED}),
    ("raising sequence", Raising(), {kind: ValueError for kind in (BYTE_SEQUENCE, BYTE_SEQUENCE_LIST, TEXT_LIST)}),
    ("node", m.DataLabNode.Users, {NODE: ACCEPTED}),
]


def parameters(signature):
    return signature.strip("()").split(", ")


class ProbeSurfaceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        context = m.compile_data_science_data_room(room(4, [raw_leaf("r", "Raw")], commits=[])).commit_context
        cls.valid = {TEXT: "{}", BYTES: b"", BYTE_SEQUENCE: b"", BYTE_SEQUENCE_LIST: [], TEXT_LIST: [],
                     CONTEXT: context, NODE: m.DataLabNode.Users}
        cls.probes = PROBES + [("context", context, {CONTEXT: ACCEPTED})]

    def test_the_table_covers_every_function(self):
        self.assertEqual(len(FUNCTIONS), 37)
        for name, signature in FUNCTIONS:
            with self.subTest(name):
                self.assertEqual(len(KINDS.get(name, parameters(signature))), len(parameters(signature)))
        self.assertLessEqual(set(KINDS), {name for name, _ in FUNCTIONS})

    def test_every_position_with_every_probe(self):
        for name, signature in FUNCTIONS:
            function = getattr(m, name)
            names = parameters(signature)
            kinds = KINDS.get(name, (TEXT,) * len(names))
            for position, (parameter, kind) in enumerate(zip(names, kinds)):
                args = [self.valid[k] for k in kinds]
                for label, value, outcomes in self.probes:
                    args[position] = value
                    with self.subTest(function=name, argument=parameter, value=label):
                        self.check(function, args, parameter, outcomes.get(kind, TypeError))

    def check(self, function, args, parameter, outcome):
        if outcome is ACCEPTED:
            try:
                function(*args)
            except OSError:
                pass  # the operation's own failure: the argument was taken
            return
        with self.assertRaises(outcome) as caught:
            function(*args)
        self.assertIs(type(caught.exception), outcome)
        if outcome is TypeError:
            self.assertTrue(str(caught.exception).startswith(f"argument '{parameter}': "), caught.exception)

    def test_arguments_are_converted_left_to_right(self):
        # A lying first argument is read without reserving its length, so the refusal of the
        # next one is what the caller sees.
        with self.assertRaisesRegex(TypeError, "^argument 'high_level': "):
            m.verify_configuration_commit(Lying(1), None, None)
        with self.assertRaisesRegex(TypeError, "^argument 'audiences': "):
            m.get_parameter_payloads("\0", Lying("a", 5))


if __name__ == "__main__":
    unittest.main()
