"""The data science functions reach their dispatchers: decoding and version failures."""

import json
import unittest

import _tessel_py as m
from data_science_rooms import first_unbuilt_version

CONFIGURATION = {
    "id": "r", "title": "t", "description": "d", "participants": [], "nodes": [],
    "enableDevelopment": False, "enclaveRootCertificatePem": "", "enclaveSpecifications": [],
    "dcrSecretIdBase64": None, "enableServersideWasmValidation": False, "enableTestDatasets": False,
    "enablePostWorker": False, "enableSqliteWorker": False, "enableSafePythonWorkerStacktrace": False,
    "enableAllowEmptyFilesInValidation": False, "enableAirlock": False,
}
ROOM = json.dumps({f"v{first_unbuilt_version()}": {"static": CONFIGURATION}})
# A length-delimited DataRoom whose id is "r".
ENCODED_ROOM = bytes([3, 0x0A, 1, ord("r")])


class DataScienceFunctionsTest(unittest.TestCase):
    def failure(self, call):
        with self.assertRaises(OSError) as caught:
            call()
        return caught.exception.args[0]

    def test_unreadable_input_gives_the_long_form(self):
        expected = 'Failed to decode input: Error("EOF while parsing a value", line: 1, column: 0)'
        self.assertEqual(self.failure(lambda: m.compile_data_science_data_room("")), expected)
        self.assertEqual(self.failure(lambda: m.upgrade_data_science_data_room_to_latest("")), expected)
        self.assertTrue(self.failure(lambda: m.compile_data_science_data_room(ROOM + " x")).startswith(
            'Failed to decode input: Error("trailing characters"'))

    def test_a_version_without_its_compiler_fails_after_the_function_prefix(self):
        self.assertEqual(self.failure(lambda: m.compile_data_science_data_room(ROOM + " \n")),
                         "Failed to compile: not available in this build")
        self.assertEqual(self.failure(lambda: m.verify_data_room(ENCODED_ROOM, [], ROOM.encode())),
                         "Failed to verify: not available in this build")

    def test_verify_data_room_reports_the_first_undecodable_input(self):
        cases = [
            ((b"", [b"\x01"], b""), "Failed to verify: failed to decode DataRoom: DecodeError { description: "),
            ((ENCODED_ROOM, [b"\x00", b"\x01", b""], b""),
             "Failed to verify: failed to decode ConfigurationCommit: DecodeError { description: "),
            ((ENCODED_ROOM, [], b"{"), 'Failed to verify: Failed to decode input: Error("'),
        ]
        for arguments, prefix in cases:
            with self.subTest(prefix=prefix):
                self.assertTrue(self.failure(lambda: m.verify_data_room(*arguments)).startswith(prefix))


if __name__ == "__main__":
    unittest.main()
