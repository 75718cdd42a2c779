"""Helpers of the media request and response tests: wire fields, framing, protoc encoding, the
request and response calls and their failure texts."""

import json
import os
import subprocess

import _tessel_py as m
from media_documents import dcr


PROTO_DIR = os.path.join(os.environ.get("TESSEL_SOURCE_DIR", "../.."), "proto")
EMPTY_AUTH = b"\x00"
UNKNOWN_DCR = dcr(None)


def protoc_encode(message, text):
    """The encoding of the gcg message `message` given in protoc's text format."""
    return subprocess.run(["protoc", f"--proto_path={PROTO_DIR}", f"--encode=gcg.{message}", "gcg.proto"],
                          input=text.encode(), capture_output=True, check=True).stdout


def varint(value):
    out = bytearray()
    while True:
        byte, value = value & 0x7F, value >> 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def field(number, payload):
    """A length-delimited field."""
    return varint(number << 3 | 2) + varint(len(payload)) + payload


def framed(message):
    return varint(len(message)) + message


def compile_request(request, auth=EMPTY_AUTH):
    text = request if isinstance(request, str) else json.dumps(request)
    return m.compile_media_insights_request_serialized(text, auth)


def unframed(result):
    """The message of a length-delimited result, its prefix checked."""
    length, shift, start = 0, 0, 0
    while True:
        length |= (result[start] & 0x7F) << shift
        shift, start = shift + 7, start + 1
        if result[start - 1] < 0x80:
            break
    assert length == len(result) - start, result
    return result[start:]


def failure(function, *args):
    try:
        function(*args)
    except OSError as error:
        return str(error)
    return "ok"


def decompile(request, response_message):
    text = request if isinstance(request, str) else json.dumps(request)
    return m.decompile_media_insights_response_serialized(text, framed(response_message))


ROOM, SCOPE, HASH, KEY = "0a0B", "fF", "01", "c0de"
ROOM_BYTES, SCOPE_BYTES = r"\x0a\x0b", r"\xff"
PUBLICATION = {"dataRoomIdHex": ROOM, "datasetHashHex": HASH, "encryptionKeyHex": KEY, "scopeIdHex": SCOPE}
AUDIENCE = {"activation_type": "retarget", "audience_type": "shoppers", "reach": 12}
AUDIENCE_JSON = '{"audience_type":"shoppers","activation_type":"retarget","reach":12.0}'
PUBLISH_KINDS = {"publishAdvertiserDataset": "audiences", "publishPublisherUsersDataset": "matching",
                 "publishDemographicsDataset": "demographics", "publishSegmentsDataset": "segments",
                 "publishEmbeddingsDataset": "embeddings", "publishActivatedAudiencesConfig": "activated_audiences.json"}
UNPUBLISH_KINDS = {"unpublishPublisherUsersDataset": "matching", "unpublishAdvertiserDataset": "audiences",
                   "unpublishDemographicsDataset": "demographics", "unpublishEmbeddingsDataset": "embeddings",
                   "unpublishSegmentsDataset": "segments", "unpublishActivatedAudiencesConfig": "activated_audiences.json"}
COMPUTE_KINDS = {"computeInsights": "compute_insights", "computeAvailableAudiences": "compute_available_audiences",
                 "computeOverlapStatistics": "compute_overlap_statistics",
                 "getAudiencesForPublisher": "get_audiences_for_publisher",
                 "getAudiencesForAdvertiser": "get_audiences_for_advertiser",
                 "ingestAudiencesReport": "ingest_audiences_report",
                 "retrieveModelQualityReport": "retrieve_model_quality_report"}
USER_LIST_KINDS = {"getAudienceUserList": "get_audience_user_list",
                   "getAudienceUserListForAdvertiser": "get_audience_user_list_for_advertiser"}


def request_cases():
    """(request, the expected GcgRequest in protoc's text format) for the 23 kinds without a DCR."""
    cases = [({"retrieveDataRoom": {"dataRoomIdHex": ROOM}},
              f'retrieve_data_room_request {{ data_room_id: "{ROOM_BYTES}" }}'),
             ({"retrievePublishedDatasets": {"dataRoomIdHex": ROOM}},
              f'retrieve_published_datasets_request {{ data_room_id: "{ROOM_BYTES}" }}')]
    for kind, leaf in PUBLISH_KINDS.items():
        cases.append(({kind: PUBLICATION}, f'publish_dataset_request {{ dataset_hash: "\\x01" data_room_id: '
                      f'"{ROOM_BYTES}" leaf_id: "{leaf}" encryption_key: "\\xc0\\xde" scope_id: "{SCOPE_BYTES}" }}'))
    for kind, leaf in UNPUBLISH_KINDS.items():
        cases.append(({kind: {"dataRoomIdHex": ROOM}},
                      f'unpublish_dataset_request {{ data_room_id: "{ROOM_BYTES}" leaf_id: "{leaf}" }}'))
    for kind, node in COMPUTE_KINDS.items():
        cases.append(({kind: {"scopeIdHex": SCOPE, "dataRoomIdHex": ROOM}},
                      f'execute_compute_request {{ data_room_id: "{ROOM_BYTES}" compute_node_ids: "{node}" '
                      f'scope_id: "{SCOPE_BYTES}" }}'))
    for kind, node in USER_LIST_KINDS.items():
        cases.append(({kind: {"dataRoomIdHex": ROOM, "scopeIdHex": SCOPE, "requestedAudience": AUDIENCE}},
                      f'execute_compute_request {{ data_room_id: "{ROOM_BYTES}" compute_node_ids: "{node}" '
                      f'scope_id: "{SCOPE_BYTES}" parameters {{ key: "requested_audience.json" '
                      f'value: {json.dumps(AUDIENCE_JSON)} }} }}'))
    return cases


def response(member, payload=b""):
    return field(member, payload)


def validation_error(message, permission_index=None, **ids):
    numbers = {"compute_node_id": 3, "user_permission_id": 4, "attestation_specification_id": 5,
               "authentication_method_id": 6}
    out = field(1, message.encode()) if message else b""
    if permission_index is not None:
        out += b"\x10" + varint(permission_index)
    for name, value in ids.items():
        out += field(numbers[name], value.encode())
    return out


def request_of(kind):
    """A valid request of the kind: every kind's body from the request table."""
    if kind == "publishDataRoom":
        return {kind: [json.loads(UNKNOWN_DCR), False, False]}
    return next(request for request, _ in request_cases() if kind in request)
