"""Media insights documents for the tests of every family that reads them: a compute record of
each version and the DCR around it."""

import json

ENCLAVE = {"id": "driver", "attestationProtoBase64": "AA==", "workerProtocol": 2}
PYTHON_ENCLAVE = dict(ENCLAVE, id="python")
CONSUMES = {"optional": [], "required": None}
# Every switch a media insights room acts on in some compute version.
MEDIA_INSIGHTS_SWITCHES = [
    "ENABLE_INSIGHTS", "ENABLE_LOOKALIKE", "ENABLE_RETARGETING", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET",
    "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE", "ENABLE_DATA_PARTNER",
    "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_EXCLUSION_TARGETING", "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS"]
COMPUTE_KEYS = ["id", "name", "mainPublisherEmail", "mainAdvertiserEmail", "publisherEmails", "advertiserEmails",
                "observerEmails", "agencyEmails", "dataPartnerEmails", "matchingIdFormat", "hashMatchingIdWith",
                "modelEvaluation", "authenticationRootCertificatePem", "driverEnclaveSpecification",
                "pythonEnclaveSpecification", "rateLimitPublishDataWindowSeconds", "rateLimitPublishDataNumPerWindow"]


def compute_payload(version, **changes):
    payload = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
               "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"],
               "agencyEmails": [], "matchingIdFormat": "EMAIL", "authenticationRootCertificatePem": "pem",
               "driverEnclaveSpecification": ENCLAVE, "pythonEnclaveSpecification": PYTHON_ENCLAVE}
    if version >= 2:
        payload["dataPartnerEmails"] = ["d1@x", "d2@x"]
    payload.update(changes)
    return payload


def dcr(compute, features=("ENABLE_INSIGHTS",), consumes=CONSUMES):
    return json.dumps({"v0": {"features": list(features), "consumes": consumes, "compute": compute}})
