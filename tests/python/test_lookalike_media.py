"""Lookalike media DCRs through the module: the room, wrapper, compute and creation readers and
writers, the features and consumed datasets, the create step per compute version, the compile
dispatch, every request kind to its driver request, every answer and failure of the response
decompiler, and the data lab compatibility check."""

import json
import unittest

import _tessel_py as m
from versions import lookalike_media_compute_versions, tag, tag_list
from data_lab_documents import compute_record, dataset, document, supported
from media_requests import (PUBLISH_KINDS, UNPUBLISH_KINDS, failure, field, framed, protoc_encode,
                                          validation_error)

COMPUTE_VERSIONS = lookalike_media_compute_versions()
ENCLAVE = {"id": "driver", "attestationProtoBase64": "AA==", "workerProtocol": 2}
EMPTY_AUTH = b"\x00"
COMPILE = "Failed to compile LAL DCR: "
CREATE = "Failed to create LAL DCR: "
FEATURES = "Failed to get features for LMDCR: "
CONSUMED = "Failed to get consumed datasets for LMDCR: "
REQUEST = "Failed to compile LMDCR request: "
RESPONSE = "Failed to decompile LMDCR response: "
UNKNOWN_COMPUTE = "Encountered an unknown compute version that is not known to this version of the compiler"
UNTAGGED = "data did not match any variant of untagged enum LookalikeMediaDcrComputeOrUnknown"

PARTICIPANT_KEYS = ["id", "name", "mainPublisherEmail", "mainAdvertiserEmail", "publisherEmails", "advertiserEmails",
                    "observerEmails", "agencyEmails"]
ROOM_KEYS = PARTICIPANT_KEYS + ["enableDownloadByPublisher", "enableDownloadByAdvertiser", "enableDownloadByAgency",
                                "enableOverlapInsights", "enableAuditLogRetrieval", "enableDevComputations",
                                "authenticationRootCertificatePem", "driverEnclaveSpecification",
                                "pythonEnclaveSpecification", "matchingIdFormat", "hashMatchingIdWith"]
ENCLAVE_KEYS = ["authenticationRootCertificatePem", "driverEnclaveSpecification", "pythonEnclaveSpecification"]
RATE_KEYS = ["rateLimitPublishDataWindowSeconds", "rateLimitPublishDataNumPerWindow"]
COMPUTE_V0_KEYS = PARTICIPANT_KEYS + ["matchingIdFormat", "hashMatchingIdWith"] + ENCLAVE_KEYS + RATE_KEYS
COMPUTE_KEYS = (PARTICIPANT_KEYS + ["enableDebugMode", "matchingIdFormat", "hashMatchingIdWith", "modelEvaluation"] +
                ENCLAVE_KEYS + RATE_KEYS)
LEGACY_REQUIRED = [dataset("MATCHING_DATA"), dataset("SEGMENTS_DATA")]


def compact(value):
    return json.dumps(value, separators=(",", ":"))


def participants():
    return {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
            "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"], "agencyEmails": []}


def enclaves():
    return {"authenticationRootCertificatePem": "pem", "driverEnclaveSpecification": ENCLAVE,
            "pythonEnclaveSpecification": dict(ENCLAVE, id="python")}


def room(**changes):
    """A whole room of versions v0 to v2, in the writer's key order, hashMatchingIdWith left out."""
    value = {**participants(), "enableDownloadByPublisher": True, "enableDownloadByAdvertiser": False,
             "enableDownloadByAgency": False, "enableOverlapInsights": True, "enableAuditLogRetrieval": True,
             "enableDevComputations": False, **enclaves(), "matchingIdFormat": "EMAIL"}
    value.update(changes)
    return value


def compute(version, **changes):
    """A compute record of `version` with every key, in the writer's order."""
    value = {**participants(), "enableDebugMode": False, "matchingIdFormat": "STRING", "hashMatchingIdWith": None,
             "modelEvaluation": None, **enclaves(), "rateLimitPublishDataWindowSeconds": 60,
             "rateLimitPublishDataNumPerWindow": 2}
    value.update(changes)
    keys = COMPUTE_V0_KEYS if version == 0 else COMPUTE_KEYS
    return {key: value[key] for key in keys if key in value}


def wrapper(computed, features=("GENERATE_INSIGHTS_COMPUTATION",), consumes=None):
    consumes = consumes or {"optional": [], "required": LEGACY_REQUIRED}
    return {"v3": {"features": list(features), "consumes": consumes, "compute": computed}}


def creation(version, **changes):
    value = {**participants(), "enableAuditLogRetrieval": False, "enableDevComputations": False, **enclaves(),
             "matchingIdFormat": "EMAIL"}
    if version >= 1:
        value["enableDebugMode"] = False
    value.update(changes)
    return {"v3": {f"v{version}": value}}


def text(value):
    return value if isinstance(value, str) else json.dumps(value)


def create(value):
    return json.loads(m.create_lookalike_media_data_room_serialized(text(value)))


def round_trip(value):
    """The DCR as it comes back through the create step, which writes a whole room as read."""
    return m.create_lookalike_media_data_room_serialized(text(value))


class RoomDocuments(unittest.TestCase):
    def test_a_room_is_written_in_declaration_order_with_its_short_forms(self):
        given = room(matchingIdFormat={"EMAIL": None}, features=["skipped"], modelEvaluation=None)
        given = dict(reversed(list(given.items())))
        for version in ("v0", "v1", "v2"):
            with self.subTest(version=version):
                expected = compact({version: {**room(), "hashMatchingIdWith": None}})
                self.assertEqual(round_trip({version: given}), expected)
                array = [room()[key] if key in room() else None for key in ROOM_KEYS]
                self.assertEqual(round_trip({version: array}), expected)
        hashed = round_trip({"v0": room(hashMatchingIdWith={"SHA256_HEX": None})})
        self.assertTrue(hashed.endswith('"matchingIdFormat":"EMAIL","hashMatchingIdWith":"SHA256_HEX"}}'), hashed)

    def test_refusals_name_the_key_or_the_version_of_the_record(self):
        without_name = {key: value for key, value in room().items() if key not in ("name", "matchingIdFormat")}
        array = [room()[key] if key in room() else None for key in ROOM_KEYS]
        duplicate = text({"v0": room(hashMatchingIdWith=None)})[:-2] + ',"hashMatchingIdWith":null}}'
        cases = [
            ({"v0": without_name}, "missing field `name`"),
            ({"v0": dict(room(), ID="other")}, "ok"),
            ({"v1": {key: value for key, value in room().items() if key != "id"} | {"ID": "x"}}, "missing field `id`"),
            (duplicate, "duplicate field `hashMatchingIdWith`"),
            ({"v0": array[:18]}, "invalid length 18, expected struct LookalikeMediaDataRoomV0 with 19 elements"),
            ({"v1": []}, "invalid length 0, expected struct LookalikeMediaDataRoomV1 with 19 elements"),
            ({"v2": array + [None]}, "trailing characters"),
            ({"v1": "room"}, 'invalid type: string "room", expected struct LookalikeMediaDataRoomV1'),
            ({"v0": room(enableOverlapInsights="true")}, 'invalid type: string "true", expected a boolean'),
            ({"v0": room(observerEmails=None)}, "invalid type: null, expected a sequence"),
            ({"v0": room(driverEnclaveSpecification=dict(ENCLAVE, workerProtocol=4294967296))}, "invalid value"),
            ({"v0": room(), "v1": room()}, "expected value at line 1 column 679"),
            ('"v3"', "invalid type: unit variant, expected newtype variant"),
        ]
        for value, expected in cases:
            with self.subTest(expected=expected):
                outcome = failure(round_trip, value)
                if expected == "ok":
                    self.assertFalse(outcome.startswith(CREATE), outcome)
                else:
                    self.assertTrue(outcome.startswith(CREATE + expected), outcome)
        self.assertIn('"workerProtocol":4294967295', round_trip(
            {"v0": room(driverEnclaveSpecification=dict(ENCLAVE, workerProtocol=4294967295))}))


class WrapperDocuments(unittest.TestCase):
    """What a wrapper reads; its written form is checked in tests/lookalike_media, since a DCR read
    from a caller is written back only by the operations that compile it first."""

    def test_an_unknown_compute_lists_its_features_and_datasets_but_does_not_compile(self):
        given = '{"v3":{"features":["B","A","B"],"consumes":{"optional":[],"required":[]},"compute":null}}'
        self.assertEqual(m.get_lookalike_media_data_room_features_serialized(given), ["B", "A", "B"])
        self.assertEqual(m.get_lookalike_media_data_room_consumed_datasets_serialized(given),
                         '{"optional":[],"required":[]}')
        self.assertEqual(failure(m.compile_lookalike_media_data_room_serialized, given), COMPILE + UNKNOWN_COMPUTE)

    def test_every_compute_version_reads_in_both_forms_with_extra_keys(self):
        for version in COMPUTE_VERSIONS:
            full = compute(version)
            shuffled = dict(reversed([(k, v) for k, v in full.items() if k not in RATE_KEYS]))
            shuffled["later"] = {"nested": [1]}
            array = [full[key] for key in full if key not in RATE_KEYS]
            for computed in (full, shuffled, array):
                with self.subTest(version=version, computed=computed):
                    dcr_text = text(wrapper({f"v{version}": computed}, features=["X"]))
                    self.assertEqual(m.get_lookalike_media_data_room_features_serialized(dcr_text), ["X"])
                    self.assertEqual(failure(m.compile_lookalike_media_data_room_serialized, dcr_text), "ok")

    def test_refusals(self):
        base = compute(1)
        cases = [
            (wrapper({"v4": {}}), UNTAGGED),
            (wrapper("v0"), UNTAGGED),
            (wrapper({"v1": dict(base, modelEvaluation={"preScopeMerge": ["JACCARD"]})}), UNTAGGED),
            (wrapper({"v0": dict(compute(0), rateLimitPublishDataNumPerWindow=None)}), UNTAGGED),
            (wrapper({"v2": {key: value for key, value in base.items() if key != "enableDebugMode"}}), UNTAGGED),
            ({"v3": {"features": [], "consumes": {"optional": [], "required": []}}}, "missing field `compute`"),
            ({"v3": {"features": [], "consumes": {"optional": []}, "compute": None}}, "missing field `required`"),
            ({"v4": {}}, "unknown variant `v4`, expected one of `v0`, `v1`, `v2`, `v3`"),
            (text(wrapper(None)) + " x", "trailing characters"),
            ('{"v3":{"features":[],"consumes":{"optional":[],"required":[]},"compute":' + "[" * 200,
             "recursion limit exceeded"),
        ]
        for value, expected in cases:
            with self.subTest(expected=expected, value=value):
                outcome = failure(m.get_lookalike_media_data_room_features_serialized, text(value))
                self.assertTrue(outcome.startswith(FEATURES + expected), outcome)

    def test_model_evaluations_and_the_array_form_of_the_wrapper(self):
        evaluation = {"preScopeMerge": [], "postScopeMerge": ["JACCARD", "ROC_CURVE", "JACCARD"]}
        created = create(creation(2, modelEvaluation={"preScopeMerge": [{"DISTANCE_TO_EMBEDDING": None}],
                                                      "postScopeMerge": evaluation["postScopeMerge"]}))
        self.assertEqual(created["v3"]["compute"]["v2"]["modelEvaluation"],
                         {"preScopeMerge": ["DISTANCE_TO_EMBEDDING"], "postScopeMerge": evaluation["postScopeMerge"]})
        inner = created["v3"]
        as_array = {"v3": [inner["features"], inner["consumes"], inner["compute"]]}
        self.assertEqual(m.get_lookalike_media_data_room_features_serialized(text(as_array)), inner["features"])


class Listings(unittest.TestCase):
    def test_whole_rooms_have_the_legacy_feature_and_datasets(self):
        for version in ("v0", "v1", "v2"):
            with self.subTest(version=version):
                dcr_text = text({version: room(hashMatchingIdWith="SHA256_HEX")})
                self.assertEqual(m.get_lookalike_media_data_room_features_serialized(dcr_text),
                                 ["GENERATE_INSIGHTS_COMPUTATION"])
                self.assertEqual(m.get_lookalike_media_data_room_consumed_datasets_serialized(dcr_text),
                                 '{"optional":["DEMOGRAPHICS_DATA","EMBEDDINGS_DATA"],'
                                 '"required":["MATCHING_DATA","SEGMENTS_DATA"]}')

    def test_a_wrapper_lists_its_dataset_flags_in_order_with_repeats(self):
        consumes = {"optional": [supported("MULTIPLE_MATCHING_ID"), dataset("EMBEDDINGS_DATA")],
                    "required": [dataset("SEGMENTS_DATA"), {"name": "F", "details": {"type": "PROPERTY", "value": "S"}},
                                 {"name": "U", "details": None}, dataset("A"), dataset("A")]}
        dcr_text = text(wrapper(None, consumes=consumes))
        self.assertEqual(m.get_lookalike_media_data_room_consumed_datasets_serialized(dcr_text),
                         '{"optional":["EMBEDDINGS_DATA"],"required":["SEGMENTS_DATA","A","A"]}')

    def test_unreadable_input_fails_with_each_functions_prefix(self):
        for function, prefix in [(m.get_lookalike_media_data_room_features_serialized, FEATURES),
                                 (m.get_lookalike_media_data_room_consumed_datasets_serialized, CONSUMED),
                                 (m.compile_lookalike_media_data_room_serialized, COMPILE),
                                 (m.create_lookalike_media_data_room_serialized, CREATE)]:
            with self.subTest(prefix=prefix):
                valid = text({"v0": room()})
                self.assertEqual(failure(function, valid + " x"),
                                 prefix + f"trailing characters at line 1 column {len(valid) + 2}")
                self.assertEqual(failure(function, '{"v0":{}}'), prefix + "missing field `id` at line 1 column 8")


class Creation(unittest.TestCase):
    FEATURE_CASES = [
        # (compute version, changes, features)
        (0, {}, ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "GENERATE_INSIGHTS_COMPUTATION"]),
        (0, {"enableRateLimitingOnPublishDataset": False}, ["GENERATE_INSIGHTS_COMPUTATION"]),
        (0, {"enableAuditLogRetrieval": True, "enableDevComputations": True, "enableRateLimitingOnPublishDataset": None,
             "enableDebugMode": True},
         ["ENABLE_AUDIT_LOG_RETRIEVAL", "ENABLE_DEV_COMPUTATIONS", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET",
          "GENERATE_INSIGHTS_COMPUTATION"]),
        (1, {"modelEvaluation": {"preScopeMerge": [], "postScopeMerge": []}},
         ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT", "ENABLE_MODEL_PERFORMANCE_EVALUATION",
          "GENERATE_INSIGHTS_COMPUTATION"]),
        (1, {"modelEvaluation": None}, ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT",
                                        "GENERATE_INSIGHTS_COMPUTATION"]),
        (2, {}, ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT", "GENERATE_INSIGHTS_COMPUTATION"]),
        (3, {"enableAuditLogRetrieval": True, "enableDevComputations": True, "enableRateLimitingOnPublishDataset": True,
             "enableDebugMode": True, "modelEvaluation": {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": []}},
         ["ENABLE_AUDIT_LOG_RETRIEVAL", "ENABLE_DEV_COMPUTATIONS", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET",
          "ENABLE_TIMER_REPORT", "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE",
          "GENERATE_INSIGHTS_COMPUTATION", "NOISY_OUTPUTS"]),
        (3, {"enableRateLimitingOnPublishDataset": False},
         ["ENABLE_TIMER_REPORT", "GENERATE_INSIGHTS_COMPUTATION", "NOISY_OUTPUTS"]),
    ]

    def test_features_of_each_compute_version(self):
        for version, changes, features in self.FEATURE_CASES:
            with self.subTest(version=version, changes=changes):
                created = create(creation(version, **changes))
                self.assertEqual(created["v3"]["features"], features)
                self.assertEqual(m.get_lookalike_media_data_room_features_serialized(text(created)), features)

    def test_requirements_and_the_compute_record(self):
        for version in COMPUTE_VERSIONS:
            for hashing, value in ((None, "UNHASHED"), ("SHA256_HEX", "SHA256_HEX")):
                with self.subTest(version=version, hashing=hashing):
                    created = create(creation(version, hashMatchingIdWith=hashing, rateLimitPublishDataWindowSeconds=0,
                                              ignored=True))
                    optional = [dataset("DEMOGRAPHICS_DATA"), dataset("EMBEDDINGS_DATA")]
                    if version >= 1:
                        optional.append(supported("MULTIPLE_MATCHING_ID"))
                    required = LEGACY_REQUIRED + [
                        {"name": "MATCHING_DATA_USER_ID_FORMAT", "details": {"type": "PROPERTY", "value": "EMAIL"}},
                        {"name": "MATCHING_DATA_USER_ID_HASHING_ALGORITHM",
                         "details": {"type": "PROPERTY", "value": value}}]
                    self.assertEqual(created["v3"]["consumes"], {"optional": optional, "required": required})
                    expected = compute(version, matchingIdFormat="EMAIL", hashMatchingIdWith=hashing,
                                       rateLimitPublishDataWindowSeconds=0, rateLimitPublishDataNumPerWindow=10)
                    self.assertEqual(m.create_lookalike_media_data_room_serialized(text(creation(
                        version, hashMatchingIdWith=hashing, rateLimitPublishDataWindowSeconds=0))),
                        compact({"v3": {**created["v3"], "compute": {f"v{version}": expected}}}))

    def test_a_whole_room_passes_through_and_creation_refusals(self):
        self.assertEqual(create({"v1": room()}), {"v1": {**room(), "hashMatchingIdWith": None}})
        without_debug = creation(1)
        del without_debug["v3"]["v1"]["enableDebugMode"]
        cases = [
            (without_debug, "missing field `enableDebugMode`"),
            (creation(0, rateLimitPublishDataNumPerWindow=-1), "invalid value: integer `-1`, expected u32"),
            ({"v3": {tag(COMPUTE_VERSIONS[-1] + 1): {}}},
             f"unknown variant `{tag(COMPUTE_VERSIONS[-1] + 1)}`, expected one of {tag_list(COMPUTE_VERSIONS)}"),
            ({"v3": "v0"}, "invalid type: unit variant, expected newtype variant"),
        ]
        for value, expected in cases:
            with self.subTest(expected=expected):
                outcome = failure(create, value)
                self.assertTrue(outcome.startswith(CREATE + expected), outcome)

    def test_a_creation_array_may_leave_out_the_model_evaluation_only(self):
        # From v1 the array's position 11 (the model evaluation) defaults; an array that ends there
        # fails at the next position, 12. Position 10 has no default.
        for version in (1, 2, 3):
            values = (list(participants().values()) + [False, False, False, None, None, None, None] +
                      list(enclaves().values()) + ["EMAIL", None])
            name = f"struct CreateLookalikeMediaDcrComputeV{version} with 20 elements"
            for length, position in ((10, 10), (11, 12), (12, 12)):
                with self.subTest(version=version, length=length):
                    outcome = failure(create, {"v3": {f"v{version}": values[:length]}})
                    self.assertTrue(outcome.startswith(f"{CREATE}invalid length {position}, expected {name}"), outcome)
            with self.subTest(version=version, left_out="modelEvaluation"):
                whole = create({"v3": {f"v{version}": values}})
                self.assertEqual(create({"v3": {f"v{version}": values[:11] + [None] + values[12:]}}), whole)


ROOM_HEX, SCOPE_HEX, HASH_HEX, KEY_HEX = "0a0B", "fF", "01", "c0de"
ROOM_BYTES, SCOPE_BYTES = r"\x0a\x0b", r"\xff"
PUBLICATION = {"dataRoomIdHex": ROOM_HEX, "datasetHashHex": HASH_HEX, "encryptionKeyHex": KEY_HEX,
               "scopeIdHex": SCOPE_HEX}
AUDIENCE = {"reach": 12.5, "audienceType": "shoppers"}
COMPUTE_KINDS = {"calculateOverlapBasic": "overlap_basic", "calculateOverlapInsights": "consentless_overlap_insights",
                 "calculateModelledAudienceInsights": "modelled_audience_insights",
                 "calculateModelledAudienceInsightsView": "modelled_audience_insights_view",
                 "computeAudienceSizes": "compute_audience_sizes", "getLookalikeAudience": "get_lookalike_audience",
                 "viewPublishedActivatedAudiences": "view_published_activated_audiences",
                 "viewActivatedAudiences": "view_activated_audiences",
                 "ingestAudiencesReport": "ingest_audiences_report",
                 "retrieveModelQualityReport": "retrieve_model_quality_report"}
UNKNOWN_DCR = wrapper(None)


def compile_request(request, auth=EMPTY_AUTH):
    return m.compile_lookalike_media_request_serialized(text(request), auth)


def request_of(kind):
    """A valid request of the kind, with the expected GcgRequest member in protoc's text format."""
    if kind == "publishDataRoom":
        return {kind: [UNKNOWN_DCR, False, False]}, None
    if kind in ("retrieveDataRoom", "retrievePublishedDatasets"):
        member = "retrieve_data_room_request" if kind == "retrieveDataRoom" else "retrieve_published_datasets_request"
        return {kind: {"dataRoomIdHex": ROOM_HEX}}, f'{member} {{ data_room_id: "{ROOM_BYTES}" }}'
    if kind in PUBLISH_KINDS:
        return {kind: PUBLICATION}, (f'publish_dataset_request {{ dataset_hash: "\\x01" data_room_id: "{ROOM_BYTES}" '
                                     f'leaf_id: "{PUBLISH_KINDS[kind]}" encryption_key: "\\xc0\\xde" '
                                     f'scope_id: "{SCOPE_BYTES}" }}')
    if kind in UNPUBLISH_KINDS:
        return {kind: {"dataRoomIdHex": ROOM_HEX}}, (f'unpublish_dataset_request {{ data_room_id: "{ROOM_BYTES}" '
                                                     f'leaf_id: "{UNPUBLISH_KINDS[kind]}" }}')
    body = {"scopeIdHex": SCOPE_HEX, "dataRoomIdHex": ROOM_HEX}
    parameters = ""
    if kind == "getLookalikeAudience":
        body["requestedAudience"] = AUDIENCE
        parameters = 'parameters { key: "requested_audience.json" value: "{\\"audienceType\\":\\"shoppers\\",' \
                     '\\"reach\\":12.5}" } '
    return {kind: body}, (f'execute_compute_request {{ data_room_id: "{ROOM_BYTES}" compute_node_ids: '
                          f'"{COMPUTE_KINDS[kind]}" scope_id: "{SCOPE_BYTES}" {parameters}}}')


ALL_KINDS = ["publishDataRoom", "retrieveDataRoom", "retrievePublishedDatasets", *PUBLISH_KINDS, *UNPUBLISH_KINDS,
             *COMPUTE_KINDS]


class RequestCompiling(unittest.TestCase):
    def test_every_kind_without_a_dcr_gives_the_driver_request_of_its_table_entry(self):
        self.assertEqual(len(ALL_KINDS), 25)
        for kind in ALL_KINDS[1:]:
            request, expected = request_of(kind)
            with self.subTest(kind=kind):
                self.assertEqual(compile_request(request), framed(protoc_encode("GcgRequest", "user_auth {} " + expected)))

    def test_exact_bytes_and_the_parameter_file_of_the_requested_audience(self):
        self.assertEqual(compile_request({"retrieveDataRoom": {"dataRoomIdHex": "12ef"}}).hex(), "080a001a040a0212ef")
        self.assertEqual(compile_request({"retrieveDataRoom": {"dataRoomIdHex": ""}}).hex(), "040a001a00")
        auth = field(1, field(1, b"chain"))
        self.assertEqual(compile_request({"retrieveDataRoom": [""]}, framed(auth) + b"ignored"),
                         framed(field(1, auth) + b"\x1a\x00"))
        for reach, written in [(10, "10.0"), (12.5, "12.5"), (0.001, "0.001"), (1e14, "1e14"), (1.5e-7, "1.5e-7"),
                               (-2, "-2.0"), (1e39, "null")]:
            with self.subTest(reach=reach):
                request = {"getLookalikeAudience": {"dataRoomIdHex": "", "scopeIdHex": "",
                                                    "requestedAudience": {"audienceType": "abc", "reach": reach}}}
                content = '{"audienceType":"abc","reach":' + written + "}"
                self.assertTrue(compile_request(request).endswith(b"\x12" + bytes([len(content)]) + content.encode()))

    def test_failures_of_the_reader_the_hex_codec_and_the_authentication_in_their_order(self):
        cases = [
            ('"retrieveDataRoom"', EMPTY_AUTH, "invalid type: unit variant, expected struct variant"),
            ("{}", EMPTY_AUTH, "expected value at line 1 column 2"),
            ('{"RetrieveDataRoom":{"dataRoomIdHex":""}}', EMPTY_AUTH, "unknown variant `RetrieveDataRoom`"),
            ('{"retrieveDataRoom":null}', EMPTY_AUTH, "invalid type: null"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":"","dataRoomIdHex":""}}', EMPTY_AUTH,
             "duplicate field `dataRoomIdHex`"),
            ('{"retrieveDataRoom":["a","b"]}', EMPTY_AUTH, "trailing characters"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":""},"retrieveDataRoom":{"dataRoomIdHex":""}}', EMPTY_AUTH,
             "expected value at line 1 column 40"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":""}} x', EMPTY_AUTH, "trailing characters at line 1 column 43"),
            ('{"publishSegmentsDataset":{"dataRoomIdHex":""}}', EMPTY_AUTH, "missing field `datasetHashHex`"),
            ('{"publishDataRoom":{"dataRoom":' + text(UNKNOWN_DCR) + ',"showOrganizationLogo":true}}', EMPTY_AUTH,
             "missing field `requirePassword`"),
            ('{"publishDataRoom":[' + text(UNKNOWN_DCR) + ',0,false]}', EMPTY_AUTH, "invalid type: integer `0`"),
            ('{"getLookalikeAudience":{"dataRoomIdHex":"","scopeIdHex":"","requestedAudience":{"audienceType":"a",'
             '"reach":"1"}}}', EMPTY_AUTH, 'invalid type: string "1"'),
            ('{"getLookalikeAudience":{"dataRoomIdHex":"","scopeIdHex":"","requestedAudience":{"audienceType":"a"}}}',
             EMPTY_AUTH, "missing field `reach`"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":"abc"}}', b"", "Odd number of digits"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":"xyz"}}', b"", "Odd number of digits"),
            ('{"calculateOverlapBasic":{"dataRoomIdHex":"00","scopeIdHex":"0g"}}', b"",
             "Invalid character 'g' at position 1"),
            ('{"publishSegmentsDataset":{"dataRoomIdHex":"abc","datasetHashHex":"zz","encryptionKeyHex":"",'
             '"scopeIdHex":""}}', b"", "Invalid character 'z' at position 0"),
            ('{"publishDataRoom":[' + text(UNKNOWN_DCR) + ",false,false]}", b"", UNKNOWN_COMPUTE),
            # The room compiles; the empty authentication is refused next.
            ('{"publishDataRoom":[' + text(wrapper({"v1": compute(1)})) + ",false,false]}", b"",
             "failed to decode Protobuf message: invalid varint"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":""}}', b"", "failed to decode Protobuf message: invalid varint"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":""}}', b"\x05\x0a", "failed to decode Protobuf message: "),
        ]
        for request, auth, expected in cases:
            with self.subTest(request=request, auth=auth):
                outcome = failure(m.compile_lookalike_media_request_serialized, request, auth)
                self.assertTrue(outcome.startswith(REQUEST + expected), outcome)
                if expected in ("Odd number of digits", UNKNOWN_COMPUTE) or "position" in expected:
                    self.assertEqual(outcome, REQUEST + expected)
        self.assertEqual(len(compile_request(' \n{ "retrieveDataRoom" : { "dataRoomIdHex" : "", "x": [{"y": []}] } }\n')),
                         5)


def response(member, payload=b""):
    return field(member, payload)


def decompile(request, message):
    return m.decompile_lookalike_media_response_serialized(text(request), framed(message))


EXPECTED_MEMBER = {"publishDataRoom": 2, "retrieveDataRoom": 3, "retrievePublishedDatasets": 9,
                   **dict.fromkeys(PUBLISH_KINDS, 8), **dict.fromkeys(UNPUBLISH_KINDS, 10),
                   **dict.fromkeys(COMPUTE_KINDS, 11)}
DATASET_KEYS = ["advertiserDatasetHashHex", "publisherDatasetHashHex", "demographicsDatasetHashHex",
                "segmentsDatasetHashHex", "embeddingsDatasetHashHex"]


class ResponseDecompiling(unittest.TestCase):
    def test_every_kind_answered_by_its_member_and_refusing_the_others(self):
        for kind in ALL_KINDS:
            request = request_of(kind)[0]
            member = EXPECTED_MEMBER[kind]
            with self.subTest(kind=kind):
                if kind != "retrieveDataRoom":
                    payload = {2: field(1, b"\x0a\xff"), 11: field(1, b"\x0a\xff")}.get(member, b"")
                    expected = {2: {"dataRoomId": "0aff"}, 9: dict.fromkeys(DATASET_KEYS),
                                11: {"computeNodeName": COMPUTE_KINDS.get(kind), "jobIdHex": "0aff"}}.get(member, {})
                    self.assertEqual(decompile(request, response(member, payload)), compact({kind: expected}))
                for other in (2, 3, 8, 9, 10, 11, 23):
                    if other != member:
                        self.assertEqual(failure(decompile, request, response(other)),
                                         RESPONSE + "Unexpected GcgResponse, cannot decompile as MediaResponse")
                self.assertEqual(failure(decompile, request, response(1, b"driver says no")), RESPONSE + "driver says no")
        self.assertEqual(decompile(request_of("computeAudienceSizes")[0], response(11)),
                         '{"computeAudienceSizes":{"computeNodeName":"compute_audience_sizes","jobIdHex":""}}')

    def test_published_datasets_by_leaf_the_last_entry_winning(self):
        def entry(leaf, digest):
            return field(1, field(1, leaf.encode()) + field(2, b"user") + b"\x18\x07" + field(4, digest))

        entries = (entry("matching", b"\x01") + entry("Matching", b"\x02") + entry("embeddings", b"\xaa") +
                   entry("activated_audiences.json", b"\x03") + entry("matching", b"\x0b") + entry("segments", b""))
        self.assertEqual(decompile(request_of("retrievePublishedDatasets")[0], response(9, entries)),
                         '{"retrievePublishedDatasets":{"advertiserDatasetHashHex":null,"publisherDatasetHashHex":"0b",'
                         '"demographicsDatasetHashHex":null,"segmentsDatasetHashHex":"","embeddingsDatasetHashHex":"aa"}}')

    def test_failure_texts_in_the_order_of_the_checks(self):
        publish, retrieve = request_of("publishDataRoom")[0], request_of("retrieveDataRoom")[0]
        stored = text(UNKNOWN_DCR).encode()
        cases = [
            (publish, b"\x00", "gcg_response not set"),
            (publish, framed(response(2)), "create_data_room_response not set"),
            (publish, framed(response(2, field(2, validation_error("refused")))), "refused"),
            (publish, framed(response(2, field(2, validation_error("refused", 3)))), "refused, permission_index: 3"),
            (publish, framed(response(2, field(2, validation_error(
                "m", 3, authentication_method_id="auth", attestation_specification_id="att", compute_node_id="node",
                user_permission_id="perm")))),
             "m, compute_node_id: node, user_permission_id: perm, permission_index: 3, "
             "attestation_specification_id: att, authentication_method_iid: auth"),
            (retrieve, framed(response(3)), "data_room not set"),
            (retrieve, framed(response(3, field(1, b""))),
             "High-level representation not set in DCR, cannot interpret as Media DCR"),
            (retrieve, framed(response(3, field(1, b"") + field(3, b""))), "EOF while parsing a value at line 1 column 0"),
            (retrieve, framed(response(3, field(1, b"") + field(3, stored + b" x"))), "trailing characters"),
            (retrieve, framed(response(3, field(1, b"") + field(3, b'{"v3":{"features":["\xff"]}}'))),
             "invalid unicode code point"),
            (retrieve, framed(response(3, field(1, b"") + field(3, stored))), UNKNOWN_COMPUTE),
            (retrieve, framed(response(3, field(1, b"") + field(2, b"") + field(3, b'\n {"v3":' + text(
                wrapper({"v1": compute(1)})["v3"]).encode() + b"} \t"))),
             "The recompiled Media DCR representation did not reproduce, verification failed"),
            (retrieve, b"", "failed to decode Protobuf message: invalid varint"),
            (retrieve, framed(response(11)) + b"trailing bytes", "Unexpected GcgResponse"),
            ('{"retrieveDataRoom":["aa", "bb"]}', b"", "trailing characters"),
        ]
        for request, message, expected in cases:
            with self.subTest(expected=expected):
                outcome = failure(m.decompile_lookalike_media_response_serialized, text(request), message)
                self.assertTrue(outcome.startswith(RESPONSE + expected), outcome)
                if expected in ("refused", "refused, permission_index: 3", UNKNOWN_COMPUTE) or expected.startswith("m,"):
                    self.assertEqual(outcome, RESPONSE + expected)


def lab(provides):
    return text(document({"v2": compute_record()}, provides=provides))


class DataLabCompatibility(unittest.TestCase):
    PREFIX = "Failed to perform compatibility check: "

    def test_answers_for_whole_rooms_and_wrappers(self):
        email = {"name": "MATCHING_DATA_USER_ID_FORMAT", "details": {"type": "PROPERTY", "value": "EMAIL"}}
        unhashed = {"name": "MATCHING_DATA_USER_ID_HASHING_ALGORITHM",
                    "details": {"type": "PROPERTY", "value": "UNHASHED"}}
        legacy = {"optional": [], "required": LEGACY_REQUIRED + [email, unhashed]}
        cases = [
            (legacy, {"v0": room()}, True),
            (legacy, {"v2": room(hashMatchingIdWith="SHA256_HEX")}, False),
            (legacy, {"v1": room(matchingIdFormat="STRING")}, False),
            ({"optional": [], "required": [dataset("MATCHING_DATA")]}, {"v0": room()}, False),
            ({"optional": [], "required": [dataset("MATCHING_DATA")]},
             wrapper(None, consumes={"optional": [], "required": [dataset("MATCHING_DATA")]}), True),
            ({"optional": [], "required": [supported("MULTIPLE_MATCHING_ID")]}, wrapper(None), False),
        ]
        for provides, dcr, expected in cases:
            with self.subTest(provides=provides, dcr=dcr):
                self.assertIs(m.is_data_lab_compatible_with_lookalike_media_dcr_serialized(lab(provides), text(dcr)),
                              expected)

    def test_the_data_lab_is_read_first(self):
        good = text({"v0": room()})
        lab_text = lab({"optional": [], "required": []})
        first = failure(m.is_data_lab_compatible_with_lookalike_media_dcr_serialized, "{", "{")
        self.assertEqual(first, failure(m.is_data_lab_compatible_with_lookalike_media_dcr_serialized, "{", good))
        self.assertTrue(first.startswith(self.PREFIX), first)
        self.assertTrue(failure(m.is_data_lab_compatible_with_lookalike_media_dcr_serialized, lab_text, "{}")
                        .startswith(self.PREFIX), lab_text)


if __name__ == "__main__":
    unittest.main()
