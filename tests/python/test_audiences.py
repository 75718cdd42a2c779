"""The three audience functions: dependencies, the lookalike test and the parameter payloads."""

import json
import time
import unittest

import _tessel_py as m
from audience_documents import advertiser, lookalike, payload, w_advertiser, w_lookalike

APU = "ALL_PUBLISHER_USERS"
DEPENDENCIES = "Failed to get audience dependencies: "
LOOKALIKE = "Failed to determine if audience depends on lookalike audience for Kandrel DCR: "
PAYLOADS = "Failed to get parameter payloads: "


def rule_based(id, base, *combined, **extra):
    audience = {"kind": "rulebased", "id": id, "source_ref": base, **extra}
    if combined:
        audience["combine"] = [{"operator": "union", "source_ref": ref} for ref in combined]
    return audience


def texts(*audiences):
    return [json.dumps(audience) for audience in audiences]


def w_rule_based(id, base, *combined):
    combine = [{"operator": "union", "source_ref": ref, "filters": None} for ref in combined] if combined else None
    return {"kind": "rulebased", "id": id, "source_ref": base, "filters": None, "combine": combine, "mutable": None}


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


class OSErrorTest(unittest.TestCase):
    def fails(self, call, message):
        with self.assertRaises(OSError) as caught:
            call()
        self.assertIs(type(caught.exception), OSError)
        self.assertEqual(caught.exception.args, (message,))


class DependenciesTest(OSErrorTest):
    # (list, target, dependencies, depends on a lookalike)
    CASES = [
        ([advertiser("A")], "A", set(), False),
        ([advertiser("S"), lookalike("L", "S")], "L", {"S"}, True),
        ([advertiser("A"), lookalike("B", "A"), rule_based("R", "A", "B", "A")], "R", {"A", "B"}, True),
        ([rule_based("R", APU)], "R", set(), False),
        ([advertiser("A")], APU, set(), None),
        # The last audience of an id wins; the replaced one's seed still counts as referenced.
        ([lookalike("A", "S"), advertiser("A")], "A", set(), False),
        ([advertiser("a"), lookalike("A", "a"), rule_based("R", "a")], "R", {"a"}, False),
        ([advertiser("S"), lookalike("L", "S"), rule_based("M", "L"), rule_based("T", APU, "M")], "T",
         {"M", "L", "S"}, True),
    ]

    def test_dependencies_and_lookalike_test(self):
        for audiences, target, dependencies, on_lookalike in self.CASES:
            with self.subTest(target=target, audiences=audiences):
                result = m.get_audience_dependencies(target, texts(*audiences))
                self.assertIsInstance(result, list)
                self.assertEqual(len(result), len(set(result)))
                self.assertEqual(set(result), dependencies)
                if on_lookalike is None:
                    continue
                answer = m.does_audience_depend_on_lookalike_audience(target, texts(*audiences))
                self.assertIs(answer, on_lookalike)

    def test_walk_failures(self):
        cycle = [rule_based("A", "B"), rule_based("B", "A")]
        broken = [rule_based("R", APU, "M"), advertiser("S")]
        cases = [
            ([], "X", "Audience with id 'X' not found"),
            ([advertiser("A")], "a", "Audience with id 'a' not found"),
            (broken, "S", "Audience with id 'M' not found"),
            (cycle, "A", "Node with id 'A' cannot be referenced"),
            ([rule_based("X", "X")], "X", "Node with id 'X' cannot be referenced"),
            ([rule_based("T", "A")] + cycle, "T", "Audience with id 'A' is part of a reference cycle"),
        ]
        for audiences, target, text in cases:
            with self.subTest(target=target, audiences=audiences):
                self.fails(lambda: m.get_audience_dependencies(target, texts(*audiences)), DEPENDENCIES + text)
                self.fails(lambda: m.does_audience_depend_on_lookalike_audience(target, texts(*audiences)),
                           LOOKALIKE + text)
                self.fails(lambda: m.get_parameter_payloads(target, texts(*audiences)), PAYLOADS + text)
        self.assertEqual(m.get_audience_dependencies(APU, []), [])
        self.fails(lambda: m.does_audience_depend_on_lookalike_audience(APU, []),
                   LOOKALIKE + "Audience with id 'ALL_PUBLISHER_USERS' does not exist")

    def test_cycles_and_long_chains_answer_promptly(self):
        count = 100_000
        chain = [advertiser("a0")] + [rule_based(f"a{i}", f"a{i - 1}") for i in range(1, count)]
        lookalike_chain = [advertiser("a0")] + [lookalike(f"a{i}", f"a{i - 1}") for i in range(1, count)]
        loop = [rule_based("a0", f"a{count - 1}")] + chain[1:]
        started = time.monotonic()
        self.assertEqual(len(m.get_audience_dependencies(f"a{count - 1}", texts(*chain))), count - 1)
        self.assertFalse(m.does_audience_depend_on_lookalike_audience(f"a{count - 1}", texts(*chain)))
        # Of the lookalike audiences the one with the lowest id, "a1", splits the chain.
        generated = json.loads(m.get_parameter_payloads(f"a{count - 1}", texts(*lookalike_chain)))
        self.assertEqual(generated["generate"], payload("a0", w_advertiser("a0")))
        self.assertEqual(len(generated["lal"]["audiences"]), count - 1)
        self.fails(lambda: m.get_audience_dependencies("a5", texts(*loop)),
                   DEPENDENCIES + "Node with id 'a5' cannot be referenced")
        self.assertLess(time.monotonic() - started, 30)


class ParameterPayloadsTest(OSErrorTest):
    def payloads(self, target, *audiences):
        text = m.get_parameter_payloads(target, texts(*audiences))
        self.assertIsInstance(text, str)
        return text

    def test_payloads(self):
        S, L, T = advertiser("S"), lookalike("L", "S"), rule_based("T", "L")
        cases = [
            ("A", [advertiser("A")], payload("A", w_advertiser("A")), None),
            ("R", [rule_based("R", APU)], payload("R", w_rule_based("R", APU)), None),
            ("R", [rule_based("R", "B", "A"), advertiser("B"), advertiser("A")],
             payload("R", w_advertiser("A"), w_advertiser("B"), w_rule_based("R", "B", "A")), None),
            ("L", [rule_based("S", "A"), advertiser("A"), L],
             payload("S", w_advertiser("A"), w_rule_based("S", "A")), payload("L", w_lookalike("L", "S"))),
            ("T", [S, L, T], payload("S", w_advertiser("S")),
             payload("T", w_lookalike("L", "S"), w_rule_based("T", "L"))),
            ("S", [S, L, T], payload("S", w_advertiser("S")), None),
            # The seed reached also through a combinator stands in both payloads.
            ("T", [S, L, rule_based("T", "L", "S")], payload("S", w_advertiser("S")),
             payload("T", w_lookalike("L", "S"), w_advertiser("S"), w_rule_based("T", "L", "S"))),
            # Byte order of ids; the later audience of an id is the one taken.
            ("pq", [advertiser("p", audience_size=1), advertiser("Q"), rule_based("pq", "p", "Q"), advertiser("p")],
             payload("pq", w_advertiser("Q"), w_advertiser("p"), w_rule_based("pq", "p", "Q")), None),
            # Of two lookalike audiences the one with the lower id; the other one's seed is built on the lal side.
            ("T", [S, lookalike("L1", "S"), lookalike("L2", "T0"), advertiser("T0"), rule_based("T", "L2", "L1")],
             payload("S", w_advertiser("S")),
             payload("T", w_lookalike("L1", "S"), w_lookalike("L2", "T0"), w_rule_based("T", "L2", "L1"),
                     w_advertiser("T0"))),
        ]
        for target, audiences, generate, lal in cases:
            with self.subTest(target=target, audiences=audiences):
                self.assertEqual(self.payloads(target, *audiences), compact({"generate": generate, "lal": lal}))

    def test_audiences_come_out_as_read_without_mutable_data(self):
        audience = {"mutable": {"name": "Nämé \"1\"\n", "status": "published", "created_at": "now"}, "x": 1,
                    "kind": "rulebased", "id": "R", "source_ref": APU,
                    "filters": {"boolean_op": "or", "filters": [{"operator": "empty", "attribute": "age"}]},
                    "combine": []}
        written = {"kind": "rulebased", "id": "R", "source_ref": APU,
                   "filters": {"boolean_op": "or",
                               "filters": [{"operator": "empty", "attribute": "age", "values": None}]},
                   "combine": [], "mutable": None}
        self.assertEqual(self.payloads("R", audience),
                         compact({"generate": payload("R", written), "lal": None}))

    def test_missing_reserved_audience(self):
        self.fails(lambda: self.payloads(APU, advertiser("A")),
                   PAYLOADS + "Audience with id 'ALL_PUBLISHER_USERS' not found")
        self.fails(lambda: self.payloads("L", lookalike("L", APU)),
                   PAYLOADS + "Audience with id 'ALL_PUBLISHER_USERS' not found")


class ConversionTest(OSErrorTest):
    FUNCTIONS = [m.get_parameter_payloads, m.get_audience_dependencies, m.does_audience_depend_on_lookalike_audience]

    def test_unreadable_audience_is_one_whole_message(self):
        unreadable = ["{", '{"kind":"Advertiser","id":"a","audience_type":"t"}', "null", "",
                      json.dumps(advertiser("A")) + " x", json.dumps(lookalike("L", "S", reach=-1))]
        for function in self.FUNCTIONS:
            for text in unreadable:
                for target in ["A", APU, "missing"]:
                    with self.subTest(function=function.__name__, text=text, target=target):
                        self.fails(lambda: function(target, [json.dumps(advertiser("A")), text, "not even read"]),
                                   "Failed to convert audience")

    def test_argument_forms(self):
        text = json.dumps(advertiser("A"))
        for function in self.FUNCTIONS:
            with self.subTest(function=function.__name__):
                with self.assertRaises(TypeError):
                    function("A", text)
                with self.assertRaisesRegex(TypeError, "audiences"):
                    function("A", [text, 1])
                with self.assertRaisesRegex(TypeError, "target_ref"):
                    function(1, text)
                self.assertEqual(function("A", [text]), function(target_ref="A", audiences=(text,)))

    def test_result_kinds(self):
        audiences = texts(advertiser("S"), lookalike("L", "S"))
        self.assertIs(m.does_audience_depend_on_lookalike_audience("S", audiences), False)
        self.assertIs(m.does_audience_depend_on_lookalike_audience("L", audiences), True)
        self.assertEqual(list(json.loads(m.get_parameter_payloads("S", audiences))), ["generate", "lal"])


if __name__ == "__main__":
    unittest.main()
