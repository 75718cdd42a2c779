"""Media insights requests and responses through the module: every request kind to its driver
request (checked against protoc's encoding of the expected message), the reader's refusals, the
hexadecimal and authentication faults in their order, every answer and failure text of the
response decompiler, and the retrieval check that recompiles the stored definition."""

import json
import unittest

import _tessel_py as m
from media_documents import COMPUTE_KEYS, compute_payload, dcr
from media_requests import (COMPUTE_KINDS, EMPTY_AUTH, PUBLISH_KINDS, UNKNOWN_DCR, UNPUBLISH_KINDS, USER_LIST_KINDS,
                            compile_request, decompile, failure, field, framed, protoc_encode, request_cases,
                            request_of, response, unframed, validation_error)

REQUEST_PREFIX = "Failed to compile MIDCR request: "
RESPONSE_PREFIX = "Failed to decompile MIDCR response: "
# A v0 DCR in the writer's own form: every key, in order.
V0_PAYLOAD = compute_payload(0, hashMatchingIdWith=None, modelEvaluation=None, rateLimitPublishDataWindowSeconds=604800,
                             rateLimitPublishDataNumPerWindow=10)
V0_DCR = dcr({"v0": {key: V0_PAYLOAD[key] for key in COMPUTE_KEYS if key != "dataPartnerEmails"}})


def compile_failure(dcr_text):
    """The compile step's text for the DCR ("ok" when it compiles), without the function's prefix."""
    return failure(m.compile_media_insights_dcr_serialized, dcr_text).removeprefix(
        "Failed to compile Media Insights DCR: ")


def compiles(dcr_text):
    return compile_failure(dcr_text) == "ok"


# Reads, but its compile refuses it: the main publisher is not among the publishers.
UNCOMPILABLE_DCR = V0_DCR.replace('"mainPublisherEmail": "p@x"', '"mainPublisherEmail": "q@x"', 1)


class RequestCompiling(unittest.TestCase):
    def test_every_kind_without_a_dcr_gives_the_driver_request_of_its_table_entry(self):
        cases = request_cases()
        self.assertEqual(len(cases), 23)
        for request, expected in cases:
            with self.subTest(request=request):
                self.assertEqual(unframed(compile_request(request)),
                                 protoc_encode("GcgRequest", "user_auth {} " + expected))

    def test_exact_bytes_of_an_empty_id_mixed_case_hex_and_passed_through_authentication(self):
        user_auth = field(1, field(1, b"pem") + field(3, b"mac"))
        cases = [
            ({"retrieveDataRoom": {"dataRoomIdHex": "0a0B"}}, EMPTY_AUTH, b"\x08\x0a\x00\x1a\x04\x0a\x02\x0a\x0b"),
            ({"retrieveDataRoom": {"dataRoomIdHex": ""}}, EMPTY_AUTH, b"\x04\x0a\x00\x1a\x00"),
            (' \n{"retrieveDataRoom":{"x":{"a":[1]},"requestedAudience":1,"dataRoomIdHex":""}}\t', EMPTY_AUTH,
             b"\x04\x0a\x00\x1a\x00"),
            ({"retrieveDataRoom": [""]}, framed(user_auth) + b"ignored", framed(field(1, user_auth) + b"\x1a\x00")),
        ]
        for request, user_auth, expected in cases:
            with self.subTest(request=request, user_auth=user_auth):
                self.assertEqual(compile_request(request, user_auth), expected)

    def test_parameter_file_of_the_requested_audience(self):
        cases = [
            ({"audience_type": "a", "activation_type": "b"}, '{"audience_type":"a","activation_type":"b","reach":null}'),
            ({"audience_type": "a", "activation_type": "b", "reach": None},
             '{"audience_type":"a","activation_type":"b","reach":null}'),
            (["a", "b"], '{"audience_type":"a","activation_type":"b","reach":null}'),
            (["", "b", 0.5], '{"audience_type":"","activation_type":"b","reach":0.5}'),
            ({"reach": 1.2e1, "activation_type": "b", "audience_type": "\"q\"", "x": [{}]},
             '{"audience_type":"\\"q\\"","activation_type":"b","reach":12.0}'),
            (["a", "b", 16777217], '{"audience_type":"a","activation_type":"b","reach":16777216.0}'),
            (["a", "b", -3], '{"audience_type":"a","activation_type":"b","reach":-3.0}'),
        ]
        for audience, parameter in cases:
            with self.subTest(audience=audience):
                body = {"dataRoomIdHex": "", "scopeIdHex": "", "requestedAudience": audience}
                expected = f'execute_compute_request {{ compute_node_ids: "get_audience_user_list" parameters {{ ' \
                           f'key: "requested_audience.json" value: {json.dumps(parameter)} }} }}'
                self.assertEqual(unframed(compile_request({"getAudienceUserList": body})),
                                 protoc_encode("GcgRequest", "user_auth {} " + expected))

    def test_failures_of_the_reader_the_hex_codec_and_the_authentication_in_their_order(self):
        cases = [
            ('"retrieveDataRoom"', "invalid type: unit variant, expected struct variant"),
            ('{"RetrieveDataRoom":{"dataRoomIdHex":""}}', "unknown variant `RetrieveDataRoom`, expected one of "
             "`publishDataRoom`, `retrieveDataRoom`, `publishAdvertiserDataset`, `publishPublisherUsersDataset`, "
             "`unpublishPublisherUsersDataset`, `unpublishAdvertiserDataset`, `unpublishDemographicsDataset`, "
             "`unpublishEmbeddingsDataset`, `unpublishSegmentsDataset`, `retrievePublishedDatasets`, "
             "`computeInsights`, `publishDemographicsDataset`, `publishSegmentsDataset`, `publishEmbeddingsDataset`, "
             "`publishActivatedAudiencesConfig`, `unpublishActivatedAudiencesConfig`, `computeAvailableAudiences`, "
             "`computeOverlapStatistics`, `getAudienceUserList`, `getAudienceUserListForAdvertiser`, "
             "`getAudiencesForPublisher`, `getAudiencesForAdvertiser`, `ingestAudiencesReport`, "
             "`retrieveModelQualityReport` at line 1 column 19"),
            ('{"computeInsights":["aa"]}',
             "invalid length 1, expected struct variant MediaInsightsRequest::ComputeInsights with 2 elements "
             "at line 1 column 25"),
            ('{"computeInsights":["aa","bb","cc"]}', "trailing characters"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":"","dataRoomIdHex":""}}', "duplicate field `dataRoomIdHex`"),
            ('{"retrieveDataRoom":{}}', "missing field `dataRoomIdHex`"),
            ('{"publishAdvertiserDataset":{}}', "missing field `dataRoomIdHex`"),
            ('{"publishAdvertiserDataset":{"dataRoomIdHex":"","datasetHashHex":"","scopeIdHex":""}}',
             "missing field `encryptionKeyHex`"),
            ('{}', "expected value"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":""},"computeInsights":["",""]}', "expected value"),
            ('{"retrieveDataRoom":[""]} {}', "trailing characters"),
            ('{"retrieveDataRoom":[null]}', "invalid type: null, expected a string"),
            ('{"retrieveDataRoom":"aa"}', "invalid type: string \"aa\", expected struct variant "
             "MediaInsightsRequest::RetrieveDataRoom"),
            ('{"publishDataRoom":[' + UNKNOWN_DCR + ',"true",false]}', "invalid type: string \"true\", expected a boolean"),
            ('{"publishDataRoom":[' + UNKNOWN_DCR + ',1,false]}', "invalid type: integer `1`, expected a boolean"),
            ('{"publishDataRoom":[' + UNKNOWN_DCR + ',true]}', "invalid length 2, expected struct variant "
             "MediaInsightsRequest::PublishDataRoom with 3 elements"),
            ('{"publishDataRoom":[' + json.dumps(UNKNOWN_DCR) + ',true,true]}', "unknown variant `{"),
            ('{"getAudienceUserList":["","",["a"]]}', "invalid length 1, expected struct RequestedAudiencePayload "
             "with 3 elements"),
            ('{"getAudienceUserList":["","",["a","b",1,2]]}', "trailing characters"),
            ('{"getAudienceUserList":["","","a"]}', 'invalid type: string "a", expected struct RequestedAudiencePayload'),
            ('{"getAudienceUserList":["","",[null,"b"]]}', "invalid type: null, expected a string"),
            ('{"getAudienceUserList":["","",["a","b","1"]]}', "invalid type: string \"1\", expected f64"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":"abc"}}', "Odd number of digits"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":"ag"}}', "Invalid character 'g' at position 1"),
            ('{"publishAdvertiserDataset":{"dataRoomIdHex":"x","datasetHashHex":"0","encryptionKeyHex":"",'
             '"scopeIdHex":""}}', "Odd number of digits"),
            ('{"publishAdvertiserDataset":{"dataRoomIdHex":"","datasetHashHex":"","encryptionKeyHex":"",'
             '"scopeIdHex":"zz"}}', "Invalid character 'z' at position 0"),
            ('{"computeInsights":["0","zz"]}', "Odd number of digits"),
            ('{"publishDataRoom":[' + UNKNOWN_DCR + ',true,true]}', "Unknown media insights computation definition"),
        ]
        for request, expected in cases:
            with self.subTest(request=request):
                # The faulty authentication bytes are never reached.
                outcome = failure(compile_request, request, b"")
                self.assertTrue(outcome.startswith(REQUEST_PREFIX + expected), outcome)

    def test_authentication_bytes_that_do_not_decode(self):
        request = {"retrieveDataRoom": [""]}
        for auth, expected in [(b"", "invalid varint"), (b"\x05\x0a", "buffer underflow")]:
            with self.subTest(auth=auth):
                self.assertEqual(failure(compile_request, request, auth),
                                 REQUEST_PREFIX + "failed to decode Protobuf message: " + expected)
        self.assertTrue(failure(compile_request, request, b"\x02\x00\x00").startswith(
            REQUEST_PREFIX + "failed to decode Protobuf message: "))


class DataRoomPublication(unittest.TestCase):
    def test_a_dcr_that_does_not_compile_fails_with_the_compile_steps_text(self):
        self.assertFalse(compiles(UNCOMPILABLE_DCR))
        request = ('{"publishDataRoom":{"dataRoom":' + UNCOMPILABLE_DCR +
                   ',"showOrganizationLogo":true,"requirePassword":true}}')
        self.assertEqual(failure(compile_request, request), REQUEST_PREFIX + compile_failure(UNCOMPILABLE_DCR))

    def test_the_compiled_room_the_written_dcr_and_the_settings(self):
        if not compiles(V0_DCR):
            self.skipTest("compute v0 does not compile in this build")
        room = unframed(m.compile_media_insights_dcr_serialized(V0_DCR))
        spaced = V0_DCR.replace(",", " ,\n ").replace('"v0": {', '"v0": {"skipped": [1],')
        written = json.dumps(json.loads(V0_DCR), separators=(",", ":")).encode()
        for logo, password, settings in [(False, False, b"\x02\x20\x04"), (True, True, b"\x06\x10\x01\x18\x01\x20\x04"),
                                         (True, False, b"\x04\x10\x01\x20\x04"), (False, True, b"\x04\x18\x01\x20\x04")]:
            with self.subTest(logo=logo, password=password):
                request = '{"publishDataRoom":[' + spaced + "," + json.dumps(logo) + "," + json.dumps(password) + "]}"
                member = field(1, room) + field(2, written) + field(3, settings)
                self.assertEqual(compile_request(request), framed(b"\x0a\x00" + field(2, member)))


ALL_KINDS = ["publishDataRoom", "retrieveDataRoom", "retrievePublishedDatasets", *PUBLISH_KINDS, *UNPUBLISH_KINDS,
             *COMPUTE_KINDS, *USER_LIST_KINDS]
EXPECTED_MEMBER = {"publishDataRoom": 2, "retrieveDataRoom": 3, "retrievePublishedDatasets": 9,
                   **{kind: 8 for kind in PUBLISH_KINDS}, **{kind: 10 for kind in UNPUBLISH_KINDS},
                   **{kind: 11 for kind in COMPUTE_KINDS}, **{kind: 11 for kind in USER_LIST_KINDS}}


class ResponseDecompiling(unittest.TestCase):
    def test_every_kind_answered_by_its_member(self):
        self.assertEqual(len(ALL_KINDS), 24)
        for kind in ALL_KINDS:
            if kind == "retrieveDataRoom":
                continue  # answered only after the retrieval check, below
            with self.subTest(kind=kind):
                member = EXPECTED_MEMBER[kind]
                payload = {2: field(1, b"\x0a\xff"), 9: b"", 11: field(1, b"\x0a\xff")}.get(member, b"")
                node = {**COMPUTE_KINDS, **USER_LIST_KINDS}.get(kind)
                expected = {2: {"dataRoomId": "0aff"},
                            9: dict.fromkeys(["advertiserDatasetHashHex", "publisherDatasetHashHex",
                                              "demographicsDatasetHashHex", "segmentsDatasetHashHex",
                                              "embeddingsDatasetHashHex"]),
                            11: {"computeNodeName": node, "jobIdHex": "0aff"}}.get(member, {})
                answer = decompile(request_of(kind), response(member, payload))
                self.assertEqual(answer, json.dumps({kind: expected}, separators=(",", ":")))
                for other in (3, 4, 8, 10, 11, 23, 101):
                    if other != member:
                        self.assertEqual(failure(decompile, request_of(kind), response(other)),
                                         RESPONSE_PREFIX + "Unexpected GcgResponse, cannot decompile as MediaResponse")

    def test_published_datasets_by_leaf_the_last_entry_winning(self):
        def entry(leaf, digest):
            return field(1, field(1, leaf.encode()) + field(2, b"user") + b"\x18\x07" + field(4, digest))

        entries = (entry("segments", b"\x01") + entry("audiences", b"\xaa") + entry("Segments", b"\x02") +
                   entry("activated_audiences.json", b"\x03") + entry("segments", b"\x0b") + entry("matching", b""))
        answer = decompile(request_of("retrievePublishedDatasets"), response(9, entries))
        self.assertEqual(answer, '{"retrievePublishedDatasets":{"advertiserDatasetHashHex":"aa",'
                         '"publisherDatasetHashHex":"","demographicsDatasetHashHex":null,'
                         '"segmentsDatasetHashHex":"0b","embeddingsDatasetHashHex":null}}')

    def test_compute_answers_with_an_empty_job_id(self):
        self.assertEqual(decompile(request_of("getAudienceUserListForAdvertiser"), response(11)),
                         '{"getAudienceUserListForAdvertiser":{"computeNodeName":'
                         '"get_audience_user_list_for_advertiser","jobIdHex":""}}')

    def test_failure_texts_in_the_order_of_the_checks(self):
        publish = request_of("publishDataRoom")
        cases = [
            (publish, b"\x00", "gcg_response not set"),
            (request_of("computeInsights"), b"\x00", "gcg_response not set"),
            (publish, response(1, b"driver says no"), "driver says no"),
            (request_of("computeInsights"), response(1, b"driver says no"), "driver says no"),
            (publish, response(2), "create_data_room_response not set"),
            (publish, response(2, field(2, validation_error("refused", 3))), "refused, permission_index: 3"),
            (publish, response(2, field(2, validation_error(
                "refused", 3, authentication_method_id="auth", compute_node_id="node"))),
             "refused, compute_node_id: node, permission_index: 3, authentication_method_iid: auth"),
            (publish, response(2, field(2, validation_error(
                "m", user_permission_id="u", attestation_specification_id="a"))),
             "m, user_permission_id: u, attestation_specification_id: a"),
            (publish, response(2, field(2, validation_error("")) + b""), ""),
            (request_of("retrieveDataRoom"), response(3), "data_room not set"),
            (request_of("retrieveDataRoom"), response(3, field(1, b"")),
             "High-level representation not set in DCR, cannot interpret as Media DCR"),
            (request_of("retrieveDataRoom"), response(3, field(1, b"") + field(3, b"")),
             "EOF while parsing a value at line 1 column 0"),
            (request_of("retrieveDataRoom"), response(3, field(1, b"") + field(3, UNKNOWN_DCR.encode() + b" x")),
             "trailing characters"),
            (request_of("retrieveDataRoom"), response(3, field(1, b"") + field(3, UNKNOWN_DCR.encode())),
             "Unknown media insights computation definition"),
        ]
        for request, message, expected in cases:
            with self.subTest(request=request, expected=expected):
                outcome = failure(m.decompile_media_insights_response_serialized, json.dumps(request),
                                  framed(message) if message != b"\x00" else message)
                self.assertTrue(outcome.startswith(RESPONSE_PREFIX + expected), outcome)
                if expected in ("", "refused, permission_index: 3"):
                    self.assertEqual(outcome, RESPONSE_PREFIX + expected)

    def test_the_request_is_read_before_the_response_bytes(self):
        cases = [
            ('{"computeInsights":["aa"]}', b"", "invalid length 1"),
            ('{"publishDataRoom":{"dataRoom":' + UNKNOWN_DCR + "}}", b"\x00", "missing field `showOrganizationLogo`"),
            (json.dumps(request_of("computeInsights")), b"", "failed to decode Protobuf message: invalid varint"),
            (json.dumps(request_of("computeInsights")), b"\x05\x5a", "failed to decode Protobuf message: "),
        ]
        for request, response_bytes, expected in cases:
            with self.subTest(request=request, response=response_bytes):
                self.assertTrue(failure(m.decompile_media_insights_response_serialized, request,
                                        response_bytes).startswith(RESPONSE_PREFIX + expected))


class DataRoomRetrieval(unittest.TestCase):
    def retrieve(self, room, representation, commits=b""):
        return decompile(request_of("retrieveDataRoom"), response(3, field(1, room) + commits +
                                                                   field(3, representation.encode())))

    def test_a_definition_that_does_not_compile_is_refused_with_the_compile_steps_text(self):
        self.assertFalse(compiles(UNCOMPILABLE_DCR))
        self.assertEqual(failure(self.retrieve, b"", UNCOMPILABLE_DCR),
                         RESPONSE_PREFIX + compile_failure(UNCOMPILABLE_DCR))

    def test_a_room_compiled_by_this_library_verifies_and_a_changed_byte_does_not(self):
        if not compiles(V0_DCR):
            self.skipTest("compute v0 does not compile in this build")
        room = unframed(m.compile_media_insights_dcr_serialized(V0_DCR))
        spaced = V0_DCR.replace(",", " , ").replace('"v0": {', '"v0": {"skipped": null,')
        written = json.dumps(json.loads(V0_DCR), separators=(",", ":"))
        self.assertEqual(self.retrieve(room, spaced, commits=field(2, b"")),
                         '{"retrieveDataRoom":{"dataRoom":' + written + "}}")
        changed = room.replace(b"Room", b"Roon", 1)
        self.assertNotEqual(changed, room)
        outcome = failure(self.retrieve, changed, V0_DCR)
        self.assertTrue(outcome.startswith(RESPONSE_PREFIX + "The recompiled Media DCR representation did not "
                                           "reproduce, verification failed\nGot:\nDataRoom {\n"), outcome)
        got, recompiled = outcome.split("\nGot:\n")[1].split("\nRecompiled:\n")
        self.assertIn('"Roon"', got)
        self.assertNotIn('"Roon"', recompiled)
        # Each room's text is cut after its first MiB: the package archive is printed byte by byte.
        for text in (got, recompiled):
            self.assertTrue(text.startswith("DataRoom {\n"))
            self.assertRegex(text[-40:], r"\.\.\. \(\d+ bytes more\)$")
            self.assertLess(len(text), (1 << 20) + 40)


if __name__ == "__main__":
    unittest.main()
