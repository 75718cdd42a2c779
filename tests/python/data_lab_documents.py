"""Data lab documents and creation records for the module tests of the data lab and of the
families that read its provided flags: compute records, requirement flags and the creation
record of each version."""

import json

DRIVER = {"id": "driver-spec", "attestationProtoBase64": "ZHJpdmVy", "workerProtocol": 1}
PYTHON = {"id": "python-spec", "attestationProtoBase64": "cHl0aG9u", "workerProtocol": 2}
PEM = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"


def compute_record(**changes):
    record = {"id": "lab-1", "name": "Lab", "publisherEmail": "pub@example.com", "numEmbeddings": 8,
              "matchingIdFormat": "EMAIL", "matchingIdHashingAlgorithm": None,
              "authenticationRootCertificatePem": PEM, "driverEnclaveSpecification": DRIVER,
              "pythonEnclaveSpecification": PYTHON}
    record.update(changes)
    return record


def dataset(name):
    return {"name": name, "details": {"type": "DATASET"}}


def supported(name):
    return {"name": name, "details": {"type": "SUPPORTED"}}


def prop(name, value):
    return {"name": name, "details": {"type": "PROPERTY", "value": value}}


PROVIDES = {"optional": [dataset("MATCHING_DATA"), dataset("EMBEDDINGS_DATA")],
            "required": [supported("MULTIPLE_MATCHING_ID")]}


def document(compute, features=("COMPUTE_STATISTICS", "VALIDATE_MATCHING"), provides=PROVIDES):
    return {"v0": {"features": list(features), "provides": provides, "compute": compute}}


def text(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def creation_record(version, segments=True, demographics=True, embeddings=True, force_spark=None, drop=None,
                    **changes):
    """The record of a creation version, booleans included where the version has them; a
    boolean left None is left out."""
    n = int(version[1:])
    record = {"id": "lab-1", "name": "Lab", "publisherEmail": "pub@example.com"}
    if n >= 2:
        record["hasSegments"] = segments
    record.update({"hasDemographics": demographics, "hasEmbeddings": embeddings, "numEmbeddings": 8,
                   "matchingIdFormat": "EMAIL", "matchingIdHashingAlgorithm": None,
                   "authenticationRootCertificatePem": PEM, "driverEnclaveSpecification": DRIVER,
                   "pythonEnclaveSpecification": PYTHON})
    if n >= 4 and force_spark is not None:
        record["forceSparkValidation"] = force_spark
    if n >= 7 and drop is not None:
        record["dropInvalidRows"] = drop
    record.update(changes)
    return record
