"""Every KD media compute version compiled with every switch on: which elements each version
adds, drops and compiles to other bytes than the version before, so a change of one version's row
shows where it spreads. A version whose compiler or package edition is not in this build answers
only its refusal; it gets its row with them."""

import json
import os
import sys
import unittest

import _tessel_py as m
from versions import kd_media_compute_versions

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
import wire  # noqa: E402

ENCLAVE = {"attestationProtoBase64": "AA==", "workerProtocol": 2}
COMPUTE = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
           "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"],
           "agencyEmails": ["g@x"], "dataPartnerEmails": ["d@x"], "matchingIdFormat": "EMAIL",
           "hashMatchingIdWith": None, "modelEvaluation": None, "authenticationRootCertificatePem": "pem",
           "driverEnclaveSpecification": {"id": "driver", **ENCLAVE},
           "pythonEnclaveSpecification": {"id": "python", **ENCLAVE},
           "rateLimitPublishDataWindowSeconds": 60, "rateLimitPublishDataNumPerWindow": 5}
FEATURES = ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES",
            "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES",
            "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_DATA_PARTNER",
            "ENABLE_DEBUG_MODE"]
PREFIX = "Failed to compile Kandrel DCR: "

# The element count of the first version, once it is built.
FIRST_ELEMENTS = None
# version: (elements added, elements dropped, elements whose bytes differ from the version before)
MATRIX = {}


def room(version):
    """The room's elements by id, or the compile failure."""
    document = {"v0": {"features": FEATURES, "consumes": {"optional": [], "required": None},
                       "compute": {f"v{version}": COMPUTE}}}
    try:
        encoded = m.compile_kd_media_dcr_serialized(json.dumps(document))
    except OSError as error:
        return error.args[0]
    return {wire.field(element, 1).decode(): bytes(element) for element in wire.element_messages(encoded)}


def unbuilt(version, text):
    return text in (PREFIX + "not available in this build",
                    PREFIX + f"The package edition `kd_media_v{version}` is not in this build")


class VersionMatrix(unittest.TestCase):
    def test_each_version_against_the_one_before(self):
        versions = kd_media_compute_versions()
        rooms = {version: room(version) for version in versions}
        first = rooms[versions[0]]
        if isinstance(first, str):
            self.assertTrue(unbuilt(versions[0], first), first)
        else:
            self.assertEqual(len(first), FIRST_ELEMENTS)
        for before, version in zip(versions, versions[1:]):
            with self.subTest(version=version):
                current, previous = rooms[version], rooms[before]
                if isinstance(current, str):
                    self.assertNotIn(version, MATRIX, current)
                    self.assertTrue(unbuilt(version, current), current)
                    continue
                if isinstance(previous, str):  # the first built version: its size only
                    continue
                self.assertIn(version, MATRIX, "a built version needs its row")
                added = {key for key in current if key not in previous}
                dropped = {key for key in previous if key not in current}
                changed = {key for key in current if key in previous and current[key] != previous[key]}
                self.assertEqual((added, dropped, changed), MATRIX[version])


if __name__ == "__main__":
    unittest.main()
