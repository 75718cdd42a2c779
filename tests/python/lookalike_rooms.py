"""Lookalike media whole rooms for the tests of every lookalike version: the room document, the
expected element ids and the grant rows by role."""

from media_insights_rooms import ATTESTATION, DATASETS, EXEC, LEAF, RESULT, ROOM, STATUS, VALIDATION_NODES


COMPILE = "Failed to compile LAL DCR: "
INGESTIONS = ["ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_matching_info"]
ANALYSES = ["compute_relevant_users", "overlap_basic", "consentless_overlap_insights", "score_users",
            "create_activated_audiences", "get_lookalike_audience", "modelled_audience_insights",
            "modelled_audience_insights_view", "view_activated_audiences", "view_published_activated_audiences",
            "compute_audience_sizes"]
REPORT = "audiences_validation_report"


def room(**changes):
    value = {"id": "room-id", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
             "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"],
             "agencyEmails": ["g@x"], "enableDownloadByPublisher": False, "enableDownloadByAdvertiser": False,
             "enableDownloadByAgency": False, "enableOverlapInsights": False, "enableAuditLogRetrieval": False,
             "enableDevComputations": False, "authenticationRootCertificatePem": "pem",
             "driverEnclaveSpecification": {"id": "driver", "attestationProtoBase64": ATTESTATION, "workerProtocol": 3},
             "pythonEnclaveSpecification": {"id": "python", "attestationProtoBase64": ATTESTATION, "workerProtocol": 7},
             "matchingIdFormat": "EMAIL", "hashMatchingIdWith": None}
    value.update(changes)
    return value


def expected_ids(ingestions=INGESTIONS, copies=()):
    """The node graph's elements, with the ingestion steps and the copies that follow them."""
    ids = ["attestation_specification-driver", "attestation_specification-python", "audiences", *VALIDATION_NODES,
           "matching", "segments", "demographics", "embeddings", "activated_audiences.json"]
    for name in ingestions:
        ids += [name + "_script", name]
    ids += [*copies, "lumq_media_dcr", "media_data_room_config.json"]
    for name in ANALYSES:
        ids.append(name + "_script.py")
        if name == "get_lookalike_audience":
            ids.append("requested_audience.json")
        ids.append(name)
    return ids + ["authentication_method"]


def grant_rows(version):
    """(permission, roles) rows of the fixed table, in order; v1 widens two of them."""
    sizes, activated = ("apog", "ag") if version == 1 else ("ag", "a")
    rows = [((ROOM, None), "apog"), ((DATASETS, None), "apog"), ((STATUS, None), "apg"),
            ((EXEC, "consentless_overlap_insights"), "apog"), ((RESULT, "consentless_overlap_insights"), "apog"),
            ((EXEC, "compute_audience_sizes"), sizes), ((RESULT, "compute_audience_sizes"), "ag")]
    for node in ("modelled_audience_insights", "view_activated_audiences"):
        rows += [((EXEC, node), "ag"), ((RESULT, node), "ag")]
    for node in ("modelled_audience_insights_view", "get_lookalike_audience", "view_published_activated_audiences"):
        rows += [((EXEC, node), "p"), ((RESULT, node), "p")]
    rows += [((LEAF, "activated_audiences.json"), activated), ((LEAF, "audiences"), "a"), ((EXEC, REPORT), "a"),
             ((RESULT, REPORT), "a")]
    rows += [((LEAF, leaf), "p") for leaf in ("matching", "segments", "demographics", "embeddings")]
    return rows
