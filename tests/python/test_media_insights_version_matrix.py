"""Every media insights compute version compiled with every switch on: which elements each
version adds, drops and compiles to other bytes than the version before, so a change of one
version's row shows where it spreads. A version whose package edition is not in this build
answers only its refusal; it gets its row with its edition."""

import unittest

import _tessel_py as m
from room_elements import check_each_version_against_the_one_before, elements_or_failure
from media_documents import MEDIA_INSIGHTS_SWITCHES as FEATURES, compute_payload, dcr
from versions import media_insights_compute_versions


FIRST_ELEMENTS = 90
PERMISSIONS = {"permission_advertiser_a@x", "permission_publisher_p@x", "permission_observer_o@x"}
DATA_PARTNERS = {"permission_data_partner_d1@x", "permission_data_partner_d2@x"}
INGESTION = {f"ingest_{dataset}{suffix}" for dataset in ("demographics", "segments", "embeddings", "audiences",
                                                          "matching") for suffix in ("", "_script")}


def copies(node):
    return {f"{node}_script.py", node, f"{node}_log", f"{node}_timer_report"}


# version: (elements added, elements dropped, elements whose bytes differ from the version before)
MATRIX = {
    1: (set(), set(), {"compute_insights_script.py", "lm_dcr_config.json", "lumq_media_dcr",
                       "overlap_basic_script.py"}),
    2: (copies("get_audience_user_list_for_advertiser") | DATA_PARTNERS, set(),
        {"get_audience_user_list_script.py", "get_audiences_for_advertiser_script.py", "lumq_media_dcr"} | PERMISSIONS),
    3: (copies("score_users_for_model_evaluation") | {"permission_quarlex_model-quality@quarlex.com"}, set(),
        {"compute_available_audiences", "compute_available_audiences_script.py", "get_audience_user_list",
         "get_audience_user_list_for_advertiser", "get_audience_user_list_for_advertiser_script.py",
         "get_audience_user_list_script.py", "get_audiences_for_advertiser_script.py", "lm_dcr_config.json",
         "lumq_media_dcr", "retrieve_model_quality_report", "retrieve_model_quality_report_script.py",
         "score_users_script.py"} | PERMISSIONS | DATA_PARTNERS),
    4: ({"audiences_validation_log"}, set(),
        {"__validation_script", "audiences_validation", "compute_available_audiences_script.py", "compute_insights",
         "compute_insights_script.py", "compute_overlap_statistics", "compute_relevant_users",
         "compute_relevant_users_script.py", "get_audience_user_list_for_advertiser_script.py",
         "get_audience_user_list_script.py", "lumq_media_dcr", "overlap_basic", "overlap_basic_script.py",
         "persist_lookalike_audience_users_script.py", "prepare_training_data", "prepare_training_data_script.py",
         "score_users_for_model_evaluation_script.py", "score_users_script.py"} | INGESTION),
    # v5 carries the package build whose lookalike audiences count every merged seed user.
    5: (set(), set(), {"lumq_media_dcr"}),
}


def room(version):
    """The room's elements by id, or the compile failure."""
    return elements_or_failure(lambda: m.compile_media_insights_dcr_serialized(dcr({f"v{version}": compute_payload(version)}, features=FEATURES)))


class VersionMatrix(unittest.TestCase):
    def test_each_version_against_the_one_before(self):
        rooms = {version: room(version) for version in media_insights_compute_versions()}
        check_each_version_against_the_one_before(self, rooms, MATRIX, FIRST_ELEMENTS,
                                                  lambda version: f"media_insights_v{version}")


if __name__ == "__main__":
    unittest.main()
