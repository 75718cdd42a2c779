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


# The datasets by kind, and their node names in the rooms without MDCR node names (v0 to v6).
KINDS = ("users", "segments", "demographics", "embeddings")
SEGMENTS, DEMOGRAPHICS, EMBEDDINGS = "dataset_segments", "dataset_demographics", "dataset_embeddings"
FLAGS_BY_KIND = {"segments": "SEGMENTS_DATA", "demographics": "DEMOGRAPHICS_DATA", "embeddings": "EMBEDDINGS_DATA"}
FLAGS_BY_PLAIN_NAME = {SEGMENTS: "SEGMENTS_DATA", DEMOGRAPHICS: "DEMOGRAPHICS_DATA", EMBEDDINGS: "EMBEDDINGS_DATA"}


def lab_by_kind(version, optional=(), required=(), features=(), **changes):
    """The data lab providing the datasets of the named kinds ("segments", ...)."""
    return data_lab_document(version, [FLAGS_BY_KIND[k] for k in optional], [FLAGS_BY_KIND[k] for k in required],
                             features, **changes)


def lab_by_plain_name(version, optional=(), required=(), features=(), **changes):
    """The data lab providing the datasets of the named plain node names ("dataset_segments", ...)."""
    return data_lab_document(version, [FLAGS_BY_PLAIN_NAME[d] for d in optional],
                             [FLAGS_BY_PLAIN_NAME[d] for d in required], features, **changes)


def plain_dataset_permissions(datasets):
    """The publisher's permissions in a room of v0 to v5 that holds `datasets`, in order."""
    permissions = []
    for name in datasets:
        permissions += [(LEAF_CRUD, name), (EXECUTE, name)]
        for suffix in ("_validation_check", "_validation_report"):
            permissions += [(EXECUTE, name + suffix), (RESULT, name + suffix)]
    return permissions + CLOSING_PERMISSIONS


def environment_nodes(name):
    return [name + suffix for suffix in ("_env_creation_script", "_env_requirements", "_env_create", "_env_report",
                                         "_env_activation_script")]


def mounts_of(element):
    return [(wire.field(p, 1).decode(), wire.field(p, 2).decode()) for p in wire.repeated(container_of(element), 2)]


def validation_args(elements, name):
    return json.loads(wire.static_file(elements[name + "_validation_args"]))


# The dataset a validation node's output holds, by the node's dataset name.
KIND_OF_DATASET = {"dataset_users": "matching", "matching": "matching", "dataset_segments": "segments",
                   "segments": "segments", "dataset_demographics": "demographics", "demographics": "demographics"}


def statistics_node(version):
    """(static files {mount: bytes}, datasets {mount: kind}, folders) of the statistics node of a
    v`version` room with the three datasets."""
    elements = compile_elements(lab_by_kind(f"v{version}", optional=["segments", "demographics"]))
    files, tables, folders = {}, {}, []
    for path, node in mounts_of(elements[STATISTICS]):
        if node.endswith("_validation"):
            tables[path] = KIND_OF_DATASET[path]
        elif node.endswith("_env_create"):
            folders.append(path)  # the room's Python environment: here the package environment's
        else:
            files[path] = wire.static_file(elements[node])
    return files, tables, folders
