"""No two elements of a compiled room share an id: every family and version refuses an input
that would compile to two elements with one id (a repeated e-mail, enclave specifications,
nodes or participants of one id), naming the id and where it comes from."""

import json
import unittest

import _tessel_py as m
import data_science_rooms as ds
from data_lab_rooms import DRIVER, data_lab_document
from data_science_v9_nodes import SNOWFLAKE, importer
from lookalike_compute_rooms import COMPUTE as LOOKALIKE_COMPUTE
from lookalike_rooms import COMPILE, room as lookalike_room
from media_documents import compute_payload, dcr
from versions import (DATA_LAB_VERSIONS, DATA_SCIENCE_VERSIONS, kd_media_compute_versions, listed_versions,
                      lookalike_media_compute_versions, media_insights_compute_versions)

SAME_ENCLAVES = {"driverEnclaveSpecification": dict(DRIVER, id="e"), "pythonEnclaveSpecification": dict(DRIVER, id="e")}
SAME_ENCLAVES_REFUSAL = ('Duplicate element id "attestation_specification-e": made from the driver enclave '
                         'specification "e" and from the python enclave specification "e"')


def repeated(key, email, role):
    """The change that lists `email` twice under `key`, and its refusal."""
    return ({key: [email, email]},
            f'Duplicate element id "permission_{role.replace(" ", "_")}_{email}": the {role} e-mail "{email}" '
            "is listed twice")


# The changes to a media compute record that repeat an id, each with its refusal.
MEDIA_CASES = [
    repeated("advertiserEmails", "a@x", "advertiser"),
    repeated("publisherEmails", "p@x", "publisher"),
    repeated("observerEmails", "o@x", "observer"),
    repeated("agencyEmails", "g@x", "agency"),
    (SAME_ENCLAVES, SAME_ENCLAVES_REFUSAL),
]
DATA_PARTNER_CASE = repeated("dataPartnerEmails", "d@x", "data partner")


def media_rooms():
    """(family prefix, version, compile of a compute record, the record) for every media compute
    version and lookalike room version."""
    record = compute_payload(2, agencyEmails=["g@x"], dataPartnerEmails=["d@x"])
    features = ["ENABLE_INSIGHTS", "ENABLE_DATA_PARTNER"]

    def media_insights(version):
        return lambda compute: m.compile_media_insights_dcr_serialized(dcr({f"v{version}": compute}, features))

    def kd_media(version):
        return lambda compute: m.compile_kd_media_dcr_serialized(dcr({f"v{version}": compute}, features))

    def lookalike_compute(version):
        return lambda compute: m.compile_lookalike_media_data_room_serialized(json.dumps(
            {"v3": {"features": [], "consumes": {"optional": [], "required": []}, "compute": {f"v{version}": compute}}}))

    def lookalike(version):
        return lambda compute: m.compile_lookalike_media_data_room_serialized(json.dumps({f"v{version}": compute}))

    insights, kd, lal = "Failed to compile Media Insights DCR: ", "Failed to compile Kandrel DCR: ", COMPILE
    rooms = [(insights, v, media_insights(v), record) for v in media_insights_compute_versions()]
    rooms += [(kd, v, kd_media(v), record) for v in kd_media_compute_versions()]
    rooms += [(lal, v, lookalike_compute(v), LOOKALIKE_COMPUTE) for v in lookalike_media_compute_versions()]
    rooms += [(lal, v, lookalike(v), lookalike_room())
              for v in listed_versions(m.compile_lookalike_media_data_room_serialized, '{"v99":{}}') if v < 3]
    return rooms


def refusal(call, *args):
    """The OSError text of a call, None when it succeeds."""
    try:
        call(*args)
    except OSError as error:
        return str(error)
    return None


# Data science rooms: (case, nodes, participants, enclave specifications, refusal).
RAW = ds.raw_leaf("r", "Raw")
MANAGER = {"user": "u@x", "permissions": [{"manager": {}}]}
OWNER_OF_NOTHING = {"user": "v@x", "permissions": [{"dataOwner": {"nodeId": "missing"}}]}
DATA_SCIENCE_CASES = [
    ("two enclave specifications of one id, other protocols", [RAW], [],
     ds.SPECIFICATIONS + [dict(ds.SPECIFICATIONS[0], workerProtocol=9)],
     'Duplicate element id "static": the enclave specification "static" is listed twice'),
    ("two nodes of one id", [RAW, ds.raw_leaf("r", "Other")], [], ds.SPECIFICATIONS,
     'Duplicate element id "r": the node "r" is listed twice'),
    ("two participants of one address", [RAW], [MANAGER, dict(MANAGER, permissions=[])], ds.SPECIFICATIONS,
     'Duplicate element id "participant_u@x": the participant "u@x" is listed twice'),
    ("a node of an enclave specification's id", [ds.raw_leaf("python", "P")], [], ds.SPECIFICATIONS,
     'Duplicate element id "python": made from the enclave specification "python" and from the node "python"'),
    ("a node of another node's element id", [ds.table_leaf("t", "T"), ds.raw_leaf("t_leaf", "L")], [],
     ds.SPECIFICATIONS, 'Duplicate element id "t_leaf": made from the node "t" and from the node "t_leaf"'),
    ("a node of the authentication method's id", [ds.raw_leaf("authentication_method", "A")], [], ds.SPECIFICATIONS,
     'Duplicate element id "authentication_method": made from the node "authentication_method" and from the '
     "room's authentication method"),
    ("a node of a participant's element id", [ds.raw_leaf("participant_u@x", "U")], [MANAGER], ds.SPECIFICATIONS,
     'Duplicate element id "participant_u@x": made from the node "participant_u@x" and from the participant "u@x"'),
    # A participant's id is refused once its permissions are made, in the participants' order.
    ("permissions that fail before a participant listed twice", [RAW], [OWNER_OF_NOTHING, MANAGER, MANAGER],
     ds.SPECIFICATIONS, "No node found for 'missing'"),
    ("a participant listed twice before permissions that fail", [RAW], [MANAGER, MANAGER, OWNER_OF_NOTHING],
     ds.SPECIFICATIONS, 'Duplicate element id "participant_u@x": the participant "u@x" is listed twice'),
]

# Rooms with Snowflake imports (v14 on), whose environment every import appends again:
# (case, nodes, refusal or None).
ENVIRONMENT = "snowflake-python-environment"
CREDENTIALS = ds.raw_leaf("c", "Credentials")
SNOWFLAKE_CASES = [
    ("two imports share the environment", [CREDENTIALS, importer("x", SNOWFLAKE, "c"), importer("y", SNOWFLAKE, "c")],
     None),
    ("an import listed twice", [CREDENTIALS, importer("x", SNOWFLAKE, "c"), importer("x", SNOWFLAKE, "c")],
     'Duplicate element id "x_script_0": the node "x" is listed twice'),
    ("a node of an environment element's id",
     [CREDENTIALS, ds.raw_leaf(ENVIRONMENT + "_env_create", "E"), importer("x", SNOWFLAKE, "c")],
     f'Duplicate element id "{ENVIRONMENT}_env_create": made from the node "{ENVIRONMENT}_env_create" and from the '
     "Snowflake imports' environment"),
]


class DuplicateElementIds(unittest.TestCase):
    def test_media_rooms_refuse_a_repeated_address_and_enclaves_of_one_id(self):
        for prefix, version, compile_room, record in media_rooms():
            with self.subTest(family=prefix, version=version):
                try:
                    room = compile_room(record)
                except OSError as error:
                    self.assertIn("is not in this build", str(error))
                    continue
                cases = MEDIA_CASES + [DATA_PARTNER_CASE] * (b"permission_data_partner_d@x" in room)
                for changes, expected in cases:
                    with self.subTest(changes=changes):
                        self.assertEqual(refusal(compile_room, dict(record, **changes)), prefix + expected)

    def test_data_labs_refuse_enclaves_of_one_id(self):
        for version in DATA_LAB_VERSIONS:
            with self.subTest(version=version):
                self.assertIsNone(refusal(m.compile_data_lab_serialized, data_lab_document(f"v{version}")))
                self.assertEqual(refusal(m.compile_data_lab_serialized,
                                         data_lab_document(f"v{version}", **SAME_ENCLAVES)),
                                 "Failed to compile DataLab: " + SAME_ENCLAVES_REFUSAL)

    def test_data_science_rooms_refuse_specifications_nodes_and_participants_of_one_id(self):
        for version in DATA_SCIENCE_VERSIONS:
            for name, nodes, participants, specifications, expected in DATA_SCIENCE_CASES:
                for commits in (None, []):
                    with self.subTest(version=version, case=name, interactive=commits is not None):
                        room = ds.room(version, nodes, participants, commits, specifications)
                        self.assertEqual(refusal(m.compile_data_science_data_room, room),
                                         "Failed to compile: " + expected)


    def test_data_science_commits_refuse_two_added_elements_of_one_id(self):
        commit = ds.commit_body("c1", ds.raw_leaf("s", "S"), ds.initial_pin(), analysts=())
        commit["kind"]["addComputation"]["enclaveSpecifications"] = [dict(ds.SPECIFICATIONS[0], id="s")]
        for version in DATA_SCIENCE_VERSIONS:
            with self.subTest(version=version):
                self.assertEqual(refusal(m.compile_data_science_data_room, ds.room(version, [RAW], [], [commit])),
                                 'Failed to compile: Duplicate element id "s": made from the enclave specification '
                                 '"s" and from the node "s"')

    def test_snowflake_imports_share_their_environment_and_nothing_else(self):
        for version in [v for v in DATA_SCIENCE_VERSIONS if v >= 14]:
            for name, nodes, expected in SNOWFLAKE_CASES:
                with self.subTest(version=version, case=name):
                    room = ds.room(version, nodes, specifications=ds.SNOWFLAKE_SPECIFICATIONS)
                    self.assertEqual(refusal(m.compile_data_science_data_room, room),
                                     expected and "Failed to compile: " + expected)


if __name__ == "__main__":
    unittest.main()
