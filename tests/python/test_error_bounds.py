"""A small bad input cannot make a huge or slow error: every value or debug text an error
quotes is cut after its first MiB with "... (N bytes more)", and writing the error takes
memory speed, not seconds."""

import json
import time
import unittest

import _tessel_py as m
from data_science_rooms import failure, room, script, table_leaf
from versions import DATA_SCIENCE_VERSIONS, tag_list

MIB = 1 << 20
HUGE = 20 * MIB


def scripting_over(dependency_name):
    return room(5, [table_leaf("t", dependency_name), script("p", "Py", "python", "main.py")])


class ErrorBoundsTest(unittest.TestCase):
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
            ("name check", lambda: m.compile_data_science_data_room(scripting_over("/" + value)),
             'Failed to compile: The name "/' + "a" * (MIB - 1) + f'"... ({HUGE + 1 - MIB} bytes more) cannot be used'),
        ]
        for label, call, start in cases:
            with self.subTest(label):
                began = time.monotonic()
                with self.assertRaises(OSError) as caught:
                    call()
                text = str(caught.exception)
                # Generous: writing 20 MiB escaped at the old speed took about two seconds.
                self.assertLess(time.monotonic() - began, 5)
                self.assertLess(len(text), 2 * MIB)
                self.assertIn(" bytes more)", text)
                if start is not None:
                    self.assertTrue(text.startswith(start), text[:200])

    def test_short_values_are_quoted_whole(self):
        self.assertEqual(failure(self, m.compile_data_science_data_room, json.dumps("x" * 100)),
                         'Failed to decode input: Error("unknown variant `' + "x" * 100 + "`, expected one of "
                         + tag_list(DATA_SCIENCE_VERSIONS) + '", line: 1, column: 102)')


if __name__ == "__main__":
    unittest.main()
