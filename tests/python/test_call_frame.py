"""Binding, argument conversion and failure rules shared by every module function."""

import json
import unittest

import _tessel_py as m
from data_science_rooms import PARTICIPANTS, raw_leaf, room, sql, table_leaf
from module_functions import FUNCTIONS


class RaisingLength:
    """A sequence whose length cannot be read."""

    def __len__(self):
        raise RuntimeError("no length")

    def __getitem__(self, index):
        if index < 2:
            return 7
        raise IndexError(index)


class BindingTest(unittest.TestCase):
    def test_binding_messages(self):
        cases = [
            (m.compile_data_science_data_room, (), {},
             "compile_data_science_data_room() missing 1 required positional argument: 'input'"),
            (m.verify_data_room, (), {},
             "verify_data_room() missing 3 required positional arguments: "
             "'low_level_data_room', 'low_level_commits', and 'high_level'"),
            (m.compile_data_science_commit, (), {},
             "compile_data_science_commit() missing 2 required positional arguments: 'input' and 'context'"),
            (m.compile_data_science_commit, ("{}",), {},
             "compile_data_science_commit() missing 1 required positional argument: 'context'"),
            (m.compile_data_lab_serialized, ("a", "b"), {},
             "compile_data_lab_serialized() takes 1 positional arguments but 2 were given"),
            (m.get_data_lab_node_id, ("a", "b", "c"), {},
             "get_data_lab_node_id() takes 2 positional arguments but 3 were given"),
            (m.compile_data_lab_serialized, (), {"inputs": "x"},
             "compile_data_lab_serialized() got an unexpected keyword argument 'inputs'"),
            (m.compile_data_lab_serialized, (), {"Input": "x"},
             "compile_data_lab_serialized() got an unexpected keyword argument 'Input'"),
            (m.compile_data_lab_serialized, ("x",), {"input": "y"},
             "compile_data_lab_serialized() got multiple values for argument 'input'"),
            (m.get_lookalike_media_data_room_consumed_datasets_serialized, (), {"input": "{}"},
             "get_lookalike_media_data_room_consumed_datasets_serialized() got an unexpected keyword argument 'input'"),
            # A missing argument is reported before a wrong-typed one is converted.
            (m.compile_media_insights_request_serialized, (1,), {},
             "compile_media_insights_request_serialized() missing 1 required positional argument: "
             "'user_auth_serialized'"),
        ]
        for function, args, kwargs, message in cases:
            with self.subTest(message):
                with self.assertRaises(TypeError) as caught:
                    function(*args, **kwargs)
                self.assertEqual(str(caught.exception), message)

    def test_keywords_in_any_order(self):
        with self.assertRaisesRegex(TypeError, "^argument 'input': "):
            m.compile_media_insights_request_serialized(user_auth_serialized=b"", input=b"{}")
        self.assertEqual(
            m.get_lookalike_media_node_names_from_data_lab_data_type(input="MATCHING_DATA"), "matching")
        self.assertEqual(m.get_data_lab_node_id(flags=[], input=m.DataLabNode.Users), "dataset_users")


class ConversionTest(unittest.TestCase):
    def refusal(self, call, message_start):
        with self.assertRaises(TypeError) as caught:
            call()
        self.assertTrue(str(caught.exception).startswith(message_start), str(caught.exception))
        return caught.exception

    def test_text_argument(self):
        self.refusal(lambda: m.compile_data_lab_serialized(b"{}"),
                     "argument 'input': 'bytes' object cannot be converted to ")
        self.refusal(lambda: m.compile_data_lab_serialized(None),
                     "argument 'input': 'NoneType' object cannot be converted to ")
        with self.assertRaises(UnicodeEncodeError):
            m.compile_data_lab_serialized("\ud800")

        class Text(str):
            pass

        self.assertEqual(m.get_lookalike_media_node_names_from_data_lab_data_type(Text("SEGMENTS_DATA")), "segments")

    def test_text_is_read_as_utf8_in_any_form(self):
        # A str is read in place: ASCII text directly, other text through the UTF-8 form the str keeps.
        nodes = [sql("q", "Abfrage \u00fcber \U0001f600"), table_leaf("t", "T"), raw_leaf("r", "R")]
        document = json.loads(room(5, nodes, PARTICIPANTS))
        escaped = json.dumps(document)
        plain = json.dumps(document, ensure_ascii=False)
        self.assertNotEqual(escaped, plain)
        expected = m.compile_data_science_data_room(escaped)
        for text in (plain, "".join(reversed(list(reversed(plain)))), type("Text", (str,), {})(plain)):
            output = m.compile_data_science_data_room(text)
            self.assertEqual((output.data_room, output.high_level), (expected.data_room, expected.high_level))

    def test_bytes_argument(self):
        for value, type_name in [(bytearray(b"x"), "bytearray"), ([1], "list"), ("x", "str"),
                                 (memoryview(b"x"), "memoryview")]:
            with self.subTest(type_name):
                self.refusal(lambda: m.compile_kd_media_request_serialized("{}", value),
                             f"argument 'user_auth_serialized': '{type_name}' object cannot be converted to ")

    def test_byte_sequence_argument(self):
        verify = m.verify_configuration_commit
        self.refusal(lambda: verify("abc", b"", None), "argument 'low_level': a 'str' is not accepted as bytes")
        self.refusal(lambda: verify({}, b"", None), "argument 'low_level': 'dict' object cannot be converted to ")
        self.refusal(lambda: verify([1, "a"], b"", None), "argument 'low_level': ")
        self.refusal(lambda: verify([1, 2.0], b"", None), "argument 'low_level': ")
        self.refusal(lambda: verify(b"", "{}", None), "argument 'high_level': a 'str' is not accepted as bytes")
        with self.assertRaises(OverflowError) as caught:
            verify([1, 2, 300], b"", None)
        self.assertEqual(str(caught.exception), "out of range integral type conversion attempted")
        self.assertEqual(caught.exception.__notes__, ["argument 'low_level'"])
        with self.assertRaises(OverflowError):
            verify([-1], b"", None)
        # Accepted forms reach the context conversion, the next argument.
        for value in [b"\x01\x02", bytearray(b"\x01\x02"), [1, 2], (1, 2), RaisingLength()]:
            with self.subTest(type(value).__name__):
                self.refusal(lambda: verify(value, value, None),
                             "argument 'context': 'NoneType' object cannot be converted to 'PyCommitCompileContext'")

    def test_value_errors_keep_their_type_and_message_and_name_the_argument(self):
        cases = [
            (lambda: m.compile_data_lab_serialized("\ud800"), UnicodeEncodeError, "input"),
            (lambda: m.get_parameter_payloads("\udfff", []), UnicodeEncodeError, "target_ref"),
            (lambda: m.get_parameter_payloads("a", ["{}", "\ud800"]), UnicodeEncodeError, "audiences"),
            (lambda: m.verify_configuration_commit([1, 2, 300], b"", None), OverflowError, "low_level"),
            (lambda: m.verify_configuration_commit(b"", [-1], None), OverflowError, "high_level"),
            (lambda: m.verify_data_room(b"", [b"", [256]], b""), OverflowError, "low_level_commits"),
        ]
        for call, error, name in cases:
            with self.subTest(name=name, error=error.__name__):
                with self.assertRaises(error) as caught:
                    call()
                self.assertIs(type(caught.exception), error)
                self.assertEqual(caught.exception.__notes__, [f"argument '{name}'"])
                if error is OverflowError:
                    self.assertEqual(str(caught.exception), "out of range integral type conversion attempted")

    def test_byte_sequence_list_argument(self):
        verify = m.verify_data_room
        self.refusal(lambda: verify(b"", "ab", b""),
                     "argument 'low_level_commits': a 'str' is not accepted as a sequence")
        self.refusal(lambda: verify(b"", ["ab"], b""), "argument 'low_level_commits': a 'str' is not accepted as bytes")
        self.refusal(lambda: verify(b"", [b"", 5], b""), "argument 'low_level_commits': ")
        with self.assertRaises(OverflowError):
            verify(b"", [[256]], b"")

    def test_text_list_argument(self):
        payloads = m.get_parameter_payloads
        self.refusal(lambda: payloads("a", '{"kind": "advertiser"}'),
                     "argument 'audiences': a 'str' is not accepted as a sequence")
        self.refusal(lambda: payloads("a", [1]), "argument 'audiences': 'int' object cannot be converted to ")
        self.refusal(lambda: payloads("a", {"x": 1}), "argument 'audiences': 'dict' object cannot be converted to ")
        self.refusal(lambda: payloads(1, "x"), "argument 'target_ref': ")

    def test_class_argument(self):
        self.refusal(lambda: m.compile_data_science_commit("{}", m.DataLabNode.Users),
                     "argument 'context': 'DataLabNode' object cannot be converted to 'PyCommitCompileContext'")

    def test_type_error_keeps_the_cause(self):
        class BadItem:
            def __index__(self):
                raise TypeError("no index") from KeyError("root")

        error = self.refusal(lambda: m.verify_configuration_commit([BadItem()], b"", None),
                             "argument 'low_level': no index")
        self.assertIsInstance(error.__cause__, KeyError)


class FailureTest(unittest.TestCase):
    def test_os_error_shape(self):
        with self.assertRaises(OSError) as caught:
            m.compile_data_lab_serialized("")
        error = caught.exception
        self.assertIs(type(error), OSError)
        self.assertEqual(len(error.args), 1)
        self.assertIsInstance(error.args[0], str)
        self.assertTrue(error.args[0].startswith("Failed to compile DataLab: "))
        self.assertEqual(str(error), error.args[0])
        self.assertIsNone(error.errno)


class WrongTypesNeverCrashTest(unittest.TestCase):
    VALUES = [None, 1, 1.5, "text", b"bytes", bytearray(b"ba"), [1, 2], ["a", "b"], {"k": 1}, RaisingLength(),
              m.DataLabNode.Users]
    ALLOWED = (TypeError, OverflowError, OSError, UnicodeEncodeError)

    def test_every_function_with_every_value(self):
        for name, signature in FUNCTIONS:
            function = getattr(m, name)
            count = signature.count(",") + 1
            for value in self.VALUES:
                with self.subTest(function=name, value=value):
                    try:
                        function(*([value] * count))
                    except self.ALLOWED:
                        pass


if __name__ == "__main__":
    unittest.main()
