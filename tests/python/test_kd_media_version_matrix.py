"""Every KD media compute version compiled with every switch on: which elements each version
adds, drops and compiles to other bytes than the version before, so a change of one version's row
shows where it spreads. A version whose compiler or package edition is not in this build answers
only its refusal; it gets its row with them."""

import json
import unittest

import _tessel_py as m
from room_elements import difference, elements_or_failure
from versions import kd_media_compute_versions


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
FIRST_ELEMENTS = 143
# version: (elements added, elements dropped, elements whose bytes differ from the version before)
MATRIX = {
    1: (
        set(),
        set(),
        {'get_audience_user_list_for_advertiser_lal_script.py',
         'get_audience_user_list_for_advertiser_script.py',
         'get_audience_user_list_for_publisher_lal_script.py',
         'get_audience_user_list_for_publisher_script.py', 'lumq_media_dcr'}),
    2: (
        {'audiences_validation_args', 'audiences_validation_env_activation_script',
         'audiences_validation_env_create', 'audiences_validation_env_creation_script',
         'audiences_validation_env_report', 'audiences_validation_env_requirements',
         'compute_insights_env_activation_script', 'compute_overlap_env_activation_script',
         'compute_overlap_statistics_env_activation_script', 'compute_relevant_users_env_activation_script',
         'create_audience_user_list_env_activation_script',
         'create_audience_user_list_lal_env_activation_script', 'demographics_validation',
         'demographics_validation_args', 'demographics_validation_check', 'demographics_validation_config',
         'demographics_validation_env_activation_script', 'demographics_validation_env_create',
         'demographics_validation_env_creation_script', 'demographics_validation_env_report',
         'demographics_validation_env_requirements', 'demographics_validation_log',
         'demographics_validation_report', 'estimate_audience_size_for_advertiser_env_activation_script',
         'estimate_audience_size_for_advertiser_lal_env_activation_script',
         'estimate_audience_size_for_publisher_env_activation_script',
         'estimate_audience_size_for_publisher_lal_env_activation_script',
         'get_audience_user_list_for_advertiser_env_activation_script',
         'get_audience_user_list_for_advertiser_lal_env_activation_script',
         'get_audience_user_list_for_publisher_env_activation_script',
         'get_audience_user_list_for_publisher_lal_env_activation_script',
         'get_audiences_for_advertiser_env_activation_script',
         'get_audiences_for_publisher_env_activation_script', 'get_data_attributes_env_activation_script',
         'get_lookalike_audience_statistics_id_env_activation_script',
         'ingest_embeddings_env_activation_script', 'lumq_media_dcr_python_env_create',
         'lumq_media_dcr_python_env_creation_script', 'lumq_media_dcr_python_env_report',
         'lumq_media_dcr_python_env_requirements', 'matching_validation', 'matching_validation_args',
         'matching_validation_check', 'matching_validation_config',
         'matching_validation_env_activation_script', 'matching_validation_env_create',
         'matching_validation_env_creation_script', 'matching_validation_env_report',
         'matching_validation_env_requirements', 'matching_validation_log', 'matching_validation_report',
         'prepare_user_data_env_activation_script', 'retrieve_model_quality_report_env_activation_script',
         'run_create_audience_user_list_env_activation_script',
         'run_create_audience_user_list_lal_env_activation_script', 'score_users_env_activation_script',
         'score_users_for_model_evaluation_env_activation_script', 'segments_validation',
         'segments_validation_args', 'segments_validation_check', 'segments_validation_config',
         'segments_validation_env_activation_script', 'segments_validation_env_create',
         'segments_validation_env_creation_script', 'segments_validation_env_report',
         'segments_validation_env_requirements', 'segments_validation_log', 'segments_validation_report'},
        {'ingest_audiences', 'ingest_audiences_log', 'ingest_audiences_report', 'ingest_audiences_script',
         'ingest_audiences_timer_report', 'ingest_demographics', 'ingest_demographics_log',
         'ingest_demographics_script', 'ingest_demographics_timer_report', 'ingest_matching',
         'ingest_matching_log', 'ingest_matching_script', 'ingest_matching_timer_report', 'ingest_segments',
         'ingest_segments_log', 'ingest_segments_script', 'ingest_segments_timer_report'},
        {'__validation_script', 'audiences_validation', 'audiences_validation_config', 'compute_insights',
         'compute_insights_script.py', 'compute_overlap', 'compute_overlap_script.py',
         'compute_overlap_statistics', 'compute_overlap_statistics_script.py', 'compute_relevant_users',
         'compute_relevant_users_script.py', 'create_audience_user_list', 'create_audience_user_list_lal',
         'create_audience_user_list_lal_script.py', 'create_audience_user_list_script.py',
         'estimate_audience_size_for_advertiser', 'estimate_audience_size_for_advertiser_lal',
         'estimate_audience_size_for_advertiser_lal_script.py',
         'estimate_audience_size_for_advertiser_script.py', 'estimate_audience_size_for_publisher',
         'estimate_audience_size_for_publisher_lal', 'estimate_audience_size_for_publisher_lal_script.py',
         'estimate_audience_size_for_publisher_script.py', 'get_audience_user_list_for_advertiser',
         'get_audience_user_list_for_advertiser_lal', 'get_audience_user_list_for_advertiser_lal_script.py',
         'get_audience_user_list_for_advertiser_script.py', 'get_audience_user_list_for_publisher',
         'get_audience_user_list_for_publisher_lal', 'get_audience_user_list_for_publisher_lal_script.py',
         'get_audience_user_list_for_publisher_script.py', 'get_audiences_for_advertiser',
         'get_audiences_for_advertiser_script.py', 'get_audiences_for_publisher',
         'get_audiences_for_publisher_script.py', 'get_data_attributes', 'get_data_attributes_script.py',
         'get_lookalike_audience_statistics_id', 'get_lookalike_audience_statistics_id_script.py',
         'ingest_embeddings', 'ingest_embeddings_script', 'lumq_media_dcr', 'permission_advertiser_a@x',
         'permission_agency_g@x', 'permission_data_partner_d@x', 'permission_observer_o@x',
         'permission_publisher_p@x', 'permission_quarlex_model-quality@quarlex.com', 'prepare_user_data',
         'prepare_user_data_script.py', 'retrieve_model_quality_report',
         'retrieve_model_quality_report_script.py', 'run_create_audience_user_list',
         'run_create_audience_user_list_lal', 'run_create_audience_user_list_lal_script.py',
         'run_create_audience_user_list_script.py', 'score_users', 'score_users_for_model_evaluation',
         'score_users_for_model_evaluation_script.py', 'score_users_script.py'}),
    3: (
        {'__validation_python_env_env_activation_script', '__validation_python_env_env_create',
         '__validation_python_env_env_creation_script', '__validation_python_env_env_report',
         '__validation_python_env_env_requirements'},
        {'audiences_validation_env_activation_script', 'audiences_validation_env_create',
         'audiences_validation_env_creation_script', 'audiences_validation_env_report',
         'audiences_validation_env_requirements', 'demographics_validation_env_activation_script',
         'demographics_validation_env_create', 'demographics_validation_env_creation_script',
         'demographics_validation_env_report', 'demographics_validation_env_requirements',
         'matching_validation_env_activation_script', 'matching_validation_env_create',
         'matching_validation_env_creation_script', 'matching_validation_env_report',
         'matching_validation_env_requirements', 'segments_validation_env_activation_script',
         'segments_validation_env_create', 'segments_validation_env_creation_script',
         'segments_validation_env_report', 'segments_validation_env_requirements'},
        {'audiences_validation', 'demographics_validation', 'matching_validation',
         'permission_advertiser_a@x', 'permission_agency_g@x', 'permission_data_partner_d@x',
         'permission_observer_o@x', 'permission_publisher_p@x', 'segments_validation'}),
    4: (
        set(),
        set(),
        {'lumq_media_dcr', 'permission_data_partner_d@x'}),
    5: (
        set(),
        set(),
        {'__validation_python_env_env_requirements'}),
    6: (
        set(),
        set(),
        {'__validation_python_env_env_requirements'}),
    7: (
        set(),
        set(),
        {'__validation_python_env_env_requirements', 'compute_insights_script.py',
         'compute_overlap_script.py', 'compute_relevant_users_script.py',
         'create_audience_user_list_lal_script.py', 'create_audience_user_list_script.py',
         'get_audience_user_list_for_advertiser_lal_script.py',
         'get_audience_user_list_for_advertiser_script.py',
         'get_audience_user_list_for_publisher_lal_script.py',
         'get_audience_user_list_for_publisher_script.py', 'get_data_attributes_script.py',
         'ingest_embeddings_script', 'lumq_media_dcr', 'prepare_user_data_script.py',
         'score_users_for_model_evaluation_script.py', 'score_users_script.py'}),
}


def room(version):
    """The room's elements by id, or the compile failure."""
    document = {"v0": {"features": FEATURES, "consumes": {"optional": [], "required": None},
                       "compute": {f"v{version}": COMPUTE}}}
    return elements_or_failure(lambda: m.compile_kd_media_dcr_serialized(json.dumps(document)))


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
                self.assertEqual(difference(previous, current), MATRIX[version])


if __name__ == "__main__":
    unittest.main()
