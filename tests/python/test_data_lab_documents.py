"""Data lab documents and creation inputs through the module: reading and its failure texts
for every compute version, the documents that create makes, the canonical text the update
writes, and what the compile dispatch refuses before any compiler runs."""

import json
import re
import unittest

import _tessel_py as m
from data_lab_documents import (DRIVER, PEM, PYTHON, compute_record, creation_record, dataset, document, prop, supported,
                                text)
from versions import DATA_LAB_VERSIONS, as_of, tag_list

VERSIONS = [f"v{n}" for n in DATA_LAB_VERSIONS]
TAG_LIST = tag_list(DATA_LAB_VERSIONS)
NEXT = f"v{DATA_LAB_VERSIONS[-1] + 1}"  # the tag after the latest
POSITION = re.compile(r" at line \d+ column \d+$")
UNKNOWN_VERSION = "Encountered an unknown compute version that is not known to this version of the compiler"
UNTAGGED = "data did not match any variant of untagged enum DataLabComputeOrUnknown"


def field_count(version):
    n = int(version[1:])
    return 11 if n < 2 else 12 if n < 4 else 13 if n < 7 else 14


def create(value):
    return json.loads(m.create_data_lab_serialized(value if isinstance(value, str) else text(value)))


class Failures(unittest.TestCase):
    def assert_fails(self, call, prefix, reason, positioned=True):
        with self.assertRaises(OSError) as caught:
            call()
        message = caught.exception.args[0]
        self.assertTrue(message.startswith(prefix), message)
        body = message[len(prefix):]
        if positioned:
            self.assertRegex(body, POSITION)
            body = POSITION.sub("", body)
        self.assertEqual(body, reason)


class DataLabDocumentTest(Failures):
    FEATURES = "Failed to get features for DataLab: "

    def features(self, value):
        return m.get_data_lab_features_serialized(value if isinstance(value, str) else text(value))

    def canonical(self, value):
        """The document written back, through an update that keeps its own enclave values."""
        return m.update_data_lab_enclave_specifications_serialized(text(value), text(DRIVER), text(PYTHON), PEM)

    def test_every_compute_version_reads_and_writes_canonically(self):
        shuffled = dict(reversed(list(compute_record(extra={"any": [1, {"x": None}]}).items())))
        for version in VERSIONS:
            with self.subTest(version=version):
                written = self.canonical(document({version: shuffled}))
                expected = document({version: compute_record()})
                self.assertEqual(written, text(expected))
                self.assertEqual(self.canonical(json.loads(written)), written)
                as_array = document({version: list(compute_record().values())})
                self.assertEqual(self.canonical(as_array), written)

    def test_canonical_form(self):
        lab = {"v0": {"compute": {"v3": compute_record(matchingIdHashingAlgorithm="SHA256_HEX")},
                      "ignored": {"deep": [[[]]]}, "provides": {"required": [], "optional": [
                          {"details": {"value": "v", "type": "PROPERTY"}, "name": "X"}]},
                      "features": ["B", "A", "B", "unknown name"]}}
        spaced = json.dumps(lab, indent=2) + " \n\t\r"
        written = m.update_data_lab_enclave_specifications_serialized(spaced, text(DRIVER), text(PYTHON), PEM)
        self.assertEqual(written, text(document({"v3": compute_record(matchingIdHashingAlgorithm="SHA256_HEX")},
                                                 features=["B", "A", "B", "unknown name"],
                                                 provides={"optional": [prop("X", "v")], "required": []})))
        record = compute_record()
        del record["matchingIdHashingAlgorithm"]
        self.assertIn('"matchingIdHashingAlgorithm":null', self.canonical(document({"v9": record})))
        escaped = self.canonical(document({"v9": compute_record(id='l"\\\n\x01é')}))
        self.assertIn('"id":"l\\"\\\\\\n\\u0001é"', escaped)

    def test_features_are_returned_as_stored(self):
        for features in ([], ["COMPUTE_STATISTICS", "X", "COMPUTE_STATISTICS"], ["compute_statistics"]):
            with self.subTest(features=features):
                self.assertEqual(self.features(document({"v1": compute_record()}, features=features)), features)
        self.assertEqual(self.features(document(None, features=["A"])), ["A"])

    def test_null_compute_is_unknown(self):
        lab = document(None)
        self.assertEqual(self.features(lab), ["COMPUTE_STATISTICS", "VALIDATE_MATCHING"])
        for call in (lambda: m.compile_data_lab_serialized(text(lab)), lambda: self.canonical(lab)):
            with self.assertRaises(OSError) as caught:
                call()
            self.assertTrue(caught.exception.args[0].endswith(": " + UNKNOWN_VERSION))

    def test_compute_that_does_not_read_fails_the_document(self):
        bad = {
            "version outside the family": {NEXT: compute_record()},
            "two version keys": {"v1": compute_record(), "v2": compute_record()},
            "empty object": {},
            "bare tag": "v3",
            "number": 3,
            "array": [compute_record()],
            "missing field": {"v3": {k: v for k, v in compute_record().items() if k != "pythonEnclaveSpecification"}},
            "fractional numEmbeddings": {"v3": compute_record(numEmbeddings=3.0)},
            "negative numEmbeddings": {"v3": compute_record(numEmbeddings=-1)},
            "worker protocol above u32": {"v3": compute_record(driverEnclaveSpecification=dict(
                DRIVER, workerProtocol=4294967296))},
            "eight elements": {"v3": list(compute_record().values())[:8]},
            "ten elements": {"v3": list(compute_record().values()) + [1]},
            "unknown format": {"v3": compute_record(matchingIdFormat="email")},
            "record not an object": {"v3": None},
        }
        for case, compute in bad.items():
            with self.subTest(case=case):
                self.assert_fails(lambda: self.features(document(compute)), self.FEATURES, UNTAGGED)
        duplicate = text(document({"v3": compute_record()})).replace('{"id":"lab-1"', '{"id":"lab-1","id":"x"')
        self.assert_fails(lambda: self.features(duplicate), self.FEATURES, UNTAGGED)

    def test_num_embeddings_range(self):
        for value in (0, 18446744073709551615):
            with self.subTest(value=value):
                self.assertIn(f'"numEmbeddings":{value},', self.canonical(document({"v5": compute_record(
                    numEmbeddings=value)})))
        self.assert_fails(lambda: self.features(document({"v5": compute_record(numEmbeddings=18446744073709551616)})),
                          self.FEATURES, UNTAGGED)

    def test_reading_failures(self):
        good = text(document(None))
        cases = [
            ("", "EOF while parsing a value"),
            ("5", "expected value"),
            ("[]", "expected value"),
            ("null", "expected value"),
            ("{}", "expected value"),
            ('{"v1":' + good[6:], "unknown variant `v1`, expected `v0`"),
            ('"v1"', "unknown variant `v1`, expected `v0`"),
            ('{5:1}', "invalid type: integer `5`, expected variant identifier"),
            (good[:-1] + ',"v1":1}', "expected value"),
            ('{"v0":null}', "invalid type: null, expected struct DataLabV0"),
            ('{"v0":"x"}', 'invalid type: string "x", expected struct DataLabV0'),
            ('{"v0":[[],{"optional":[],"required":[]}]}',
             "invalid length 2, expected struct DataLabV0 with 3 elements"),
            ('{"v0":[[],{"optional":[],"required":[]},null,1]}', "trailing characters"),
            ('{"v0":[[],{"optional":[],"required":[]},null,]}', "trailing comma"),
            ('{"v0":{}}', "missing field `features`"),
            ('{"v0":{"features":[],"provides":{"optional":[],"required":[]}}}', "missing field `compute`"),
            ('{"v0":{"features":[],"features":[]}}', "duplicate field `features`"),
            ('{"v0":{"features":null}}', "invalid type: null, expected a sequence"),
            ('{"v0":{"features":[5]}}', "invalid type: integer `5`, expected a string"),
            ('{"v0":{"features":[],"provides":{"optional":[]},"compute":null}}', "missing field `required`"),
            (good + "x", "trailing characters"),
            ('{"v0":{"features":[],"provides":{"optional":[["n",' + "[" * 200, "recursion limit exceeded"),
            ('{"v0":{"features":[],"provides":{"optional":[],"required":[]},"compute":' + "[" * 130 + "]" * 130 + "}}",
             "recursion limit exceeded"),
        ]
        for value, reason in cases:
            with self.subTest(value=value[:60]):
                self.assert_fails(lambda: self.features(value), self.FEATURES, reason)
        self.assert_fails(lambda: self.features('"v0"'), self.FEATURES,
                          "invalid type: unit variant, expected newtype variant", positioned=False)
        self.assertEqual(self.features('{"v0":{"x":' + "[" * 300 + "]" * 300 + ',"features":[],"provides":'
                                       '{"optional":[],"required":[]},"compute":null}}'), [])

    def test_enclave_specification_failures(self):
        prefix = "Failed to update DataLab: "
        lab = text(document({"v2": compute_record()}))
        cases = [
            ("null", "invalid type: null, expected struct EnclaveSpecification"),
            ('["a","b"]', "invalid length 2, expected struct EnclaveSpecification with 3 elements"),
            ('{"id":"a","id":"b"}', "duplicate field `id`"),
            ('{"id":"a","workerProtocol":1}', "missing field `attestationProtoBase64`"),
            ('{"id":"a","attestationProtoBase64":"","workerProtocol":4294967296}',
             "invalid value: integer `4294967296`, expected u32"),
            ('{"id":"a","attestationProtoBase64":"","workerProtocol":-1}', "invalid value: integer `-1`, expected u32"),
            ('{"id":"a","attestationProtoBase64":"","workerProtocol":1.5}',
             "invalid type: floating point `1.5`, expected u32"),
            (text(DRIVER) + " x", "trailing characters"),
        ]
        for spec, reason in cases:
            with self.subTest(spec=spec):
                self.assert_fails(lambda: m.update_data_lab_enclave_specifications_serialized(lab, spec, text(PYTHON),
                                                                                              PEM), prefix, reason)
                self.assert_fails(lambda: m.update_data_lab_enclave_specifications_serialized(lab, text(DRIVER), spec,
                                                                                              PEM), prefix, reason)
        widest = '["a","b",4294967295]'
        written = m.update_data_lab_enclave_specifications_serialized(lab, widest, widest, PEM)
        self.assertIn('"driverEnclaveSpecification":{"id":"a","attestationProtoBase64":"b",'
                      '"workerProtocol":4294967295}', written)


class DataLabUpdateTest(Failures):
    PREFIX = "Failed to update DataLab: "

    def test_replaces_the_enclave_values_of_every_version(self):
        new_driver = {"workerProtocol": 7, "id": "d2", "attestationProtoBase64": "not base64!", "extra": 1}
        new_python = ["p2", "cHk=", 8]
        for version in VERSIONS:
            with self.subTest(version=version):
                lab = document({version: compute_record(unknownKey=1)}, features=["Z", "A"])
                written = m.update_data_lab_enclave_specifications_serialized(text(lab), text(new_driver),
                                                                              text(new_python), "NEW PEM")
                expected = document({version: compute_record(
                    authenticationRootCertificatePem="NEW PEM",
                    driverEnclaveSpecification={"id": "d2", "attestationProtoBase64": "not base64!",
                                                "workerProtocol": 7},
                    pythonEnclaveSpecification={"id": "p2", "attestationProtoBase64": "cHk=", "workerProtocol": 8})},
                    features=["Z", "A"])
                self.assertEqual(written, text(expected))

    def test_order_of_failures(self):
        bad_lab, bad_spec = "{", "nope"
        lab = text(document({"v7": compute_record()}))
        update = m.update_data_lab_enclave_specifications_serialized
        self.assert_fails(lambda: update(bad_lab, bad_spec, bad_spec, PEM), self.PREFIX, "EOF while parsing a value")
        self.assert_fails(lambda: update(lab, bad_spec, "[", PEM), self.PREFIX, "expected ident")
        self.assert_fails(lambda: update(text(document(None)), text(DRIVER), bad_spec, PEM), self.PREFIX,
                          "expected ident")
        self.assert_fails(lambda: update(text(document(None)), text(DRIVER), text(PYTHON), PEM), self.PREFIX,
                          UNKNOWN_VERSION, positioned=False)


class CreationInputTest(Failures):
    PREFIX = "Failed to create DataLab: "

    def assert_refused(self, value, reason, positioned=True):
        self.assert_fails(lambda: m.create_data_lab_serialized(value if isinstance(value, str) else text(value)),
                          self.PREFIX, reason, positioned)

    def test_every_version_reads_from_object_and_array(self):
        for version in VERSIONS:
            with self.subTest(version=version):
                record = creation_record(version, force_spark=False, drop=True)
                created = create({version: record})
                self.assertEqual(list(created["v0"]["compute"]), [version])
                shuffled = dict(reversed(list(record.items())))
                self.assertEqual(create(json.dumps({version: shuffled}, indent=1) + "\n "), created)
                self.assertEqual(create({version: list(record.values())}), created)

    def test_array_form_lengths(self):
        for version in VERSIONS:
            values = list(creation_record(version, force_spark=False, drop=True).values())
            count = field_count(version)
            self.assertEqual(len(values), count)
            shortest = 12 if count >= 13 else count
            with self.subTest(version=version):
                for length in range(shortest, count + 1):
                    self.assertEqual(create({version: values[:length]}), create({version: values}))
                self.assert_refused({version: values[:shortest - 1]},
                                    f"invalid length {shortest - 1}, expected struct CreateDataLabComputeV"
                                    f"{version[1:]} with {count} elements")
                self.assert_refused({version: values + [True]}, "trailing characters")
                self.assert_refused({version: None}, f"invalid type: null, expected struct CreateDataLabComputeV"
                                                     f"{version[1:]}")
                last = "pythonEnclaveSpecification"
                self.assert_refused({version: {k: v for k, v in creation_record(version).items() if k != last}},
                                    f"missing field `{last}`")
                self.assert_refused(f'{{"{version}":{text(values)[:-1]},]}}', "trailing comma")

    def test_defaults_apply_only_to_absent_keys(self):
        v7_short = list(creation_record("v7").values())[:12]
        self.assertIn("DROP_INVALID_ROWS", create({"v7": v7_short})["v0"]["features"])
        self.assertIn("FORCE_SPARK_VALIDATION", create({"v7": v7_short + [True]})["v0"]["features"])
        for version, key in (("v4", "forceSparkValidation"), ("v11", "forceSparkValidation"),
                             ("v9", "dropInvalidRows"), ("v2", "hasSegments")):
            with self.subTest(version=version, key=key):
                self.assert_refused({version: creation_record(version, **{key: None})},
                                    "invalid type: null, expected a boolean")
        self.assert_refused({"v15": creation_record("v15", dropInvalidRows="yes")},
                            'invalid type: string "yes", expected a boolean')

    def test_fields_of_later_versions_are_skipped(self):
        for version, key in (("v0", "hasSegments"), ("v1", "hasSegments"), ("v3", "forceSparkValidation"),
                             ("v6", "dropInvalidRows")):
            with self.subTest(version=version):
                plain = create({version: creation_record(version)})
                self.assertEqual(create({version: creation_record(version, **{key: False})}), plain)
        self.assertEqual(create({"v13": creation_record("v13", other={"a": [{"b": [1e5, None]}]}, other2=1)}),
                         create({"v13": creation_record("v13")}))

    def test_reading_failures(self):
        record = creation_record("v3")
        v2_no_segments = {k: v for k, v in creation_record("v2").items() if k != "hasSegments"}
        cases = [
            ("", "EOF while parsing a value"),
            (" \n ", "EOF while parsing a value"),
            ("[]", "expected value"),
            ("5", "expected value"),
            ("true", "expected value"),
            ("null", "expected value"),
            ("{}", "expected value"),
            ("{", "EOF while parsing a value"),
            ('{"v3"', "EOF while parsing an object"),
            ('{"v3" 1', "expected `:`"),
            ('{"v3":' + text(record), "EOF while parsing an object"),
            ({NEXT: record}, f"unknown variant `{NEXT}`, expected one of {TAG_LIST}"),
            (json.dumps(NEXT), f"unknown variant `{NEXT}`, expected one of {TAG_LIST}"),
            ('{"v\\u0033":' + text(record) + "}x", "trailing characters"),
            ('{5:1}', "invalid type: integer `5`, expected variant identifier"),
            ('{"v3":' + text(record) + ',"v4":1}', "expected value"),
            ({"v3": None}, "invalid type: null, expected struct CreateDataLabComputeV3"),
            ({"v15": "text"}, 'invalid type: string "text", expected struct CreateDataLabComputeV15'),
            ({"v4": list(creation_record("v4").values())[:5]},
             "invalid length 5, expected struct CreateDataLabComputeV4 with 13 elements"),
            ('{"v3":' + text(record).replace('"name":"Lab"', '"name":"Lab","name":"Lab"') + "}",
             "duplicate field `name`"),
            ('{"v3":' + text(record).replace('"name":"Lab"', '"name":"Lab","name":"Lab"').replace(
                '"numEmbeddings":8,', '') + "}", "duplicate field `name`"),
            ({"v2": v2_no_segments}, "missing field `hasSegments`"),
            ({"v2": dict(v2_no_segments, hassegments=True, **{"hasSegments ": True})}, "missing field `hasSegments`"),
            ({"v10": {k: v for k, v in record.items() if k not in ("id", "name")}}, "missing field `id`"),
            ({"v6": {k: v for k, v in record.items() if k not in ("publisherEmail", "numEmbeddings")}},
             "missing field `publisherEmail`"),
            ({"v8": dict({k: v for k, v in creation_record("v8").items() if k != "id"}, ID="x")}, "missing field `id`"),
            ({"v3": dict(record, name=5)}, "invalid type: integer `5`, expected a string"),
            ({"v3": dict(record, hasDemographics=None)}, "invalid type: null, expected a boolean"),
            ({"v3": dict(record, numEmbeddings=-1)}, "invalid value: integer `-1`, expected usize"),
            ({"v3": dict(record, numEmbeddings=1.5)}, "invalid type: floating point `1.5`, expected usize"),
            ({"v3": dict(record, numEmbeddings=18446744073709551616)},
             "invalid type: floating point `1.8446744073709552e19`, expected usize"),
            ('{"v3":' + text(record).replace('"numEmbeddings":8', '"numEmbeddings":1e3') + "}",
             "invalid type: floating point `1000.0`, expected usize"),
            ({"v3": dict(record, numEmbeddings="8")}, 'invalid type: string "8", expected usize'),
            ({"v3": dict(record, matchingIdFormat="email")},
             "unknown variant `email`, expected one of `STRING`, `INTEGER`, `FLOAT`, `EMAIL`, `DATE_ISO8601`, "
             "`PHONE_NUMBER_E164`, `HASH_SHA256_HEX`"),
            ({"v3": dict(record, matchingIdFormat=5)}, "expected value"),
            ({"v3": dict(record, matchingIdHashingAlgorithm="sha256_hex")},
             "unknown variant `sha256_hex`, expected `SHA256_HEX`"),
            ('{"v3":' + text(record).replace('"matchingIdHashingAlgorithm":null',
                                             '"matchingIdHashingAlgorithm":null,"matchingIdHashingAlgorithm":null')
             + "}", "duplicate field `matchingIdHashingAlgorithm`"),
            ({"v3": dict(record, pythonEnclaveSpecification=None)},
             "invalid type: null, expected struct EnclaveSpecification"),
            ({"v3": dict(record, driverEnclaveSpecification=["a", "b"])},
             "invalid length 2, expected struct EnclaveSpecification with 3 elements"),
            ('{"v3":' + text(record).replace('"id":"lab-1"', '"id":"lab-1","skipped":[1,}') + "}", "expected value"),
        ]
        for value, reason in cases:
            with self.subTest(value=value if isinstance(value, str) else text(value)[:80]):
                self.assert_refused(value, reason)
        self.assert_refused('"v3"', "invalid type: unit variant, expected newtype variant", positioned=False)
        self.assert_refused(' "v15" ', "invalid type: unit variant, expected newtype variant", positioned=False)

    def test_values_are_not_examined(self):
        created = create({"v3": creation_record("v3", id="", name="", publisherEmail="not an address",
                                                authenticationRootCertificatePem="", numEmbeddings=0,
                                                matchingIdFormat={"HASH_SHA256_HEX": None},
                                                matchingIdHashingAlgorithm={"SHA256_HEX": None},
                                                pythonEnclaveSpecification=DRIVER)})
        compute = created["v0"]["compute"]["v3"]
        self.assertEqual(compute, compute_record(id="", name="", publisherEmail="not an address",
                                                 authenticationRootCertificatePem="", numEmbeddings=0,
                                                 matchingIdFormat="HASH_SHA256_HEX",
                                                 matchingIdHashingAlgorithm="SHA256_HEX",
                                                 pythonEnclaveSpecification=DRIVER))
        self.assertEqual(create({"v3": creation_record("v3", numEmbeddings=18446744073709551615)})
                         ["v0"]["compute"]["v3"]["numEmbeddings"], 18446744073709551615)


FIXES_V8 = ["FIXED_VALIDATION_DROP_DUPLICATES_BUG"]
FIXES_V9 = FIXES_V8 + ["FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS"]
FIXES_V13 = ["FIXED_MULTIPLE_MATCHING_ID_BUG"] + FIXES_V9
FIXES_V14 = ["VALIDATION_FILE_TYPE_DETECTION"] + FIXES_V13
FIXES_V15 = ["USE_ANNOTATED_PARQUET_VALIDATION"] + FIXES_V14
BASE = ["COMPUTE_STATISTICS", "VALIDATE_MATCHING"]
CHOSEN = ["VALIDATE_SEGMENTS", "VALIDATE_DEMOGRAPHICS", "VALIDATE_EMBEDDINGS"]
# The features of each version with every boolean true.
ALL_FEATURES = {
    "v0": BASE + CHOSEN,
    "v2": BASE + ["OPTIONAL_SEGMENTS_DATASET"] + CHOSEN,
    "v4": BASE + ["OPTIONAL_SEGMENTS_DATASET"] + CHOSEN + ["FORCE_SPARK_VALIDATION"],
    "v5": BASE + ["OPTIONAL_SEGMENTS_DATASET", "FIXED_DEMOGRAPHICS_NA_BUG"] + CHOSEN + ["FORCE_SPARK_VALIDATION"],
    "v6": BASE + ["OPTIONAL_SEGMENTS_DATASET", "FIXED_DEMOGRAPHICS_NA_BUG", "FIXED_SEGMENTS_DIST_DEDUPE_BUG"]
          + CHOSEN + ["FORCE_SPARK_VALIDATION"],
}
V7_ALL = BASE + ["OPTIONAL_SEGMENTS_DATASET", "FIXED_DEMOGRAPHICS_NA_BUG", "FIXED_SEGMENTS_DIST_DEDUPE_BUG",
                 "MDCR_DATA_NODE_NAMES"] + CHOSEN + ["FORCE_SPARK_VALIDATION", "DROP_INVALID_ROWS"]
ALL_FEATURES.update({"v1": ALL_FEATURES["v0"], "v3": ALL_FEATURES["v2"], "v7": V7_ALL, "v8": FIXES_V8 + V7_ALL,
                     "v13": FIXES_V13 + V7_ALL, "v14": FIXES_V14 + V7_ALL, "v15": FIXES_V15 + V7_ALL})
ALL_FEATURES.update({v: FIXES_V9 + V7_ALL for v in ("v9", "v10", "v11", "v12")})


class CreateTest(unittest.TestCase):
    def test_the_v0_document(self):
        created = m.create_data_lab_serialized(text({"v0": creation_record("v0", demographics=False,
                                                                           embeddings=False)}))
        expected = ('{"v0":{"features":["COMPUTE_STATISTICS","VALIDATE_MATCHING","VALIDATE_SEGMENTS"],'
                    '"provides":{"optional":[{"name":"MATCHING_DATA","details":{"type":"DATASET"}},'
                    '{"name":"SEGMENTS_DATA","details":{"type":"DATASET"}},'
                    '{"name":"MATCHING_DATA_USER_ID_FORMAT","details":{"type":"PROPERTY","value":"EMAIL"}},'
                    '{"name":"MATCHING_DATA_USER_ID_HASHING_ALGORITHM","details":{"type":"PROPERTY",'
                    '"value":"UNHASHED"}}],"required":[]},"compute":{"v0":{"id":"lab-1","name":"Lab",'
                    '"publisherEmail":"pub@example.com","numEmbeddings":8,"matchingIdFormat":"EMAIL",'
                    '"matchingIdHashingAlgorithm":null,"authenticationRootCertificatePem":'
                    '"-----BEGIN CERTIFICATE-----\\nMIIB\\n-----END CERTIFICATE-----\\n",'
                    '"driverEnclaveSpecification":{"id":"driver-spec","attestationProtoBase64":"ZHJpdmVy",'
                    '"workerProtocol":1},"pythonEnclaveSpecification":{"id":"python-spec",'
                    '"attestationProtoBase64":"cHl0aG9u","workerProtocol":2}}}}}')
        self.assertEqual(created, expected)
        v1 = json.loads(m.create_data_lab_serialized(text({"v1": creation_record("v1", demographics=False,
                                                                                 embeddings=False)})))
        v0 = json.loads(expected)["v0"]
        self.assertEqual(v1["v0"]["features"], v0["features"])
        self.assertEqual(v1["v0"]["provides"], dict(v0["provides"], required=[supported("MULTIPLE_MATCHING_ID")]))
        self.assertEqual(v1["v0"]["compute"], {"v1": v0["compute"]["v0"]})
        self.assertEqual(m.update_data_lab_enclave_specifications_serialized(created, text(DRIVER), text(PYTHON), PEM),
                         created)

    def test_features_of_every_version(self):
        for version in VERSIONS:
            with self.subTest(version=version):
                lab = create({version: creation_record(version, force_spark=True, drop=True)})["v0"]
                self.assertEqual(lab["features"], as_of(ALL_FEATURES, version))
                self.assertEqual(m.get_data_lab_features_serialized(text({"v0": lab})), as_of(ALL_FEATURES, version))

    def test_provides_of_every_version(self):
        optional_all = [dataset("MATCHING_DATA"), dataset("SEGMENTS_DATA"), dataset("DEMOGRAPHICS_DATA"),
                        dataset("EMBEDDINGS_DATA"), prop("MATCHING_DATA_USER_ID_FORMAT", "EMAIL"),
                        prop("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "UNHASHED")]
        for version in VERSIONS:
            n = int(version[1:])
            required = [] if n == 0 else [supported("MULTIPLE_MATCHING_ID")]
            with self.subTest(version=version):
                lab = create({version: creation_record(version, force_spark=True, drop=True)})["v0"]
                self.assertEqual(lab["provides"], {"optional": optional_all, "required": required + (
                    [supported("DROP_INVALID_ROWS")] if n >= 7 else [])})
                lab = create({version: creation_record(version, segments=False, demographics=False, embeddings=False,
                                                       force_spark=False, drop=False)})["v0"]
                self.assertEqual(lab["provides"]["optional"],
                                 [optional_all[0]] + ([optional_all[1]] if n < 2 else []) + optional_all[4:])
                self.assertEqual(lab["provides"]["required"], required)

    def test_booleans_false(self):
        lab = create({"v15": creation_record("v15", segments=False, demographics=False, embeddings=False,
                                             force_spark=False, drop=False)})["v0"]
        self.assertEqual(lab["features"], ALL_FEATURES["v15"][:11])
        lab = create({"v2": creation_record("v2", segments=False)})["v0"]
        self.assertIn("OPTIONAL_SEGMENTS_DATASET", lab["features"])
        self.assertNotIn("VALIDATE_SEGMENTS", lab["features"])
        v7 = create({"v7": creation_record("v7", drop=False)})["v0"]
        self.assertNotIn("DROP_INVALID_ROWS", v7["features"])
        self.assertEqual(v7["provides"]["required"], [supported("MULTIPLE_MATCHING_ID")])
        v4 = create({"v4": creation_record("v4")})["v0"]
        self.assertNotIn("FORCE_SPARK_VALIDATION", v4["features"])
        v3 = create({"v3": creation_record("v3", forceSparkValidation=True)})["v0"]
        self.assertEqual(v3["features"], ALL_FEATURES["v3"])

    def test_compute_keeps_the_nine_fields(self):
        lab = create({"v12": creation_record("v12", embeddings=False, matchingIdHashingAlgorithm="SHA256_HEX",
                                             matchingIdFormat="HASH_SHA256_HEX")})["v0"]
        self.assertNotIn("VALIDATE_EMBEDDINGS", lab["features"])
        self.assertNotIn(dataset("EMBEDDINGS_DATA"), lab["provides"]["optional"])
        self.assertEqual(lab["provides"]["optional"][-2:], [prop("MATCHING_DATA_USER_ID_FORMAT", "HASH_SHA256_HEX"),
                                                            prop("MATCHING_DATA_USER_ID_HASHING_ALGORITHM",
                                                                 "SHA256_HEX")])
        self.assertEqual(lab["compute"], {"v12": compute_record(matchingIdHashingAlgorithm="SHA256_HEX",
                                                                matchingIdFormat="HASH_SHA256_HEX")})
        hashed_format = create({"v12": creation_record("v12", matchingIdFormat="HASH_SHA256_HEX")})["v0"]
        self.assertEqual(hashed_format["provides"]["optional"][-1],
                         prop("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "UNHASHED"))

    def test_equal_inputs_of_v9_to_v12_differ_only_in_the_tag(self):
        labs = [create({v: creation_record(v, demographics=False)})["v0"] for v in ("v9", "v10", "v11", "v12")]
        for lab in labs[1:]:
            self.assertEqual(lab["features"], labs[0]["features"])
            self.assertEqual(lab["provides"], labs[0]["provides"])


class CompileDispatchTest(Failures):
    PREFIX = "Failed to compile DataLab: "

    def test_refusals(self):
        self.assertEqual(self.message(""), self.PREFIX + "EOF while parsing a value at line 1 column 0")
        self.assert_fails(lambda: m.compile_data_lab_serialized(text(document(None))), self.PREFIX, UNKNOWN_VERSION,
                          positioned=False)
        self.assert_fails(lambda: m.compile_data_lab_serialized(text(document({"v8": 1}))), self.PREFIX, UNTAGGED)
        # Every compute version has its compiler in this build.
        for version in VERSIONS:
            with self.subTest(version=version):
                self.assertNotIn("not available in this build",
                                 self.message(text(document({version: compute_record()}))))

    def test_embedding_count_is_limited_when_the_dataset_is_provided(self):
        huge = document({"v6": compute_record(numEmbeddings=65537)})
        self.assert_fails(lambda: m.compile_data_lab_serialized(text(huge)), self.PREFIX,
                          "numEmbeddings 65537 is above the limit of 65536 embedding columns", positioned=False)
        as_required = document({"v6": compute_record(numEmbeddings=18446744073709551615)},
                               provides={"optional": [], "required": [dataset("EMBEDDINGS_DATA")]})
        self.assert_fails(lambda: m.compile_data_lab_serialized(text(as_required)), self.PREFIX,
                          "numEmbeddings 18446744073709551615 is above the limit of 65536 embedding columns",
                          positioned=False)
        # "AA==" is an empty length-delimited attestation specification.
        enclaves = {"driverEnclaveSpecification": dict(DRIVER, attestationProtoBase64="AA=="),
                    "pythonEnclaveSpecification": dict(PYTHON, attestationProtoBase64="AA==")}
        for lab in (document({"v6": compute_record(numEmbeddings=65536, **enclaves)}),
                    document({"v6": compute_record(numEmbeddings=10 ** 12, **enclaves)}, provides={
                        "optional": [supported("EMBEDDINGS_DATA")], "required": []})):
            self.assertIsInstance(m.compile_data_lab_serialized(text(lab)), bytes)

    def message(self, value):
        with self.assertRaises(OSError) as caught:
            m.compile_data_lab_serialized(value)
        return caught.exception.args[0]

    def test_bytes_is_refused(self):
        with self.assertRaises(TypeError):
            m.compile_data_lab_serialized(text(document(None)).encode())


if __name__ == "__main__":
    unittest.main()
