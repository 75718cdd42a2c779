"""Media insights rooms of compute versions v2 and v3 for the tests of later versions and families:
the compute record with data partners, the DCR, the expected element ids and grant tables by
feature, the role grant and publication checks."""

import json

import _tessel_py as m
from media_requests import compile_request, decompile, field, framed, request_of, response, unframed
from media_requests import failure as call_failure
from media_insights_rooms import (ARCHIVE, AUDIT, CONFIG, DATASETS, DEBUG, DEVELOPMENT, DRIVER, EXEC, LEAF, PYTHON,
                                  RESULT, ROOM, STATUS, VALIDATION_NODES, compute, ingest_ids, script_ids)


PREFIX = "Failed to compile Media Insights DCR: "
MODEL_QUALITY_EMAIL = "model-quality@quarlex.com"
ACTIVATION_ALL = ["ENABLE_LOOKALIKE", "ENABLE_INSIGHTS", "ENABLE_RETARGETING", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET",
                  "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_DATA_PARTNER"]
V3_ALL = ACTIVATION_ALL + ["ENABLE_EXCLUSION_TARGETING"]


def compute_v2(**changes):
    """A compute part of v2 or v3 in the writer's key order."""
    value = {}
    for key, item in compute().items():
        value[key] = item
        if key == "agencyEmails":
            value["dataPartnerEmails"] = ["d@x"]
    value.update(changes)
    return value


def dcr(version, features=(), **changes):
    return json.dumps({"v0": {"features": list(features), "consumes": {"optional": [], "required": None},
                              "compute": {f"v{version}": compute_v2(**changes)}}})


def compile_room(version, features=(), **changes):
    return m.compile_media_insights_dcr_serialized(dcr(version, features, **changes))


def failure(version, features=(), **changes):
    """The compile's error text, or "ok"."""
    return call_failure(m.compile_media_insights_dcr_serialized, dcr(version, features, **changes))


class Switches:
    def __init__(self, version, features):
        on = set(features).__contains__
        self.version = version
        self.lookalike, self.insights, self.retargeting = on("ENABLE_LOOKALIKE"), on("ENABLE_INSIGHTS"), on(
            "ENABLE_RETARGETING")
        self.exclusion = version >= 3 and on("ENABLE_EXCLUSION_TARGETING")
        self.activation = self.lookalike or self.retargeting or self.exclusion
        self.download = on("ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD")
        self.model_quality = self.lookalike and on("ENABLE_MODEL_PERFORMANCE_EVALUATION")
        self.data_partner, self.debug = on("ENABLE_DATA_PARTNER"), on("ENABLE_DEBUG_MODE")


def expected_ids(version, features):
    """The element order of a room, and its Python nodes, as the room's definition lays them out."""
    s = Switches(version, features)
    ids = ["lm_dcr_config.json", "lumq_media_dcr", "attestation_specification-driver",
           "attestation_specification-python", "audiences", *VALIDATION_NODES, "matching", "segments",
           "demographics", "embeddings", "activated_audiences.json"]
    python = ["ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching"]
    for name in python:
        ids += ingest_ids(name)
    ids.append("ingest_audiences_report")
    computations = ["compute_relevant_users", "overlap_basic", "compute_overlap_statistics"]
    if s.lookalike:
        computations += ["prepare_training_data", "score_users"]
        computations += ["score_users_for_model_evaluation"] if version >= 3 else []
        computations.append("persist_lookalike_audience_users")
    if s.insights:
        computations.append("compute_insights")
    if s.activation:
        computations += ["get_audiences_for_advertiser", "get_audiences_for_publisher", "compute_available_audiences"]
    for name in computations:
        ids += script_ids(name)
    python += computations
    if s.activation:
        lists = ["get_audience_user_list"] + (["get_audience_user_list_for_advertiser"] if s.download else [])
        for name in lists:
            ids += [name + "_script.py", "requested_audience.json", name]
        python += lists
    if s.model_quality:
        ids += script_ids("retrieve_model_quality_report")
        python.append("retrieve_model_quality_report")
    if s.debug:
        for name in python:
            ids += [name + "_log", name + "_timer_report"]
    ids += ["authentication_method", "permission_advertiser_a@x", "permission_publisher_p@x",
            "permission_observer_o@x", "permission_agency_g@x"]
    if s.data_partner:
        ids.append("permission_data_partner_d@x")
    if version >= 3 and s.model_quality:
        ids.append("permission_quarlex_" + MODEL_QUALITY_EMAIL)
    return ids, python


ROLES = {"a": ("advertiser", "a@x"), "p": ("publisher", "p@x"), "o": ("observer", "o@x"), "g": ("agency", "g@x"),
         "d": ("data_partner", "d@x"), "m": ("quarlex", MODEL_QUALITY_EMAIL)}


def grant_table(version, features, python_nodes):
    """(permission, role letters) rows in the order the room grants them."""
    s = Switches(version, features)
    rows = []
    if s.debug:
        for name in python_nodes:
            for copy in (name + "_log", name + "_timer_report"):
                rows += [((EXEC, copy), "apogd"), ((RESULT, copy), "apogd")]
    rows += [((ROOM, None), "apogd"), ((STATUS, None), "apg"), ((DATASETS, None), "apogd"),
             ((EXEC, "compute_overlap_statistics"), "apogd"), ((RESULT, "compute_overlap_statistics"), "apogd"),
             ((LEAF, "matching"), "p"), ((LEAF, "segments"), "p"), ((LEAF, "demographics"), "p"),
             ((LEAF, "embeddings"), "p"), ((AUDIT, None), "apogd"),
             ((DEVELOPMENT, None), "apg" if s.download else "p")]
    manager, report = "d" if s.data_partner else "a", "audiences_validation_report"
    rows += [((EXEC, "ingest_audiences_report"), manager), ((RESULT, "ingest_audiences_report"), manager),
             ((EXEC, report), manager), ((RESULT, report), manager), ((LEAF, "audiences"), manager)]
    if s.insights:
        rows += [((EXEC, "compute_insights"), "apogd"), ((RESULT, "compute_insights"), "apog")]
    if s.activation:
        rows += [((EXEC, "get_audiences_for_publisher"), "p"), ((RESULT, "get_audiences_for_publisher"), "p"),
                 ((EXEC, "get_audience_user_list"), "p"), ((RESULT, "get_audience_user_list"), "p"),
                 ((EXEC, "compute_available_audiences"), "apogd"), ((RESULT, "compute_available_audiences"), "ag"),
                 ((EXEC, "get_audiences_for_advertiser"), "apogd"), ((RESULT, "get_audiences_for_advertiser"), "aog"),
                 ((LEAF, "activated_audiences.json"), "ag")]
        if s.download:
            rows += [((EXEC, "get_audience_user_list_for_advertiser"), "ag"),
                     ((RESULT, "get_audience_user_list_for_advertiser"), "ag")]
    if s.model_quality and version == 2:
        rows += [((EXEC, "retrieve_model_quality_report"), "apogd"),
                 ((RESULT, "retrieve_model_quality_report"), "apog")]
    if s.model_quality and version == 3:
        rows += [((EXEC, "retrieve_model_quality_report"), "m"), ((RESULT, "retrieve_model_quality_report"), "m"),
                 ((ROOM, None), "m"), ((DATASETS, None), "m")]
    return rows


def check_role_grants(test, room, rows):
    """Every participant of the room holds the permissions of `rows` (grant_table) for its role."""
    for letter, (role, email) in ROLES.items():
        element = f"permission_{role}_{email}"
        if element not in room.by_id:  # its presence is checked with the ids
            continue
        expected = [(email, "authentication_method")]
        expected += [permission for permission, roles in rows if letter in roles]
        test.assertEqual(room.grants(element), expected, role)


# The mounts that the two user lists begin with, before those the features add.
USER_LIST_HEAD = [("run.py", "get_audience_user_list_script.py"),
                  ("activated_audiences.json", "activated_audiences.json"),
                  ("requested_audience.json", "requested_audience.json"), ARCHIVE, CONFIG]
DOWNLOAD_HEAD = [("run.py", "get_audience_user_list_for_advertiser_script.py"),
                 ("get_audiences_for_advertiser", "get_audiences_for_advertiser"),
                 ("requested_audience.json", "requested_audience.json"), ARCHIVE, CONFIG]
# (features, compute changes, error text) of the compile checks, in the order they run.
PARTICIPANT_FAILURES = [
    (["ENABLE_DATA_PARTNER"], {"dataPartnerEmails": None}, "Data partner emails not provided"),
    (["ENABLE_DATA_PARTNER"], {"dataPartnerEmails": None, "agencyEmails": ["a@x"]},
     "User a@x cannot have multiple roles"),
    (["ENABLE_DATA_PARTNER"],
     {"dataPartnerEmails": None, "driverEnclaveSpecification": dict(DRIVER, attestationProtoBase64="")},
     "failed to decode Protobuf message: invalid varint"),
    ([], {"mainPublisherEmail": "P@x"},
     'User P@x is set as the main publisher, however is not listed in the publisher list ["p@x"]'),
    ([], {"pythonEnclaveSpecification": dict(PYTHON, attestationProtoBase64="AAAAA")},
     "Failed to decode attestation specification: Encoded text cannot have a 6-bit remainder."),
]


def check_publication_and_retrieval(test, text):
    """The request publishing the DCR `text` carries its room, and retrieving that room verifies."""
    room = unframed(m.compile_media_insights_dcr_serialized(text))
    written = json.dumps(json.loads(text), separators=(",", ":"))
    request = '{"publishDataRoom":[' + text + ",false,false]}"
    member = field(1, room) + field(2, written.encode()) + field(3, b"\x02\x20\x04")
    test.assertEqual(compile_request(request), framed(b"\x0a\x00" + field(2, member)))
    answer = decompile(request_of("retrieveDataRoom"), response(3, field(1, room) + field(3, text.encode())))
    test.assertEqual(answer, '{"retrieveDataRoom":{"dataRoom":' + written + "}}")


FEATURE_SETS = {
    "none": [],
    "all": V3_ALL,
    "debug with all": DEBUG + V3_ALL,
    "retargeting only": ["ENABLE_RETARGETING"],
    "exclusion targeting only": ["ENABLE_EXCLUSION_TARGETING"],
    "lookalike and evaluation": ["ENABLE_LOOKALIKE", "ENABLE_MODEL_PERFORMANCE_EVALUATION"],
    "evaluation without lookalike": ["ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_INSIGHTS"],
    "download without activation": ["ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_INSIGHTS"],
    "data partner and debug": DEBUG + ["ENABLE_DATA_PARTNER"],
}
