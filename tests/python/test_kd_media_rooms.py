"""KD media rooms of every compute version through the module: what each version changes from
the one before, and the second generation's room environment, programs and participants."""

import json
import unittest

import _tessel_py as m
from static_checks import check_python_source
from media_insights_rooms import Room

ENCLAVE = {"id": "e", "attestationProtoBase64": "AA==", "workerProtocol": 2}
ALL = ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES",
       "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_DATA_PARTNER",
       "ENABLE_DEBUG_MODE", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_DROP_INVALID_ROWS"]
DOWNLOADS = ["get_audience_user_list_for_publisher", "get_audience_user_list_for_publisher_lal",
             "get_audience_user_list_for_advertiser", "get_audience_user_list_for_advertiser_lal"]


def compile_room(version, features=ALL):
    compute = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
               "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"],
               "agencyEmails": ["g@x"], "dataPartnerEmails": ["d@x"], "matchingIdFormat": "STRING",
               "authenticationRootCertificatePem": "pem", "driverEnclaveSpecification": ENCLAVE,
               "pythonEnclaveSpecification": dict(ENCLAVE, id="p")}
    return Room(m.compile_kd_media_dcr_serialized(json.dumps(
        {"v0": {"features": features, "consumes": {"optional": [], "required": None},
                "compute": {f"v{version}": compute}}})))


def changed(earlier, later):
    """The ids whose elements differ, and those only one of the rooms has."""
    differ = [i for i in later.ids if i in earlier.by_id and earlier.by_id[i] != later.by_id[i]]
    return differ, sorted(set(earlier.ids) ^ set(later.ids))


class NeighbouringVersions(unittest.TestCase):
    def test_v1_changes_the_archive_and_the_four_downloads(self):
        differ, only = changed(compile_room(0), compile_room(1))
        self.assertEqual(only, [])
        self.assertEqual(sorted(differ), sorted(["lumq_media_dcr"] + [d + "_script.py" for d in DOWNLOADS]))

    def test_the_second_generation_versions_change_what_their_rows_say(self):
        rooms = {version: compile_room(version) for version in range(2, 8)}
        for earlier, later in [(4, 5), (5, 6)]:
            with self.subTest(versions=(earlier, later)):
                differ, only = changed(rooms[earlier], rooms[later])
                # Beyond the archive (an edition may serve two versions), only the validation
                # generator's nodes differ.
                self.assertEqual([i for i in differ + only if i != "lumq_media_dcr" and "validation" not in i], [])
        differ, only = changed(rooms[3], rooms[4])
        self.assertEqual(only, [])
        # v3 also grants its data partners the audiences ingestion report.
        self.assertEqual([i for i in differ if i != "lumq_media_dcr"], ["permission_data_partner_d@x"])
        differ, only = changed(rooms[6], rooms[7])
        scripts = sorted(i for i in differ if i.endswith(("_script.py", "_script")))
        self.assertEqual(len(scripts), 14)
        for node in scripts:
            self.assertIn("with lumq.spark_session() as ss:", rooms[7].file(node).decode())

    def test_second_generation_programs_compile_and_run_in_the_room_environment(self):
        room = compile_room(2)
        self.assertEqual(room.command("compute_overlap"), ["bash", "/input/env_activation.sh", "/input/run.py"])
        self.assertEqual(room.command("get_audiences_for_publisher"),
                         ["bash", "/input/env_activation.sh", "/input/view.py"])
        self.assertEqual(room.mounts("compute_overlap")[-2:],
                         [("custom_environment", "lumq_media_dcr_python_env_create"),
                          ("env_activation.sh", "compute_overlap_env_activation_script")])
        for node in room.ids:
            if node.endswith("_script.py") or node == "ingest_embeddings_script":
                with self.subTest(node=node):
                    check_python_source(self, room.file(node).decode(), node)
        self.assertIn("permission_quarlex_model-quality@quarlex.com", compile_room(2, []).ids)


if __name__ == "__main__":
    unittest.main()
