"""Data science rooms of versions v4 and v5 through the five module functions: compiled
element lists, verification of the outputs, commits chained by history pins, rebases, the
order of the checks and the failure prefixes."""

import json
import unittest

import _tessel_py as m
from data_science_rooms import (PARTICIPANTS, SPECIFICATIONS, EVERY_KIND_ELEMENTS, VerifiedRoomCases, commit,
                                commit_body, computation, every_kind, failure, initial_pin, next_pin, pin_text, raw_leaf,
                                room, sql, table_leaf, wire)
from example_runner import run_example
from static_checks import check_python_source


def varint(value):
    out = b""
    while value >= 0x80:
        out, value = out + bytes([value & 0x7F | 0x80]), value >> 7
    return out + bytes([value])


def frame(fields):
    """The length-delimited message of the length-delimited fields (number, bytes), in the order given."""
    body = b"".join(varint(number << 3 | 2) + varint(len(value)) + value for number, value in fields)
    return varint(len(body)) + body


def reframed(framed, change):
    """A length-delimited message whose fields (all length-delimited) are `change` of the fields of `framed`."""
    return frame(list(change(list(wire.fields(wire.unframe(framed))))))


def numbers_descending(fields):
    """The fields from the highest number down; a repeated field's values keep their order."""
    return sorted(fields, key=lambda field: -field[0])


def renamed(fields):
    """Field 2 (the name of a room and of a commit) made "Other"."""
    return [(number, b"Other" if number == 2 else value) for number, value in fields]


def with_fields(framed, added):
    return reframed(framed, lambda fields: fields + added)


class CompileRoomTest(unittest.TestCase):
    def test_rooms_compile_to_the_element_lists(self):
        for version in (4, 5):
            for commits in (None, []):
                with self.subTest(version=version, interactive=commits is not None):
                    output = m.compile_data_science_data_room(room(version, every_kind(), PARTICIPANTS, commits))
                    elements = [wire.describe_element(e) for e in wire.element_messages(output.data_room)]
                    self.assertEqual(elements, [(s["id"], "attestation specification", None, None)
                                                for s in SPECIFICATIONS] + EVERY_KIND_ELEMENTS + [
                        ("authentication_method", "authentication method", None, None),
                        ("participant_owner@x.org", "user permission", None, None),
                        ("participant_analyst@x.org", "user permission", None, None)])
                    self.assertEqual(output.commits, [])
                    self.assertEqual(json.loads(output.high_level), json.loads(room(version, every_kind(),
                                                                                    PARTICIPANTS, commits)))

    def test_static_and_interactive_differ_in_policy(self):
        static = wire.unframe(m.compile_data_science_data_room(room(5, every_kind())).data_room)
        interactive = wire.unframe(m.compile_data_science_data_room(room(5, every_kind(), commits=[])).data_room)
        self.assertEqual(wire.field(wire.field(static, 4), 1), b"")
        self.assertIsNone(wire.field(wire.field(static, 4), 2))
        self.assertEqual(wire.field(wire.field(interactive, 4), 2), b"")

    def test_generated_python_compiles(self):
        output = m.compile_data_science_data_room(room(4, every_kind()))
        scripts = ["p_main_script", "m_script", "m_match_filter_script", "__validation_script"]
        checked = []
        for element in wire.element_messages(output.data_room):
            element_id = wire.describe_element(element)[0]
            if element_id in scripts:
                check_python_source(self, wire.static_file(element).decode(), element_id)
                checked.append(element_id)
        self.assertEqual(sorted(checked), sorted(scripts))

    def test_v5_differs_from_v4_only_in_the_validation_script(self):
        v4 = wire.element_messages(m.compile_data_science_data_room(room(4, every_kind())).data_room)
        v5 = wire.element_messages(m.compile_data_science_data_room(room(5, every_kind())).data_room)
        differing = [wire.describe_element(a)[0] for a, b in zip(v4, v5) if a != b]
        self.assertEqual(differing, ["__validation_script"])

    def test_high_level_is_canonical(self):
        text = room(4, [raw_leaf("r", "Raw")], [])
        spaced = json.dumps(json.loads(text), indent=2)
        compact = json.dumps(json.loads(text), separators=(",", ":")).encode()
        self.assertEqual(m.compile_data_science_data_room(spaced).high_level, compact)

    def test_compile_failures_have_the_prefix(self):
        self.assertEqual(failure(self, m.compile_data_science_data_room, room(4, [sql("q", "Q", "zz")])),
                         "Failed to compile: No node found for 'zz'")
        self.assertEqual(failure(self, m.compile_data_science_data_room, room(5, [computation(
            "o", "O", "post", {"specificationId": "worker", "dependency": "r", "useMockBackend": False})])),
                         "Failed to compile: Post computation nodes no longer supported")
        self.assertEqual(failure(self, m.compile_data_science_data_room, '{"v4":{"static":{}}}'),
                         'Failed to decode input: Error("missing field `id`", line: 1, column: 18)')


class VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 4
    nodes = [raw_leaf("r", "Raw"), sql("q", "Query", "r")]
    added = [sql("q1", "Query 1", "r"), sql("q2", "Query 2", "r")]

    def test_commits_missing_extra_or_swapped_are_differences(self):
        first, second = self.output.commits
        for commits in ([first], [first, second, second], [second, first]):
            with self.subTest(count=len(commits)):
                text = failure(self, m.verify_data_room, self.output.data_room, commits, self.output.high_level)
                self.assertTrue(text.startswith("Failed to verify: Expected: ("), text)

    def test_other_bytes_of_equal_messages_verify(self):
        first, second = self.output.commits
        static = m.compile_data_science_data_room(room(4, self.nodes).replace('"A room"', '""'))
        self.assertIsNone(wire.field(wire.unframe(static.data_room), 3))  # an empty description is not written
        cases = [
            ("unknown field", self.output, with_fields(self.output.data_room, [(99, b"")]), [first, second]),
            ("unknown field in a commit", self.output, self.output.data_room, [first, with_fields(second, [(99, b"")])]),
            ("fields from the last", self.output, reframed(self.output.data_room, numbers_descending), [first, second]),
            ("commit fields from the last", self.output, self.output.data_room,
             [first, reframed(second, numbers_descending)]),
            ("id written twice, the last counts", self.output,
             reframed(self.output.data_room, lambda fields: [(1, b"other")] + fields), [first, second]),
            ("empty description written", static, with_fields(static.data_room, [(3, b"")]), []),
        ]
        for name, output, data_room, commits in cases:
            with self.subTest(name):
                self.assertNotEqual((data_room, commits), (output.data_room, output.commits))
                self.assertEqual(m.verify_data_room(data_room, commits, output.high_level), output.high_level.decode())

    def test_other_bytes_of_differing_messages_fail_as_their_plain_encoding(self):
        plain = reframed(self.output.data_room, renamed)
        expected = failure(self, m.verify_data_room, plain, self.output.commits, self.output.high_level)
        self.assertTrue(expected.startswith('Failed to verify: Expected: (DataRoom { id: "room", name: "Other"'),
                        expected)
        for name, data_room in [("fields from the last", reframed(plain, numbers_descending)),
                                ("unknown field", with_fields(plain, [(99, b"")])),
                                ("name written twice", reframed(self.output.data_room,
                                                                lambda fields: fields + [(2, b"Other")]))]:
            with self.subTest(name):
                self.assertEqual(failure(self, m.verify_data_room, data_room, self.output.commits,
                                         self.output.high_level), expected)

    def test_other_bytes_of_a_commit_verify_or_fail_alone_as_in_the_room(self):
        second, high_level = self.output.commits[1], self.second_text.encode()
        written = json.dumps(json.loads(self.second_text), separators=(",", ":"))
        for name, changed in [("unknown field", with_fields(second, [(99, b"")])),
                              ("fields from the last", reframed(second, numbers_descending)),
                              ("id written twice, the last counts", reframed(second, lambda f: [(1, b"x")] + f))]:
            with self.subTest(name):
                self.assertEqual(m.verify_configuration_commit(changed, high_level, self.context_after_first), written)
        plain = reframed(second, renamed)
        expected = failure(self, m.verify_configuration_commit, plain, high_level, self.context_after_first)
        self.assertTrue(expected.startswith('Failed to verify: Expected: ConfigurationCommit { id: "c2", name: "Other"'),
                        expected)
        self.assertEqual(failure(self, m.verify_configuration_commit, reframed(plain, numbers_descending), high_level,
                                 self.context_after_first), expected)

    def test_outputs_make_their_bytes_once(self):
        commit = m.compile_data_science_commit(self.second_text, self.context_after_first)
        for output, names in [(self.output, ["data_room", "high_level"]), (commit, ["commit", "high_level"])]:
            for name in names:
                with self.subTest(attribute=name):
                    self.assertIs(getattr(output, name), getattr(output, name))
        commits = self.output.commits
        commits.append(commits.pop(0))  # a list of one's own, the bytes in it shared
        self.assertEqual(self.output.commits, commits[::-1])
        self.assertIs(self.output.commits[0], commits[1])

    def test_the_difference_shows_the_given_value_first(self):
        changed = self.output.commits[0].replace(b"c1", b"cX")
        text = failure(self, m.verify_configuration_commit, changed, json.dumps({"v4": self.first}).encode(),
                       m.compile_data_science_data_room(room(4, [raw_leaf("r", "Raw"), sql("q", "Query", "r")],
                                                             commits=[])).commit_context)
        given, compiled = text.split(" but got: ")
        self.assertIn('id: "cX"', given)
        self.assertIn('id: "c1"', compiled)


class CommitTest(unittest.TestCase):
    def setUp(self):
        self.nodes = [table_leaf("t", "Table"), sql("q", "Query")]
        self.start = m.compile_data_science_data_room(room(5, self.nodes, commits=[]))

    def test_commits_chain_by_history_pins(self):
        first = m.compile_data_science_commit(commit(5, "c1", sql("q1", "Q1"), initial_pin()), self.start.commit_context)
        second = m.compile_data_science_commit(commit(5, "c2", sql("q2", "Q2"), next_pin([first.commit])),
                                               first.commit_context)
        third = m.compile_data_science_commit(commit(5, "c3", sql("q3", "Q3"), next_pin([first.commit, second.commit])),
                                              second.commit_context)
        # The commit carries the pin it was written against; the room replays to the same bytes.
        self.assertEqual(wire.field(wire.unframe(second.commit), 4), next_pin([first.commit]))
        replayed = m.compile_data_science_data_room(room(5, self.nodes, commits=[
            commit_body("c1", sql("q1", "Q1"), initial_pin()),
            commit_body("c2", sql("q2", "Q2"), next_pin([first.commit])),
            commit_body("c3", sql("q3", "Q3"), next_pin([first.commit, second.commit]))]))
        self.assertEqual(replayed.commits, [first.commit, second.commit, third.commit])
        # A pin of the context after the first commit is unknown to the initial context.
        self.assertEqual(failure(self, m.compile_data_science_commit,
                                 commit(5, "c2", sql("q2", "Q2"), next_pin([first.commit])), self.start.commit_context),
                         "Failed to compile: History pin does not refer to an existing history")

    def test_rebases_merge_new_nodes_and_refuse_taken_ids(self):
        first = m.compile_data_science_commit(commit(5, "c1", sql("q1", "Q1"), initial_pin()), self.start.commit_context)
        context = first.commit_context
        rebased = m.compile_data_science_commit(commit(5, "c2", sql("q2", "Q2"), initial_pin()), context)
        self.assertEqual(wire.field(wire.unframe(rebased.commit), 4), initial_pin())
        self.assertEqual(failure(self, m.compile_data_science_commit,
                                 commit(5, "c2", sql("q1", "Q1"), initial_pin()), context),
                         "Failed to compile: Merge conflict: Trying to add node that was added previously")
        self.assertEqual(failure(self, m.compile_data_science_commit,
                                 commit(5, "c2", sql("q", "Q"), initial_pin()), context),
                         "Failed to compile: Merge conflict: Trying to add node that was added previously")
        self.assertEqual(failure(self, m.compile_data_science_commit,
                                 commit(5, "c2", sql("q1", "Q1"), next_pin([first.commit])), context),
                         "Failed to compile: Node with id q1 already exists")
        # The rebased commit is the second point of the room's history.
        after = m.compile_data_science_commit(commit(5, "c3", sql("q3", "Q3"), next_pin([first.commit, rebased.commit])),
                                              rebased.commit_context)
        self.assertEqual(wire.field(wire.unframe(after.commit), 4), next_pin([first.commit, rebased.commit]))

    def test_contexts_are_copied_at_every_call(self):
        context = self.start.commit_context
        body = commit(5, "c1", sql("q1", "Q1"), initial_pin())
        once = m.compile_data_science_commit(body, context)
        again = m.compile_data_science_commit(body, context)
        self.assertEqual(once.commit, again.commit)
        # Verifying neither advances the context nor depends on earlier calls.
        for _ in range(2):
            self.assertEqual(m.verify_configuration_commit(once.commit, body.encode(), context),
                             json.dumps(json.loads(body), separators=(",", ":")))
        # The context handed out is the room after the commit, and stays so.
        later = commit(5, "c2", sql("q2", "Q2"), next_pin([once.commit]))
        self.assertEqual(m.compile_data_science_commit(later, once.commit_context).commit,
                         m.compile_data_science_commit(later, once.commit_context).commit)
        self.assertEqual(failure(self, m.compile_data_science_commit, body, once.commit_context),
                         "Failed to compile: Merge conflict: Trying to add node that was added previously")

    def test_commit_failures_in_order(self):
        v4_context = m.compile_data_science_data_room(room(4, self.nodes, commits=[])).commit_context
        good = commit(5, "c1", sql("q1", "Q1"), initial_pin())
        cases = [
            ("{", self.start.commit_context, "Failed to decode input: "),
            (good, v4_context, "Failed to compile: Incompatible compile context"),
            (commit(5, "c1", sql("q1", "Q1"), initial_pin(), room_id="0g"), self.start.commit_context,
             "Failed to compile: Failed to decode enclave_data_room_id: Invalid character 'g' at position 1"),
            (commit(5, "c1", sql("q1", "Q1"), initial_pin()).replace(pin_text(initial_pin()), "abc"),
             self.start.commit_context, "Failed to compile: Failed to decode history_pin: Odd number of digits"),
            (commit(5, "c1", sql("q1", "Q1", "zz"), initial_pin()), self.start.commit_context,
             "Failed to compile: No node found for 'zz'"),
        ]
        for text, context, expected in cases:
            with self.subTest(expected):
                self.assertTrue(failure(self, m.compile_data_science_commit, text, context).startswith(expected))


class VerifyFailureOrderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.nodes = [raw_leaf("r", "Raw")]
        cls.start = m.compile_data_science_data_room(room(4, cls.nodes, commits=[]))
        cls.body = commit(4, "c1", sql("q1", "Q1", "r"), initial_pin())
        cls.compiled = m.compile_data_science_commit(cls.body, cls.start.commit_context)

    def test_verify_commit_checks_low_level_then_high_level_then_version_then_recompiles(self):
        v5_context = m.compile_data_science_data_room(room(5, self.nodes, commits=[])).commit_context
        context = self.start.commit_context
        cases = [
            ((b"", "{", context), "Failed to verify: failed to decode ConfigurationCommit: "),
            ((self.compiled.commit, "{", v5_context), "Failed to verify: Failed to decode input header: "),
            ((self.compiled.commit, self.body + "x", context), "Failed to verify: Failed to decode input header: "),
            ((self.compiled.commit, self.body, v5_context), "Failed to verify: Incompatible commit version"),
            ((self.compiled.commit, commit(4, "c1", sql("q1", "Q1", "zz"), initial_pin()), context),
             "Failed to verify: encoding to encoded type failed: No node found for 'zz'"),
            ((self.compiled.commit, commit(4, "c1", sql("q1", "Q1", "r"), next_pin([self.compiled.commit])), context),
             "Failed to verify: encoding to encoded type failed: History pin does not refer to an existing history"),
            ((self.compiled.commit, commit(4, "c9", sql("q1", "Q1", "r"), initial_pin()), context),
             "Failed to verify: Expected: ConfigurationCommit {"),
        ]
        for args, expected in cases:
            with self.subTest(expected):
                self.assertTrue(failure(self, m.verify_configuration_commit, *args).startswith(expected))
        self.assertEqual(m.verify_configuration_commit(self.compiled.commit + b"\x00\x01", (self.body + " \n").encode(),
                                                       context),
                         json.dumps(json.loads(self.body), separators=(",", ":")))

    def test_verify_room_checks_the_room_then_each_commit_then_high_level_then_recompiles(self):
        output = m.compile_data_science_data_room(room(4, self.nodes, commits=[json.loads(self.body)["v4"]]))
        high_level = output.high_level
        cases = [
            ((b"\x05", [b""], "{"), "Failed to verify: failed to decode DataRoom: "),
            ((output.data_room, [output.commits[0], b"\x05", b""], "{"),
             "Failed to verify: failed to decode ConfigurationCommit: "),
            ((output.data_room, output.commits, b"{"), "Failed to verify: Failed to decode input: "),
            ((output.data_room, output.commits, room(4, [sql("q", "Q", "zz")])),
             "Failed to verify: encoding to encoded type failed: No node found for 'zz'"),
            ((output.data_room, [], high_level), "Failed to verify: Expected: (DataRoom {"),
        ]
        for args, expected in cases:
            with self.subTest(expected):
                self.assertTrue(failure(self, m.verify_data_room, *args).startswith(expected))
        self.assertEqual(m.verify_data_room(output.data_room + b"\x07", output.commits, high_level + b"\r\n"),
                         high_level.decode())


class ExampleTest(unittest.TestCase):
    def test_the_readme_example_compiles_and_verifies(self):
        output = run_example(self, "data_science_v5.py")
        lines = output.splitlines()
        self.assertEqual(lines[0].split(",")[1], " 14 elements")
        self.assertRegex(output, r"History pin after commit-1: [0-9a-f]{64}\n")
        self.assertEqual(lines[-1], "Verified: the DataRoom and the commit are what their definitions compile to.")


if __name__ == "__main__":
    unittest.main()
