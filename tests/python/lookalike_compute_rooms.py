"""A lookalike media DCR of each compute version from v1 on, every switch on, compiled to its
elements by id: for the version matrix and the checks of what the compiled rooms carry."""

import json

import _tessel_py as m
from room_elements import elements_or_failure

ENCLAVE = {"attestationProtoBase64": "AA==", "workerProtocol": 2}
COMPUTE = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
           "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"], "agencyEmails": ["g@x"],
           "enableDebugMode": True, "matchingIdFormat": "STRING", "hashMatchingIdWith": None,
           "modelEvaluation": {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["JACCARD"]},
           "authenticationRootCertificatePem": "pem", "driverEnclaveSpecification": {"id": "driver", **ENCLAVE},
           "pythonEnclaveSpecification": {"id": "python", **ENCLAVE},
           "rateLimitPublishDataWindowSeconds": 60, "rateLimitPublishDataNumPerWindow": 2}
COMPUTE_FEATURES = ["ENABLE_AUDIT_LOG_RETRIEVAL", "ENABLE_DEV_COMPUTATIONS", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET",
                    "ENABLE_TIMER_REPORT", "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE",
                    "GENERATE_INSIGHTS_COMPUTATION"]
CONSUMES = {"optional": [], "required": [{"name": "MATCHING_DATA", "details": {"type": "DATASET"}},
                                         {"name": "SEGMENTS_DATA", "details": {"type": "DATASET"}}]}


def compute_dcr(version):
    """The DCR text of a compute `version` room."""
    return json.dumps({"v3": {"features": COMPUTE_FEATURES, "consumes": CONSUMES, "compute": {f"v{version}": COMPUTE}}})


def compute_room(version):
    """The compiled room of compute `version` as {element id: element bytes}, or its failure text."""
    return elements_or_failure(lambda: m.compile_lookalike_media_data_room_serialized(compute_dcr(version)))
