"""A small bad input cannot make a huge or slow error: every value or debug text an error
quotes is cut after its first MiB with "... (N bytes more)", and writing the error takes
memory speed, not seconds."""

import itertools
import json
import time
import unittest

import _tessel_py as m
import media_insights_rooms as mir
from data_science_rooms import failure, room, script, table_leaf
from versions import DATA_SCIENCE_VERSIONS, tag_list

MIB = 1 << 20
HUGE = 20 * MIB


def scripting_over(dependency_name):
    return room(5, [table_leaf("t", dependency_name), script("p", "Py", "python", "main.py")])


class ErrorBoundsTest(unittest.TestCase):
    def check_bounded_failures(self, cases, seconds, length):
        """Each call fails within `seconds` with a text shorter than `length` that starts as given
        and says how much it left out."""
        for label, call, start in cases:
            with self.subTest(label):
                began = time.monotonic()
                with self.assertRaises(OSError) as caught:
                    call()
                text = str(caught.exception)
                self.assertLess(time.monotonic() - began, seconds)
                self.assertLess(len(text), length)
                self.assertIn(" bytes more)", text)
                self.assertTrue(text.startswith(start), text[:200])

    def test_quoted_values_are_cut_after_their_first_mebibyte(self):
        value = "a" * HUGE
        document = json.dumps(value)
        cases = [
            ("data science decode", lambda: m.compile_data_science_data_room(document),
             'Failed to decode input: Error("unknown variant `' + "a" * MIB + f"... ({HUGE - MIB} bytes more)`"),
            ("media insights upgrade", lambda: m.upgrade_media_insights_dcr_to_latest(document),
             'Failed to decode input: Error("unknown variant `' + "a" * MIB + f"... ({HUGE - MIB} bytes more)`"),
            ("KD media upgrade", lambda: m.upgrade_kd_media_dcr_to_latest(document),
             'Failed to decode input: Error("unknown variant `' + "a" * MIB + f"... ({HUGE - MIB} bytes more)`"),
            ("data lab enclave update", lambda: m.update_data_lab_enclave_specifications_serialized(
                json.dumps({"v0": value}), "{}", "{}", "pem"), "Failed to update DataLab: invalid type: string \"" + "a" * MIB
             + f'\"... ({HUGE - MIB} bytes more), expected struct DataLabV0 at line 1 column'),
            ("enclave specification", lambda: m.compile_data_science_data_room(room(
                5, [table_leaf("t", "t")], specifications=[
                    {"id": value, "attestationProtoBase64": "!", "workerProtocol": 0}])),
             "Failed to compile: Failed to decode base64 attestation spec '" + "a" * MIB
             + f"... ({HUGE - MIB} bytes more)': "),
            ("name check", lambda: m.compile_data_science_data_room(scripting_over("/" + value)),
             'Failed to compile: The name "/' + "a" * (MIB - 1) + f'"... ({HUGE + 1 - MIB} bytes more) cannot be used'),
        ]
        # Generous: writing 20 MiB escaped at the old speed took about two seconds.
        self.check_bounded_failures(cases, seconds=5, length=2 * MIB)

    def test_values_are_cut_after_escaping(self):
        # Each control escapes to five bytes (\u{1}): cut before escaping, a MiB of them made 5 MiB.
        # ("/" and MIB // 5 escapes fill the name's MiB exactly.)
        controls = "\x01" * 2_000_000
        kept = MIB // 5
        escaped = "\\u{1}" * kept
        more = f"... ({len(controls) - kept} bytes more)"
        cases = [
            ("name check", lambda: m.compile_data_science_data_room(scripting_over("/" + controls)),
             f'Failed to compile: The name "/{escaped}"{more} cannot be used as a path: it starts'),
            ("JSON string, short form", lambda: m.update_data_lab_enclave_specifications_serialized(
                json.dumps({"v0": controls}), "{}", "{}", "pem"),
             f'Failed to update DataLab: invalid type: string "{escaped}"{more}, expected struct DataLabV0'),
            # The long form escapes the whole reason once more: the value, quoted as it is, stays within a MiB.
            ("JSON variant, long form", lambda: m.compile_data_science_data_room(json.dumps(controls)),
             'Failed to decode input: Error("unknown variant `' + escaped + more + "`"),
        ]
        self.check_bounded_failures(cases, seconds=2, length=MIB + 1000)

    def test_a_quoted_list_is_cut_where_its_own_escaped_form_reaches_the_limit(self):
        # Each address is escaped in the list (five bytes for each control), and the list is cut as a value: where
        # its escaped form (a backslash more before each quote and backslash) reaches a MiB. The count is the
        # whole list's, most of which is past the cut.
        count = 150_000
        emails = ["\x01" * count + str(i) for i in range(8)]
        listed = "[" + ", ".join('"' + "\\u{1}" * count + str(i) + '"' for i in range(8)) + "]"
        widths = itertools.accumulate(2 if c in '"\\' else 1 for c in listed[:MIB + 1])
        kept = sum(1 for width in widths if width <= MIB)
        self.assertEqual(
            failure(self, m.compile_media_insights_dcr_serialized, mir.dcr(1, publisherEmails=emails)),
            "Failed to compile Media Insights DCR: User p@x is set as the main publisher, however is not listed in "
            f"the publisher list {listed[:kept]}... ({len(listed) - kept} bytes more)")

    def test_short_values_are_quoted_whole(self):
        self.assertEqual(failure(self, m.compile_data_science_data_room, json.dumps("x" * 100)),
                         'Failed to decode input: Error("unknown variant `' + "x" * 100 + "`, expected one of "
                         + tag_list(DATA_SCIENCE_VERSIONS) + '", line: 1, column: 102)')


if __name__ == "__main__":
    unittest.main()
