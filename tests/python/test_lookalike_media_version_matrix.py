"""Every lookalike media room version compiled with every switch on: which elements each version
adds, drops and compiles to other bytes than the version before, so a change of one version's row
shows where it spreads. A version whose package edition is not in this build answers only its
refusal; it gets its row with its edition. The room versions are those the module lists below the
compute wrapper "v3"; the compute versions from v1 on (compute v0 compiles as room v2 does) are
compared the same way inside the wrapper."""

import json
import unittest

import _tessel_py as m
from lookalike_compute_rooms import compute_room
from room_elements import check_each_version_against_the_one_before, elements_or_failure
from versions import listed_versions, lookalike_media_compute_versions


ENCLAVE = {"attestationProtoBase64": "AA==", "workerProtocol": 2}
ROOM = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
        "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"], "agencyEmails": ["g@x"],
        "enableDownloadByPublisher": True, "enableDownloadByAdvertiser": True, "enableDownloadByAgency": True,
        "enableOverlapInsights": True, "enableAuditLogRetrieval": True, "enableDevComputations": True,
        "authenticationRootCertificatePem": "pem", "driverEnclaveSpecification": {"id": "driver", **ENCLAVE},
        "pythonEnclaveSpecification": {"id": "python", **ENCLAVE}, "matchingIdFormat": "EMAIL",
        "hashMatchingIdWith": None}
FIRST_ELEMENTS = 52


def script_node(node):
    return {node, f"{node}_script.py"}


INGESTION = {f"ingest_{dataset}{suffix}" for dataset in ("demographics", "segments", "embeddings", "matching_info")
             for suffix in ("", "_script")}

# version: (elements added, elements dropped, elements whose bytes differ from the version before)
MATRIX = {
    1: (set(), set(),
        INGESTION | {"lumq_media_dcr", "permission_agency_g@x", "permission_observer_o@x", "permission_publisher_p@x"}
        | set().union(*map(script_node, ["compute_audience_sizes", "compute_relevant_users",
                                         "consentless_overlap_insights", "create_activated_audiences",
                                         "get_lookalike_audience", "modelled_audience_insights", "overlap_basic",
                                         "score_users"]))),
    2: ({"ingest_audiences", "ingest_audiences_report", "ingest_audiences_script", "ingest_matching",
         "ingest_matching_script"},
        {"ingest_matching_info", "ingest_matching_info_script"},
        {f"ingest_{dataset}{suffix}" for dataset in ("demographics", "segments", "embeddings") for suffix in ("", "_script")}
        | {"audiences_validation_config", "lumq_media_dcr", "permission_advertiser_a@x", "permission_agency_g@x"}
        | set().union(*map(script_node, ["compute_audience_sizes", "compute_relevant_users",
                                         "consentless_overlap_insights", "create_activated_audiences",
                                         "get_lookalike_audience", "modelled_audience_insights", "overlap_basic",
                                         "score_users"]))),
}


FIRST_COMPUTE_ELEMENTS = 87

# compute version: (elements added, elements dropped, elements whose bytes differ from the version before).
# Compute v2 publishes the advertiser's activated audiences without a rate limit; compute v3 carries its
# own archive and the two insights scripts that ask for noise.
COMPUTE_MATRIX = {
    2: (set(), set(), {"activated_audiences.json"}),
    3: (set(), set(), {"lumq_media_dcr", "consentless_overlap_insights_script.py",
                       "modelled_audience_insights_script.py"}),
}


def room_versions():
    return [v for v in listed_versions(m.compile_lookalike_media_data_room_serialized, '{"v99":{}}') if v < 3]


def room(version):
    """The room's elements by id, or the compile failure."""
    return elements_or_failure(lambda: m.compile_lookalike_media_data_room_serialized(json.dumps({f"v{version}": ROOM})))


class VersionMatrix(unittest.TestCase):
    def test_each_version_against_the_one_before(self):
        check_each_version_against_the_one_before(self, {version: room(version) for version in room_versions()},
                                                  MATRIX, FIRST_ELEMENTS, lambda version: f"lookalike_media_v{version}")

    def test_each_compute_version_against_the_one_before(self):
        versions = [v for v in lookalike_media_compute_versions() if v >= 1]
        check_each_version_against_the_one_before(self, {version: compute_room(version) for version in versions},
                                                  COMPUTE_MATRIX, FIRST_COMPUTE_ELEMENTS)


if __name__ == "__main__":
    unittest.main()
