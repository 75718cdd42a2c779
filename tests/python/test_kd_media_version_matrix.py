"""Every KD media compute version compiled with every switch on: which elements each version
adds, drops and compiles to other bytes than the version before, so a change of one version's row
shows where it spreads. A version whose compiler or package edition is not in this build answers
only its refusal; it gets its row with them.

The versions that share the second generation's permission tables are also checked against
those tables: each room's elements in order and each role's permissions for a table of feature
sets, and the configuration file; and every second-generation creation input against its
defaults and refusals, which name the version's own record."""

import json
import re
import unittest

import _tessel_py as m
from room_elements import difference, elements_or_failure
from media_insights_rooms import Room
from kd_media_documents import COMPUTE, ENCLAVE, FEATURES
from versions import kd_media_compute_versions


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


# The versions whose rooms follow the second generation's twelve permission tables with one
# environment for the validation of every dataset.
TABLE_VERSIONS = (3, 4, 5, 6, 7)
ROLES = "apogdm"  # advertiser, publisher, observer, agency, data partner, model-quality participant
EMAILS = dict(zip(ROLES, ("a@x", "p@x", "o@x", "g@x", "d@x", "model-quality@quarlex.com")))
PREFIXES = dict(zip(ROLES, ("advertiser", "publisher", "observer", "agency", "data_partner", "quarlex")))
EXEC, LEAF, ROOM, AUDIT, STATUS, DATASETS, DEVELOPMENT, RESULT = 1, 2, 3, 4, 6, 7, 10, 12
ENVIRONMENT = ["lumq_media_dcr_python_env_creation_script", "lumq_media_dcr_python_env_requirements",
               "lumq_media_dcr_python_env_create", "lumq_media_dcr_python_env_report"]
LEAVES = ["audiences", "matching", "segments", "demographics", "embeddings", "audiences.json"]
FIXED = ["compute_relevant_users", "compute_overlap", "compute_overlap_statistics", "get_data_attributes"]
SWITCHES = ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES",
            "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_DATA_PARTNER",
            "ENABLE_DEBUG_MODE", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_DROP_INVALID_ROWS",
            "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES"]
FEATURE_SETS = {"none": [], **{name: [name] for name in SWITCHES}, "all": SWITCHES,
                "remarketing and download": ["ENABLE_REMARKETING", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"],
                "lookalike, evaluation, debug": ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION",
                                                 "ENABLE_DEBUG_MODE"]}


# The v6 programs that open their Spark session over their input files: node, the names the
# input files are built from, in order.
SESSION_INPUTS = {
    "ingest_embeddings_script": ["EMBEDDINGS_PATH"],
    "compute_insights_script.py": ["SEGMENTS_PATH", "demographics_dataset_path"],
    "prepare_user_data_script.py": ["RELEVANT_USERS_PATH", "OVERLAP_PATH", "MATCHING_DATASET_PATH",
                                    "embeddings_path", "demographics_path", "segments_path"],
    "score_users_script.py": ["TRAINING_DATA_PATH", "AUDIENCE_USER_LIST_PATH"],
    "score_users_for_model_evaluation_script.py": ["TRAINING_DATA_PATH"],
    "create_audience_user_list_script.py": ["OVERLAP_PATH", "SEGMENTS_PATH", "DEMOGRAPHICS_PATH",
                                            "RELEVANT_USERS_PATH"],
    "create_audience_user_list_lal_script.py": ["paths"],
    "compute_relevant_users_script.py": ["MATCHING_DATASET_PATH", "SEGMENTS_DATASET_PATH",
                                         "EMBEDDINGS_DATASET_PATH"],
    "compute_overlap_script.py": ['"/input/ingest_audiences/dataset.parquet"',
                                  '"/input/ingest_matching/dataset.parquet"'],
    "get_data_attributes_script.py": ["SEGMENTS_PATH", "DEMOGRAPHICS_PATH"],
    **{f"get_audience_user_list_for_{role}{kind}_script.py": ["AUDIENCE_USER_LIST_PATH"]
       for role in ("publisher", "advertiser") for kind in ("", "_lal")},
}
VALIDATION_REQUIREMENTS = "__validation_python_env_env_requirements"


def computations(features):
    """The computations a room runs, in the order it adds them, the audience parameter nodes
    among them."""
    lookalike, download = "ENABLE_LOOKALIKE_AUDIENCES" in features, "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD" in features
    names = ["ingest_embeddings"] + FIXED
    if lookalike:
        names += ["prepare_user_data", "score_users", "score_users_for_model_evaluation",
                  "estimate_audience_size_for_advertiser_lal", "estimate_audience_size_for_publisher_lal",
                  "get_lookalike_audience_statistics_id", "get_audience_user_list_for_publisher_lal",
                  "create_audience_user_list_lal", "run_create_audience_user_list_lal"]
        names += ["get_audience_user_list_for_advertiser_lal"] * download
    names += ["compute_insights"] * ("ENABLE_INSIGHTS" in features)
    if lookalike or "ENABLE_REMARKETING" in features or "ENABLE_RULE_BASED_AUDIENCES" in features:
        names += ["generate_audience.json", "lal_audience.json", "get_audiences_for_advertiser",
                  "get_audiences_for_publisher", "get_audience_user_list_for_publisher", "create_audience_user_list",
                  "run_create_audience_user_list", "estimate_audience_size_for_advertiser",
                  "estimate_audience_size_for_publisher"]
        names += ["get_audience_user_list_for_advertiser"] * download
    names += ["retrieve_model_quality_report"] * (lookalike and "ENABLE_MODEL_PERFORMANCE_EVALUATION" in features)
    return names


def python_nodes(features):
    return [name for name in computations(features) if not name.endswith(".json")]


def expected_ids(features):
    """The room's element ids but the validation generator's, in order."""
    ids = ["config.json", *ENVIRONMENT, "lumq_media_dcr", "attestation_specification-driver",
           "attestation_specification-python", *LEAVES]
    for name in computations(features):
        if name.endswith(".json"):
            ids.append(name)
        else:
            script = "ingest_embeddings_script" if name == "ingest_embeddings" else name + "_script.py"
            ids += [script, name + "_env_activation_script", name]
    if "ENABLE_DEBUG_MODE" in features:
        for name in python_nodes(features):
            ids += [name + "_log", name + "_timer_report"]
    ids.append("authentication_method")
    for role in ROLES:
        if role != "d" or "ENABLE_DATA_PARTNER" in features:
            ids.append(f"permission_{PREFIXES[role]}_{EMAILS[role]}")
    return ids


def run(node, roles, retrieve_roles=None):
    return [((EXEC, node), roles), ((RESULT, node), retrieve_roles or roles)]


def grant_rows(version, features):
    """(permission, roles) rows, in the order the room grants them."""
    everyone = "apogd"
    rows = run("lumq_media_dcr_python_env_report", "apogdm")
    if "ENABLE_DEBUG_MODE" in features:
        for name in python_nodes(features):
            rows += run(name + "_log", everyone) + run(name + "_timer_report", everyone)
        for dataset in ("audiences", "matching", "segments", "demographics"):
            rows += run(dataset + "_validation", everyone) + run(dataset + "_validation_log", everyone)
    rows += [((ROOM, None), everyone), ((STATUS, None), "apg"), ((DATASETS, None), everyone)]
    rows += run("compute_overlap_statistics", everyone)
    for dataset in ("matching", "segments", "demographics"):
        rows += [((LEAF, dataset), "p")] + run(dataset + "_validation_report", "p")
    rows += [((LEAF, "embeddings"), "p"), ((AUDIT, None), everyone)]
    rows += run("__validation_python_env_env_report", everyone)
    download = "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD" in features
    rows.append(((DEVELOPMENT, None), "apg" if download else "p"))
    owner = "d" if "ENABLE_DATA_PARTNER" in features else "a"
    if owner == "d" and version == 3:  # v3 also grants a report node its rooms do not have
        rows += run("ingest_audiences_report", "d")
    rows += run("audiences_validation_report", owner) + [((LEAF, "audiences"), owner)]
    if "ENABLE_INSIGHTS" in features:
        rows += run("compute_insights", everyone, "apog")
    lookalike = "ENABLE_LOOKALIKE_AUDIENCES" in features
    if lookalike:
        rows += run("run_create_audience_user_list_lal", "ag") + run("estimate_audience_size_for_publisher_lal", "p")
        rows += run("estimate_audience_size_for_advertiser_lal", "aog")
        rows += run("get_audience_user_list_for_publisher_lal", "p")
        rows += run("get_lookalike_audience_statistics_id", "apg")
        rows += run("get_audience_user_list_for_advertiser_lal", "ag") * download
    if lookalike or "ENABLE_REMARKETING" in features or "ENABLE_RULE_BASED_AUDIENCES" in features:
        for node in ("get_audiences_for_publisher", "get_audience_user_list_for_publisher",
                     "estimate_audience_size_for_publisher"):
            rows += run(node, "p")
        rows += run("get_audiences_for_advertiser", "aogd", "aog") + [((LEAF, "audiences.json"), "ag")]
        rows += run("run_create_audience_user_list", "ag") + run("estimate_audience_size_for_advertiser", "aog")
        rows += run("get_data_attributes", "ag") + run("get_audience_user_list_for_advertiser", "ag") * download
    if lookalike and "ENABLE_MODEL_PERFORMANCE_EVALUATION" in features:
        roles = (everyone if "ENABLE_DEBUG_MODE" in features else "") + "m"
        rows += run("retrieve_model_quality_report", roles) + [((ROOM, None), roles), ((DATASETS, None), roles)]
    return rows


def config_file(features, model_evaluation=None):
    keys = ["enableDebugMode", "enableRemarketing", "enableInsights", "enableLookalikeAudiences",
            "enableHideAbsoluteAudienceSizes", "enableRuleBasedAudiences"]
    names = ["ENABLE_DEBUG_MODE", "ENABLE_REMARKETING", "ENABLE_INSIGHTS", "ENABLE_LOOKALIKE_AUDIENCES",
             "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES", "ENABLE_RULE_BASED_AUDIENCES"]
    document = {"modelEvaluation": model_evaluation, **{k: n in features for k, n in zip(keys, names)}}
    return json.dumps(document, separators=(",", ":")).encode()


def table_room(version, features, **changes):
    document = {"v0": {"features": features, "consumes": {"optional": [], "required": None},
                       "compute": {f"v{version}": {**COMPUTE, **changes}}}}
    return Room(m.compile_kd_media_dcr_serialized(json.dumps(document)))


class RoomsAsTheirTablesLayThemOut(unittest.TestCase):
    def test_elements_in_order_and_each_roles_permissions_by_feature_set(self):
        for version in TABLE_VERSIONS:
            for label, features in FEATURE_SETS.items():
                with self.subTest(version=version, features=label):
                    room = table_room(version, features)
                    self.assertEqual([i for i in room.ids if "validation" not in i], expected_ids(features))
                    limit = (60, 5) if "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET" in features else None
                    self.assertEqual([room.rate_limit(leaf) for leaf in LEAVES], [limit] * 5 + [None])
                    rows = grant_rows(version, features)
                    for role in ROLES:
                        element = f"permission_{PREFIXES[role]}_{EMAILS[role]}"
                        if element not in room.ids:
                            continue
                        expected = [(EMAILS[role], "authentication_method")]
                        expected += [permission for permission, roles in rows if role in roles]
                        self.assertEqual(room.grants(element), expected, role)

    def test_the_configuration_file(self):
        evaluation = {"preScopeMerge": ["JACCARD"], "postScopeMerge": ["ROC_CURVE", "DISTANCE_TO_EMBEDDING"]}
        for version in TABLE_VERSIONS:
            for features, model_evaluation in (([], None), (SWITCHES, evaluation),
                                               (["ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES"], evaluation)):
                with self.subTest(version=version, features=features, evaluation=model_evaluation):
                    room = table_room(version, features, modelEvaluation=model_evaluation)
                    self.assertEqual(room.file("config.json"), config_file(features, model_evaluation))

    def test_v6_programs_size_their_spark_sessions_from_their_input_files(self):
        room = table_room(6, SWITCHES)
        for node, names in SESSION_INPUTS.items():
            with self.subTest(node=node):
                text = room.file(node).decode()
                call = text[text.index("lumq.spark_session("):text.index(" as ss:")]
                self.assertIn("input_files=", call)
                found = [name for name in re.findall(r'"[^"]+"|\w+', call.split("input_files=", 1)[1])
                         if name in names]
                self.assertEqual(found, names)
        self.assertIn("lumq.spark_session(input_files=paths) as ss:",
                      room.file("create_audience_user_list_lal_script.py").decode())

    def test_v7_opens_those_sessions_without_arguments_and_pins_the_next_validation(self):
        self.assertEqual(MATRIX[7][2], set(SESSION_INPUTS) | {"lumq_media_dcr", VALIDATION_REQUIREMENTS})
        v6, v7 = table_room(6, SWITCHES), table_room(7, SWITCHES)
        for node in SESSION_INPUTS:
            with self.subTest(node=node):
                text = v7.file(node).decode()
                self.assertNotIn("input_files", text)
                self.assertEqual(text.count("lumq.spark_session("), 1)
                self.assertIn("with lumq.spark_session() as ss:", text)
                # Every other line of v7's program is one of v6's, in v6's order.
                earlier = iter(v6.file(node).decode().splitlines())
                for line in text.splitlines():
                    if "spark_session" not in line:
                        self.assertIn(line, earlier)
        insights = v7.file("compute_insights_script.py").decode()
        self.assertNotIn("TEMP_DIR", insights)
        self.assertNotIn("OVERLAP_PATH", v7.file("prepare_user_data_script.py").decode())
        self.assertEqual([v6.file(VALIDATION_REQUIREMENTS), v7.file(VALIDATION_REQUIREMENTS)],
                         [b"lumq_validation==0.1.4", b"lumq_validation==0.1.5\n"])

    def test_compile_failures_in_the_order_they_are_checked(self):
        bad = {**ENCLAVE, "id": "bad", "attestationProtoBase64": "A"}
        undecodable = {**ENCLAVE, "id": "bad", "attestationProtoBase64": "/w=="}
        cases = [
            (dict(driverEnclaveSpecification=bad, pythonEnclaveSpecification={**bad, "attestationProtoBase64": "*"}),
             [], "Failed to decode attestation specification: Encoded text cannot have a 6-bit remainder."),
            (dict(pythonEnclaveSpecification=undecodable, advertiserEmails=[]), [],
             "failed to decode Protobuf message: "),
            (dict(advertiserEmails=[], publisherEmails=[]), [],
             "User a@x is set as the main advertiser, however is not listed in the advertiser list []"),
            (dict(publisherEmails=["q@x", 'q"\\']), [],
             'User p@x is set as the main publisher, however is not listed in the publisher list ["q@x", "q\\"\\\\"]'),
            (dict(publisherEmails=["p@x", "a@x"]), [], "User a@x cannot have multiple roles"),
            (dict(agencyEmails=["o@x"]), [], "User o@x cannot have multiple roles"),
            (dict(dataPartnerEmails=None), ["ENABLE_DATA_PARTNER"], "Data partner emails not provided"),
        ]
        for version in TABLE_VERSIONS:
            for changes, features, message in cases:
                with self.subTest(version=version, message=message):
                    with self.assertRaises(OSError) as raised:
                        table_room(version, features, **changes)
                    self.assertTrue(raised.exception.args[0].startswith(PREFIX + message), raised.exception.args[0])
            with self.subTest(version=version, case="data partners who are advertisers too"):
                room = table_room(version, ["ENABLE_DATA_PARTNER"], dataPartnerEmails=["a@x"])
                self.assertEqual(room.ids[-7:], ["authentication_method", "permission_advertiser_a@x",
                                                 "permission_publisher_p@x", "permission_observer_o@x",
                                                 "permission_agency_g@x", "permission_data_partner_a@x",
                                                 "permission_quarlex_model-quality@quarlex.com"])
                empty = table_room(version, ["ENABLE_DATA_PARTNER"], dataPartnerEmails=[])
                self.assertFalse([i for i in empty.ids if i.startswith("permission_data_partner_")])
                self.assertEqual((empty.id, empty.name, empty.description), ("room", "Room", "Room"))


CREATE_PREFIX = "Failed to create Kandrel DCR: "
CREATION = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
            "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": [], "agencyEmails": [],
            "enableDebugMode": False, "enableInsights": False, "enableLookalikeAudiences": False,
            "enableRemarketing": False, "enableDataPartner": False, "enableHideAbsoluteValuesFromInsights": False,
            "enableRuleBasedAudiences": False, "authenticationRootCertificatePem": "pem",
            "driverEnclaveSpecification": {"id": "driver", **ENCLAVE},
            "pythonEnclaveSpecification": {"id": "python", **ENCLAVE}, "matchingIdFormat": "STRING"}
# The creation input in its array form, every optional value left empty.
CREATION_ARRAY = (list(CREATION.values())[:8] + [None] + list(CREATION.values())[8:15] + [True] + [None] * 5
                  + list(CREATION.values())[15:] + [None])


def created(version, text):
    """The created DCR's features, or the failure without its position."""
    try:
        return json.loads(m.create_kd_media_dcr_serialized(text))["v0"]["features"]
    except OSError as error:
        message = error.args[0]
        return message[len(CREATE_PREFIX):message.rindex(" at line ")]


class CreationInputsOfTheSecondGeneration(unittest.TestCase):
    def test_defaults_and_refusals_name_the_versions_record(self):
        always = ["ENABLE_TIMER_REPORT", "ENABLE_EXCLUDE_SEED_AUDIENCE"]
        for version in [v for v in kd_media_compute_versions() if v >= 2]:
            record = f"struct CreateKdMediaV{version}"
            fixed = ["ENABLE_PUBLISHER_DATASET_VALIDATION"] + ["FIXED_VALIDATION_DROP_DUPLICATES_BUG"] * (version >= 3)
            fixed += ["FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS"] * (version >= 5)
            tagged = lambda value: json.dumps({f"v{version}": value})  # noqa: E731
            changed = lambda **changes: tagged({**CREATION, **changes})  # noqa: E731
            cases = [
                (changed(enableRateLimitingOnPublishDataset=None, enableAdvertiserAudienceDownload=None),
                 ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"] + always + ["ENABLE_DROP_INVALID_ROWS"] + fixed),
                (changed(enableDropInvalidRows=False, modelEvaluation={"preScopeMerge": [], "postScopeMerge": []}),
                 ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_MODEL_PERFORMANCE_EVALUATION"] + always + fixed),
                (tagged("x"), f'invalid type: string "x", expected {record}'),
                (tagged(None), f"invalid type: null, expected {record}"),
                (tagged([]), f"invalid length 0, expected {record} with 27 elements"),
                (tagged(CREATION_ARRAY + [None]), "trailing characters"),
                (changed(enableDropInvalidRows=None), "invalid type: null, expected a boolean"),
                (changed(rateLimitPublishDataNumPerWindow=10.0), "invalid type: floating point `10.0`, expected u32"),
                (changed(rateLimitPublishDataWindowSeconds=4294967296),
                 "invalid value: integer `4294967296`, expected u32"),
                (tagged({"name": 5}), "invalid type: integer `5`, expected a string"),
                (tagged({k: v for k, v in CREATION.items() if k not in ("name", "agencyEmails")}),
                 "missing field `name`"),
                (f'{{"v{version}": {{"dataPartnerEmails": null, "dataPartnerEmails": []}}}}',
                 "duplicate field `dataPartnerEmails`"),
            ]
            for text, expected in cases:
                with self.subTest(version=version, text=text[:80]):
                    self.assertEqual(created(version, text), expected)


if __name__ == "__main__":
    unittest.main()
