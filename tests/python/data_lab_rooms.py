"""Data lab documents for the module tests of the compute versions, and the readers of the
compiled room's elements and permissions the tests compare."""

import base64
import json
import os
import sys

import _tessel_py as m

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
import wire  # noqa: E402

# A length-delimited AttestationSpecification of the Intel DCAP kind (mrenclave "abc"), with
# bytes after it that the compilers ignore.
ATTESTATION_MESSAGE = bytes([0x12, 5, 0x0A, 3]) + b"abc"
ATTESTATION = base64.b64encode(bytes([len(ATTESTATION_MESSAGE)]) + ATTESTATION_MESSAGE + b"tail").decode()
DRIVER = {"id": "driver", "attestationProtoBase64": ATTESTATION, "workerProtocol": 3}
PYTHON = {"id": "python", "attestationProtoBase64": ATTESTATION, "workerProtocol": 7}
DRIVER_ID, PYTHON_ID = "attestation_specification-driver", "attestation_specification-python"
PREFIX = "Failed to compile DataLab: "
STATISTICS = "publisher_data_statistics"
PUBLISHER = "permission_publisher_pub@example.com"

# Permission kinds by field number.
EXECUTE, LEAF_CRUD, RETRIEVE_ROOM, AUDIT_LOG, UPDATE_STATUS, RESULT = 1, 2, 3, 4, 6, 12
# The publisher's last five permissions in every version.
CLOSING_PERMISSIONS = [(EXECUTE, STATISTICS), (RESULT, STATISTICS), (UPDATE_STATUS, None), (RETRIEVE_ROOM, None),
                       (AUDIT_LOG, None)]


def compute_record(**changes):
    record = {"id": "lab-7", "name": "Publisher lab", "publisherEmail": "pub@example.com", "numEmbeddings": 3,
              "matchingIdFormat": "EMAIL", "matchingIdHashingAlgorithm": None,
              "authenticationRootCertificatePem": "-----BEGIN CERTIFICATE-----\n", "driverEnclaveSpecification": DRIVER,
              "pythonEnclaveSpecification": PYTHON}
    record.update(changes)
    return record


def flag(name, details=None):
    return {"name": name, "details": details or {"type": "DATASET"}}


def data_lab_document(version, optional=(), required=(), features=(), **changes):
    """The data lab of compute `version` providing the named dataset flags."""
    return json.dumps({"v0": {"features": list(features),
                              "provides": {"optional": [flag(name) for name in optional],
                                           "required": [flag(name) for name in required]},
                              "compute": {version: compute_record(**changes)}}})


def compile_elements(document):
    """The compiled room's elements by id, in order."""
    return {wire.describe_element(e)[0]: e for e in wire.element_messages(m.compile_data_lab_serialized(document))}


def permissions_of(element):
    """(kind, node or None) of every permission of a user permission element."""
    listed = []
    for entry in wire.repeated(wire.field(element, 4), 2):
        (kind, body), = wire.fields(entry)
        node = wire.field(body, 1)
        listed.append((kind, node.decode() if node is not None else None))
    return listed


def branch(element):
    return wire.field(wire.field(element, 2), 3)


def container_of(element):
    """The container configuration of a container node element."""
    return wire.field(wire.unframe(wire.field(branch(element), 1)), 1)
