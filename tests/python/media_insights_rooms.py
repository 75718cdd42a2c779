"""Media insights rooms of compute versions v0 and v1 for the tests of every media family: the
enclaves, the compute record and the DCR, the Room builder over the module's compile, and the
element and grant constants."""

import base64
import json
import os
import sys

import _tessel_py as m

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
import wire  # noqa: E402


# A length-delimited AttestationSpecification of the Intel DCAP kind (mrenclave "abc").
ATTESTATION_BYTES = bytes([7, 0x12, 5, 0x0A, 3]) + b"abc"
ATTESTATION = base64.b64encode(ATTESTATION_BYTES).decode()
DRIVER = {"id": "driver", "attestationProtoBase64": ATTESTATION, "workerProtocol": 3}
PYTHON = {"id": "python", "attestationProtoBase64": ATTESTATION, "workerProtocol": 7}
ALL_FEATURES = ["ENABLE_LOOKALIKE", "ENABLE_INSIGHTS", "ENABLE_RETARGETING", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET",
                "ENABLE_MODEL_PERFORMANCE_EVALUATION"]
DEBUG = ["ENABLE_DEBUG_MODE"]
VALIDATION_NODES = ["__validation_script", "__validation_check", "audiences_validation_config",
                    "audiences_validation", "audiences_validation_report", "audiences_validation_check"]
ARCHIVE = ("lumq_media_dcr.tar.gz", "lumq_media_dcr")
CONFIG = ("lm_dcr_config.json", "lm_dcr_config.json")


def compute(**changes):
    value = {"id": "room-id", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
             "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"],
             "agencyEmails": ["g@x"], "matchingIdFormat": "EMAIL", "hashMatchingIdWith": None,
             "modelEvaluation": None, "authenticationRootCertificatePem": "pem", "driverEnclaveSpecification": DRIVER,
             "pythonEnclaveSpecification": PYTHON, "rateLimitPublishDataWindowSeconds": 60,
             "rateLimitPublishDataNumPerWindow": 5}
    value.update(changes)
    return value


def dcr(version, features=(), **changes):
    return json.dumps({"v0": {"features": list(features), "consumes": {"optional": [], "required": None},
                              "compute": {f"v{version}": compute(**changes)}}})


def compile_room(version, features=(), **changes):
    return m.compile_media_insights_dcr_serialized(dcr(version, features, **changes))


def editions_missing():
    try:
        compile_room(0)
        compile_room(1)
    except OSError as error:
        if "is not in this build" in error.args[0]:
            return error.args[0]
        raise
    return None


MISSING = editions_missing()


class Room:
    """A compiled room read back: its elements by id, in order."""

    def __init__(self, encoded):
        self.encoded = encoded
        room = wire.unframe(encoded)
        self.id, self.name, self.description = (wire.field(room, n, b"").decode() for n in (1, 2, 3))
        self.governance = wire.field(room, 4)
        self.elements = wire.element_messages(encoded)
        self.ids = [wire.field(element, 1).decode() for element in self.elements]
        self.by_id = dict(zip(self.ids, self.elements))

    def node(self, node_id):
        return wire.field(self.by_id[node_id], 2)

    def branch(self, node_id):
        return wire.field(self.node(node_id), 3)

    def dependencies(self, node_id):
        return [d.decode() for d in wire.repeated(self.branch(node_id), 2)]

    def container(self, node_id):
        return wire.field(wire.unframe(wire.field(self.branch(node_id), 1)), 1)

    def mounts(self, node_id):
        return [(wire.field(mount, 1).decode(), wire.field(mount, 2).decode())
                for mount in wire.repeated(self.container(node_id), 2)]

    def command(self, node_id):
        return [word.decode() for word in wire.repeated(self.container(node_id), 1)]

    def file(self, node_id):
        return wire.static_file(self.by_id[node_id])

    def rate_limit(self, node_id):
        limit = wire.field(self.node(node_id), 5)
        if limit is None:
            return None
        window = wire.field(limit, 1)
        return wire.field(window, 1), wire.field(window, 2)

    def grants(self, element_id):
        """(email, authentication method id) of a user permission element, then its permissions as
        (kind number, node id or None)."""
        user = wire.field(self.by_id[element_id], 4)
        result = [(wire.field(user, 1).decode(), wire.field(user, 3).decode())]
        for permission in wire.repeated(user, 2):
            kind, body = next(iter(wire.fields(permission)))
            node = wire.field(body, 1)
            result.append((kind, node.decode() if node is not None else None))
        return result


def script_ids(name):
    return [name + "_script.py", name]


def ingest_ids(name):
    return [name + "_script", name]


EXEC, LEAF, ROOM, AUDIT, STATUS, DATASETS, DEVELOPMENT, RESULT = 1, 2, 3, 4, 6, 7, 10, 12
