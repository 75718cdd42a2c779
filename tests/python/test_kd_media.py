"""KD media DCRs through the module: the DCR and creation readers, the create steps' features,
requirements and compute, the upgrade to compute v7, the features and requirements listings,
the compile dispatch, the data lab compatibility check, every request kind to its driver
request and every answer and failure of the response decompiler."""

import json
import unittest

import _tessel_py as m
from versions import kd_media_compute_versions
from audience_documents import advertiser, lookalike, payload, w_advertiser, w_lookalike
from data_lab_documents import compute_record, dataset, document
from media_documents import dcr as media_insights_dcr
from media_requests import (EMPTY_AUTH, failure, field, framed, protoc_encode, unframed,
                                          validation_error)

ENCLAVE = {"id": "driver", "attestationProtoBase64": "AA==", "workerProtocol": 2}
PYTHON_ENCLAVE = dict(ENCLAVE, id="python")
CONSUMES = {"optional": [], "required": None}
VERSIONS = [f"v{n}" for n in kd_media_compute_versions()]
UNTAGGED = "data did not match any variant of untagged enum KdMediaComputeOrUnknown"
UNKNOWN = "Unknown media insights computation definition"
NO_ADVERTISER = "User a@x is set as the main advertiser, however is not listed in the advertiser list []"
COMPUTE_KEYS = ["id", "name", "mainPublisherEmail", "mainAdvertiserEmail", "publisherEmails", "advertiserEmails",
                "observerEmails", "agencyEmails", "dataPartnerEmails", "matchingIdFormat", "hashMatchingIdWith",
                "modelEvaluation", "authenticationRootCertificatePem", "driverEnclaveSpecification",
                "pythonEnclaveSpecification", "rateLimitPublishDataWindowSeconds", "rateLimitPublishDataNumPerWindow"]
ALL_FEATURES = ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING",
                "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES",
                "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE", "ENABLE_DATA_PARTNER", "ENABLE_TIMER_REPORT",
                "ENABLE_EXCLUDE_SEED_AUDIENCE", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_RULE_BASED_AUDIENCES"]
# Every switch of a creation input on and every optional value given.
EVERYTHING = dict(enableDebugMode=True, enableInsights=True, enableLookalikeAudiences=True, enableRemarketing=True,
                  enableDataPartner=True, enableHideAbsoluteValuesFromInsights=True, enableRuleBasedAudiences=True,
                  enableRateLimitingOnPublishDataset=True, enableAdvertiserAudienceDownload=True,
                  modelEvaluation={"preScopeMerge": [], "postScopeMerge": []})


def compact(value):
    return json.dumps(value, separators=(",", ":"))


def compute_payload(**changes):
    payload = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
               "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"],
               "agencyEmails": [], "matchingIdFormat": "EMAIL", "authenticationRootCertificatePem": "pem",
               "driverEnclaveSpecification": ENCLAVE, "pythonEnclaveSpecification": PYTHON_ENCLAVE}
    payload.update(changes)
    return payload


def written_compute(**changes):
    """The compute record in the writer's form: every key, in order, absent values as null."""
    payload = compute_payload(**changes)
    defaults = {"rateLimitPublishDataWindowSeconds": 604800, "rateLimitPublishDataNumPerWindow": 10}
    return {key: payload.get(key, defaults.get(key)) for key in COMPUTE_KEYS}


def dcr(compute, features=("ENABLE_INSIGHTS",), consumes=CONSUMES):
    return compact({"v0": {"features": list(features), "consumes": consumes, "compute": compute}})


UNKNOWN_DCR = dcr(None)


def creation_input(**changes):
    value = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
             "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": [], "agencyEmails": ["g@x"],
             "enableDebugMode": False, "enableInsights": False, "enableLookalikeAudiences": False,
             "enableRemarketing": False, "enableDataPartner": False, "enableHideAbsoluteValuesFromInsights": False,
             "enableRuleBasedAudiences": False, "authenticationRootCertificatePem": "pem",
             "driverEnclaveSpecification": ENCLAVE, "pythonEnclaveSpecification": PYTHON_ENCLAVE, "matchingIdFormat": "STRING"}
    value.update(changes)
    return value


def create(version, **changes):
    return json.loads(m.create_kd_media_dcr_serialized(json.dumps({version: creation_input(**changes)})))["v0"]


def has(name, details=None):
    return {"has": {"name": name, "details": details or {"type": "DATASET"}}}


def prop(value):
    return {"type": "PROPERTY", "value": value}


OPTIONAL_FLAGS = [{"name": name, "details": {"type": "DATASET"}}
                  for name in ("DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA", "SEGMENTS_DATA")] + [
    {"name": "MULTIPLE_MATCHING_ID", "details": {"type": "SUPPORTED"}}]


class Failures(unittest.TestCase):
    def assert_fails(self, call, message):
        with self.assertRaises(OSError) as caught:
            call()
        self.assertTrue(caught.exception.args[0].startswith(message), caught.exception.args[0])


class DcrDocument(Failures):
    PREFIX = "Failed to get features for Kandrel DCR: "

    def test_an_unknown_compute_is_kept_and_written_back_as_null(self):
        self.assertEqual(m.get_kd_media_dcr_features_serialized(UNKNOWN_DCR), ["ENABLE_INSIGHTS"])
        self.assertEqual(m.get_kd_media_data_room_requirements_serialized(UNKNOWN_DCR), compact(CONSUMES))
        self.assert_fails(lambda: m.compile_kd_media_dcr_serialized(UNKNOWN_DCR),
                          "Failed to compile Kandrel DCR: " + UNKNOWN)
        self.assert_fails(lambda: m.upgrade_kd_media_dcr_to_latest(UNKNOWN_DCR),
                          "Failed to upgrade Kandrel DCR: Cannot convert an unknown compute payload to a next version")

    def test_reader_refusals(self):
        inner = {"features": [], "consumes": CONSUMES}
        cases = [
            ('{"v0":' + compact(inner) + "}", "missing field `compute`"),
            ('{"v0":[[],' + compact(CONSUMES) + "]}", "invalid length 2, expected struct KdMediaDcrInner"),
            (dcr({}), UNTAGGED),
            (dcr("v3"), UNTAGGED),
            (dcr({"v8": compute_payload()}), UNTAGGED),
            (dcr({"v0": compute_payload(), "v1": compute_payload()}), UNTAGGED),
            (dcr({"v3": {k: v for k, v in compute_payload().items() if k != "id"}}), UNTAGGED),
            (dcr({"v3": compute_payload(rateLimitPublishDataNumPerWindow=None)}), UNTAGGED),
            (dcr({"v3": compute_payload(rateLimitPublishDataNumPerWindow=4294967296)}), UNTAGGED),
            (dcr({"v3": compute_payload(modelEvaluation={"preScopeMerge": []})}), UNTAGGED),
            (dcr({"v3": compute_payload(modelEvaluation={"preScopeMerge": ["F1"], "postScopeMerge": []})}), UNTAGGED),
            ('{"v1":' + compact({**inner, "compute": None}) + "}", "unknown variant `v1`, expected `v0`"),
            ('{"v0":' + compact({**inner, "compute": None}) + ',"v0":{}}', "expected value"),
            ('"v0"', "invalid type: unit variant, expected newtype variant"),
            ('{"v0":{"features":[],"features":[],"consumes":{"optional":[]},"compute":null}}',
             "duplicate field `features`"),
            (UNKNOWN_DCR + " {}", "trailing characters"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                self.assert_fails(lambda: m.get_kd_media_dcr_features_serialized(text), self.PREFIX + message)

    def test_written_in_normal_form_for_every_version(self):
        evaluation = {"preScopeMerge": ["JACCARD", "JACCARD"], "postScopeMerge": []}
        given = compute_payload(extra=[1, {"a": None}], modelEvaluation=evaluation)
        for version in VERSIONS:
            with self.subTest(version=version):
                text = ' {"v0": {"compute": {"%s": %s}, "features": ["B", "A", "B"], "x": 1, "consumes": ' \
                       '{"optional": []}}}\n' % (version, json.dumps(given))
                self.assertEqual(m.get_kd_media_dcr_features_serialized(text), ["B", "A", "B"])
                upgraded = json.loads(m.upgrade_kd_media_dcr_to_latest(text))
                self.assertEqual(upgraded, {"v0": {"features": ["B", "A", "B"], "consumes": CONSUMES, "compute": {
                    "v7": written_compute(modelEvaluation=evaluation)}}})

    def test_an_array_inner_record_and_a_compute_without_its_rate_limits(self):
        record = [written_compute()[key] for key in COMPUTE_KEYS[:15]]
        text = '{"v0":[["F"],' + compact(CONSUMES) + ',{"v7":' + compact(record) + "}]}"
        self.assertEqual(m.upgrade_kd_media_dcr_to_latest(text), dcr({"v7": written_compute()}, features=["F"]))

    def test_the_compute_record_is_written_as_the_media_insights_record_with_data_partners(self):
        given = compute_payload(dataPartnerEmails=["d@x"], hashMatchingIdWith="SHA256_HEX",
                                modelEvaluation={"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["JACCARD"]},
                                rateLimitPublishDataWindowSeconds=0, rateLimitPublishDataNumPerWindow=4294967295)
        kd = m.upgrade_kd_media_dcr_to_latest(dcr({"v3": given}))
        mi = m.upgrade_media_insights_dcr_to_latest(media_insights_dcr({"v3": given}))
        record = compact(written_compute(**given))
        self.assertIn('"compute":{"v7":' + record + "}}}", kd)
        self.assertIn('"compute":{"v5":' + record + "}}}", mi)


class CreateSteps(Failures):
    PREFIX = "Failed to create Kandrel DCR: "

    def test_features_of_the_switches(self):
        cases = [
            ({}, ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT", "ENABLE_EXCLUDE_SEED_AUDIENCE"]),
            ({"enableRateLimitingOnPublishDataset": False}, ["ENABLE_TIMER_REPORT", "ENABLE_EXCLUDE_SEED_AUDIENCE"]),
            ({"enableRateLimitingOnPublishDataset": None, "enableAdvertiserAudienceDownload": None},
             ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT", "ENABLE_EXCLUDE_SEED_AUDIENCE"]),
            ({"dataPartnerEmails": ["d@x"], "enableRateLimitingOnPublishDataset": False},
             ["ENABLE_TIMER_REPORT", "ENABLE_EXCLUDE_SEED_AUDIENCE"]),
            (EVERYTHING, ALL_FEATURES),
        ]
        for changes, features in cases:
            for version in ("v0", "v1"):
                with self.subTest(changes=changes, version=version):
                    self.assertEqual(create(version, **changes)["features"], features)

    def test_requirements(self):
        tail = [has("MATCHING_DATA_USER_ID_FORMAT", prop("EMAIL")),
                has("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", prop("UNHASHED"))]
        lookalike_required = {"or": [has("SEGMENTS_DATA"), has("EMBEDDINGS_DATA")]}
        cases = [
            ({}, [has("MATCHING_DATA")] + tail),
            ({"enableLookalikeAudiences": True}, [has("MATCHING_DATA"), lookalike_required] + tail),
            ({"enableLookalikeAudiences": True, "enableInsights": True},
             [has("MATCHING_DATA"), has("SEGMENTS_DATA"), lookalike_required] + tail),
            ({"hashMatchingIdWith": "SHA256_HEX"},
             [has("MATCHING_DATA"), tail[0], has("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", prop("SHA256_HEX"))]),
        ]
        for changes, required in cases:
            with self.subTest(changes=changes):
                consumes = create("v0", matchingIdFormat="EMAIL", **changes)["consumes"]
                self.assertEqual(consumes, {"optional": OPTIONAL_FLAGS, "required": {"and": required}})

    def test_the_compute_takes_the_inputs_values_under_the_inputs_version(self):
        evaluation = {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": []}
        for version in ("v0", "v1"):
            with self.subTest(version=version):
                created = create(version, dataPartnerEmails=[], rateLimitPublishDataNumPerWindow=0,
                                 modelEvaluation=evaluation, enableDropInvalidRows="ignored")
                compute = created["compute"]
                self.assertEqual(list(compute), [version])
                self.assertEqual(list(compute[version]), COMPUTE_KEYS)
                self.assertEqual(compute[version]["dataPartnerEmails"], [])
                self.assertEqual(compute[version]["modelEvaluation"], evaluation)
                self.assertEqual(compute[version]["rateLimitPublishDataWindowSeconds"], 604800)
                self.assertEqual(compute[version]["rateLimitPublishDataNumPerWindow"], 0)
                self.assertEqual(create(version)["compute"][version]["dataPartnerEmails"], None)

    def test_creation_input_refusals(self):
        values = list(creation_input().values())
        ordered = values[:8] + [None] + values[8:15] + [None] * 5 + values[15:19] + [None]
        self.assertEqual(json.loads(m.create_kd_media_dcr_serialized(json.dumps({"v1": ordered}))),
                         json.loads(m.create_kd_media_dcr_serialized(json.dumps({"v1": creation_input()}))))
        cases = [
            ({"v0": {}}, "missing field `id`"),
            ({"v0": creation_input(name=None)}, "invalid type: null, expected a string"),
            ({"v0": {k: v for k, v in creation_input().items() if k not in ("name", "pythonEnclaveSpecification")}},
             "missing field `name`"),
            ({"v0": ordered[:25]}, "invalid length 25, expected struct CreateKdMediaV0 with 26 elements"),
            ({"v1": 3}, "invalid type: integer `3`, expected struct CreateKdMediaV1"),
            ({"v0": creation_input(rateLimitPublishDataWindowSeconds=-1)}, "invalid value: integer `-1`, expected u32"),
            ({"v0": creation_input(enableInsights="true")}, 'invalid type: string "true", expected a boolean'),
            ({"v8": creation_input()}, "unknown variant `v8`"),
        ]
        for value, message in cases:
            with self.subTest(value=value):
                self.assert_fails(lambda: m.create_kd_media_dcr_serialized(json.dumps(value)), self.PREFIX + message)
        self.assert_fails(lambda: m.create_kd_media_dcr_serialized('"v0"'),
                          self.PREFIX + "invalid type: unit variant, expected newtype variant")

    def test_second_generation_features_by_version(self):
        fixed = ["FIXED_VALIDATION_DROP_DUPLICATES_BUG", "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS"]
        added = {2: [], 3: fixed[:1], 4: fixed[:1], 5: fixed, 6: fixed, 7: fixed}
        always = ["ENABLE_TIMER_REPORT", "ENABLE_EXCLUDE_SEED_AUDIENCE"]
        for number, tail in added.items():
            version = f"v{number}"
            cases = [
                (dict(enableDropInvalidRows=False), ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"] + always),
                ({}, ["ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"] + always + ["ENABLE_DROP_INVALID_ROWS"]),
                (dict(enableDropInvalidRows=False, enableRateLimitingOnPublishDataset=False,
                      enableAdvertiserAudienceDownload=True), always + ["ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"]),
                (EVERYTHING, ALL_FEATURES + ["ENABLE_DROP_INVALID_ROWS"]),
            ]
            for changes, features in cases:
                with self.subTest(version=version, changes=changes):
                    created = create(version, **changes)
                    self.assertEqual(created["features"], features + ["ENABLE_PUBLISHER_DATASET_VALIDATION"] + tail)
                    self.assertEqual(created["consumes"]["optional"],
                                     [{"name": "DROP_INVALID_ROWS", "details": {"type": "SUPPORTED"}}] + OPTIONAL_FLAGS)
                    self.assertEqual(list(created["compute"]), [version])
                    self.assertEqual(list(created["compute"][version]), COMPUTE_KEYS)

    def test_second_generation_requirements_and_compute_are_the_first_generations(self):
        changes = dict(enableInsights=True, enableLookalikeAudiences=True, hashMatchingIdWith="SHA256_HEX",
                       dataPartnerEmails=["d@x"], rateLimitPublishDataWindowSeconds=0,
                       modelEvaluation={"preScopeMerge": ["JACCARD"], "postScopeMerge": []})
        first = create("v0", **changes)
        for version in VERSIONS[2:]:
            with self.subTest(version=version):
                created = create(version, **changes)
                self.assertEqual(created["consumes"]["required"], first["consumes"]["required"])
                self.assertEqual(created["compute"][version], first["compute"]["v0"])
        self.assert_fails(lambda: m.create_kd_media_dcr_serialized(json.dumps(
            {"v2": creation_input(enableDropInvalidRows=None)})), self.PREFIX + "invalid type: null, expected a boolean")

    def test_second_generation_array_forms(self):
        values = list(creation_input().values())
        ordered = values[:8] + [None] + values[8:15] + [True] + [None] * 5 + values[15:19] + [None]
        self.assertEqual(len(ordered), 27)
        hashing_may_be_left_out = {"v4", "v7"}
        for version in VERSIONS[2:]:
            expected = "struct CreateKdMedia" + version.upper() + " with 27 elements"
            whole = m.create_kd_media_dcr_serialized(json.dumps({version: creation_input()}))
            cases = [(0, 0), (15, 15), (16, 18), (17, 18), (18, 18), (25, 25)]
            if version not in hashing_may_be_left_out:
                cases.append((26, 26))
            with self.subTest(version=version):
                self.assertEqual(m.create_kd_media_dcr_serialized(json.dumps({version: ordered})), whole)
                if version in hashing_may_be_left_out:
                    self.assertEqual(m.create_kd_media_dcr_serialized(json.dumps({version: ordered[:26]})), whole)
                for count, named in cases:
                    self.assert_fails(lambda: m.create_kd_media_dcr_serialized(json.dumps({version: ordered[:count]})),
                                      self.PREFIX + f"invalid length {named}, expected {expected}")


class CompileAndUpgrade(Failures):
    def test_every_compute_version_compiles_and_checks_its_participants(self):
        for version in VERSIONS:
            with self.subTest(version=version):
                room = m.compile_kd_media_dcr_serialized(dcr({version: compute_payload()}))
                self.assertTrue(room)
                self.assert_fails(
                    lambda: m.compile_kd_media_dcr_serialized(dcr({version: compute_payload(advertiserEmails=[])})),
                    "Failed to compile Kandrel DCR: " + NO_ADVERTISER)
        self.assert_fails(lambda: m.compile_kd_media_dcr_serialized("{"),
                          "Failed to compile Kandrel DCR: EOF while parsing")

    def test_upgrade_keeps_every_value_and_fails_in_its_three_stages(self):
        created = m.create_kd_media_dcr_serialized(json.dumps({"v0": creation_input(enableInsights=True)}))
        upgraded = json.loads(m.upgrade_kd_media_dcr_to_latest(created))["v0"]
        original = json.loads(created)["v0"]
        self.assertEqual(upgraded["features"], original["features"])
        self.assertEqual(upgraded["consumes"], original["consumes"])
        self.assertEqual(upgraded["compute"], {"v7": original["compute"]["v0"]})
        self.assert_fails(lambda: m.upgrade_kd_media_dcr_to_latest("[]"), "Failed to decode input: ")

    def test_every_created_version_upgrades_to_v7_with_its_seventeen_values(self):
        changes = dict(EVERYTHING, dataPartnerEmails=["d@x"], hashMatchingIdWith="SHA256_HEX",
                       rateLimitPublishDataWindowSeconds=0)
        for version in VERSIONS:
            with self.subTest(version=version):
                created = m.create_kd_media_dcr_serialized(json.dumps({version: creation_input(**changes)}))
                original = json.loads(created)["v0"]
                upgraded = json.loads(m.upgrade_kd_media_dcr_to_latest(created))["v0"]
                self.assertEqual(upgraded, dict(original, compute={"v7": original["compute"][version]}))

    def test_requirements_listing(self):
        required = {"and": [has("MATCHING_DATA")]}
        self.assertEqual(m.get_kd_media_data_room_requirements_serialized(
            dcr(None, consumes={"optional": [], "required": required})), compact({"optional": [], "required": required}))
        self.assert_fails(lambda: m.get_kd_media_data_room_requirements_serialized(dcr(None, consumes={})),
                          "Failed to get requirements for Kandrel DCR: missing field `optional`")


class Compatibility(Failures):
    def test_the_data_lab_against_what_the_dcr_consumes(self):
        lab = json.dumps(document({"v2": compute_record()},
                                  provides={"optional": [], "required": [dataset("MATCHING_DATA")]}))
        check = m.is_data_lab_compatible_with_kd_media_dcr_serialized
        self.assertTrue(check(lab, dcr(None, consumes={"optional": [], "required": has("MATCHING_DATA")})))
        self.assertFalse(check(lab, dcr(None, consumes={"optional": [], "required": {
            "and": [has("MATCHING_DATA"), has("SEGMENTS_DATA")]}})))
        self.assert_fails(lambda: check(lab, dcr({"v9": {}})), "Failed to perform compatibility check: " + UNTAGGED)


REQUEST_PREFIX = "Failed to compile Kandrel request: "
RESPONSE_PREFIX = "Failed to decompile Kandrel response: "
ROOM, SCOPE, HASH, KEY = "0a0B", "fF", "01", "c0de"
ROOM_BYTES, SCOPE_BYTES = r"\x0a\x0b", r"\xff"
PUBLICATION = {"dataRoomIdHex": ROOM, "datasetHashHex": HASH, "encryptionKeyHex": KEY, "scopeIdHex": SCOPE}
DATASETS = {"Audiences": "audiences", "Matching": "matching", "Demographics": "demographics",
            "Segments": "segments", "Embeddings": "embeddings"}
LEAVES = {**{f"{verb}{name}Dataset": leaf for name, leaf in DATASETS.items() for verb in ("publish", "unpublish")},
          "publishAudiencesJson": "audiences.json", "unpublishAudiencesJson": "audiences.json"}
SCOPED = {"computeInsights": "compute_insights", "getMatchingValidationReport": "matching_validation_report",
          "getSegmentsValidationReport": "segments_validation_report",
          "getDemographicsValidationReport": "demographics_validation_report",
          "getAudiencesValidationReport": "audiences_validation_report",
          "computeOverlapStatistics": "compute_overlap_statistics",
          "getAudiencesForPublisher": "get_audiences_for_publisher",
          "getAudiencesForAdvertiser": "get_audiences_for_advertiser",
          "ingestAudiencesReport": "ingest_audiences_report",
          "retrieveModelQualityReport": "retrieve_model_quality_report", "getDataAttributes": "get_data_attributes",
          "pythonEnvReport": "lumq_media_dcr_python_env_report"}
AUDIENCE = {"getLookalikeAudienceStatistics": "get_lookalike_audience_statistics_id",
            "getAudienceUserListForPublisher": "get_audience_user_list_for_publisher",
            "getAudienceUserListForAdvertiser": "get_audience_user_list_for_advertiser",
            "runCreateAudienceUserList": "run_create_audience_user_list",
            "estimateAudienceSizeForAdvertiser": "estimate_audience_size_for_advertiser",
            "estimateAudienceSizeForPublisher": "estimate_audience_size_for_publisher"}
LOOKALIKE = {"getAudienceUserListForPublisherLal": "get_audience_user_list_for_publisher_lal",
             "getAudienceUserListForAdvertiserLal": "get_audience_user_list_for_advertiser_lal",
             "runCreateAudienceUserListLal": "run_create_audience_user_list_lal",
             "estimateAudienceSizeForAdvertiserLal": "estimate_audience_size_for_advertiser_lal",
             "estimateAudienceSizeForPublisherLal": "estimate_audience_size_for_publisher_lal"}
COMPUTE_NODES = {**SCOPED, **AUDIENCE, **LOOKALIKE}
GENERATE = payload("lal", lookalike("lal", "seed"), advertiser("seed"))
LAL = {"audiences": [advertiser("seed", extra=1)], "target_ref": "missing", "ignored": [{}]}
GENERATE_JSON = compact(payload("lal", w_lookalike("lal", "seed"), w_advertiser("seed")))
LAL_JSON = compact(payload("missing", w_advertiser("seed")))


def compile_request(request, auth=EMPTY_AUTH):
    text = request if isinstance(request, str) else json.dumps(request)
    return m.compile_kd_media_request_serialized(text, auth)


def parameter(name, content):
    return f"parameters {{ key: \"{name}\" value: {json.dumps(content)} }} "


def request_cases():
    """(request, the expected GcgRequest member in protoc's text format) for the 37 kinds without a DCR."""
    cases = [({"retrieveDataRoom": {"dataRoomIdHex": ROOM}},
              f'retrieve_data_room_request {{ data_room_id: "{ROOM_BYTES}" }}'),
             ({"retrievePublishedDatasets": [ROOM]},
              f'retrieve_published_datasets_request {{ data_room_id: "{ROOM_BYTES}" }}')]
    for kind, leaf in LEAVES.items():
        if kind.startswith("publish"):
            cases.append(({kind: PUBLICATION}, f'publish_dataset_request {{ dataset_hash: "\\x01" data_room_id: '
                          f'"{ROOM_BYTES}" leaf_id: "{leaf}" encryption_key: "\\xc0\\xde" scope_id: "{SCOPE_BYTES}" }}'))
        else:
            cases.append(({kind: {"dataRoomIdHex": ROOM}},
                          f'unpublish_dataset_request {{ data_room_id: "{ROOM_BYTES}" leaf_id: "{leaf}" }}'))
    for kinds, body, files in [
            (SCOPED, {"scopeIdHex": SCOPE, "dataRoomIdHex": ROOM}, ""),
            (AUDIENCE, {"generateAudience": GENERATE, "dataRoomIdHex": ROOM, "scopeIdHex": SCOPE},
             parameter("generate_audience.json", GENERATE_JSON)),
            (LOOKALIKE, {"lalAudience": LAL, "dataRoomIdHex": ROOM, "scopeIdHex": SCOPE, "generateAudience": GENERATE},
             parameter("generate_audience.json", GENERATE_JSON) + parameter("lal_audience.json", LAL_JSON))]:
        for kind, node in kinds.items():
            cases.append(({kind: body}, f'execute_compute_request {{ data_room_id: "{ROOM_BYTES}" compute_node_ids: '
                          f'"{node}" scope_id: "{SCOPE_BYTES}" {files}}}'))
    return cases


class RequestCompiling(unittest.TestCase):
    def test_every_kind_without_a_dcr_gives_the_driver_request_of_its_table_entry(self):
        cases = request_cases()
        self.assertEqual(len(cases), 37)
        for request, expected in cases:
            with self.subTest(request=request):
                self.assertEqual(unframed(compile_request(request)),
                                 protoc_encode("GcgRequest", "user_auth {} " + expected))

    def test_exact_bytes_of_an_empty_id_and_passed_through_authentication(self):
        user_auth = field(1, field(1, b"pem") + field(3, b"mac"))
        cases = [
            ({"retrieveDataRoom": {"dataRoomIdHex": ""}}, EMPTY_AUTH, b"\x04\x0a\x00\x1a\x00"),
            ('{"retrieveDataRoom":{"x":[{}],"x":1,"dataroomIdHex":"zz","dataRoomIdHex":"0a"}} \n', EMPTY_AUTH,
             b"\x07\x0a\x00\x1a\x03\x0a\x01\x0a"),
            ({"retrieveDataRoom": [""]}, framed(user_auth) + b"ignored", framed(field(1, user_auth) + b"\x1a\x00")),
        ]
        for request, auth, expected in cases:
            with self.subTest(request=request):
                self.assertEqual(compile_request(request, auth), expected)

    def test_failures_of_the_reader_the_hex_codec_and_the_authentication_in_their_order(self):
        audience_body = {"dataRoomIdHex": "", "scopeIdHex": "", "generateAudience": GENERATE}
        cases = [
            ('"retrieveDataRoom"', "invalid type"),
            ('{}', "expected value"),
            ('{"RetrieveDataRoom":{"dataRoomIdHex":""}}', "unknown variant `RetrieveDataRoom`, expected one of "
             "`publishDataRoom`, `retrieveDataRoom`, `publishAudiencesDataset`"),
            ('{"retrieveDataRoom":[]}',
             "invalid length 0, expected struct variant KdMediaRequest::RetrieveDataRoom with 1 element"),
            ('{"retrieveDataRoom":["",""]}', "trailing characters"),
            ('{"retrieveDataRoom":["",]}', "trailing comma"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":"","dataRoomIdHex":""}}', "duplicate field `dataRoomIdHex`"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":null}}', "invalid type: null, expected a string"),
            ('{"retrieveDataRoom":null}', "invalid type: null, expected struct variant KdMediaRequest::RetrieveDataRoom"),
            ('{"computeInsights":{}}', "missing field `dataRoomIdHex`"),
            ('{"computeInsights":{"dataRoomIdHex":""}}', "missing field `scopeIdHex`"),
            ('{"retrieveDataRoom":[""],"retrieveDataRoom":[""]}', "expected value"),
            ('{"publishDataRoom":[' + UNKNOWN_DCR + ',1,false]}', "invalid type: integer `1`, expected a boolean"),
            ('{"publishDataRoom":{"dataRoom":' + UNKNOWN_DCR + ',"showOrganizationLogo":true}}',
             "missing field `requirePassword`"),
            (json.dumps({"getLookalikeAudienceStatistics": {**audience_body, "generateAudience": None}}),
             "invalid type: null, expected struct RequestedAudiencePayload"),
            (json.dumps({"runCreateAudienceUserListLal": audience_body}), "missing field `lalAudience`"),
            (json.dumps({"runCreateAudienceUserList": {**audience_body, "generateAudience": {}}}),
             "missing field `target_ref`"),
            (json.dumps({"runCreateAudienceUserList": {**audience_body, "generateAudience": ["t"]}}),
             "invalid length 1, expected struct RequestedAudiencePayload with 2 elements"),
            ('{"retrieveDataRoom":[""]} x', "trailing characters"),
            ('{"retrieveDataRoom":{"dataRoomIdHex":"abc"}}', "Odd number of digits"),
            ('{"publishMatchingDataset":{"dataRoomIdHex":"x","datasetHashHex":"0","encryptionKeyHex":"",'
             '"scopeIdHex":""}}', "Odd number of digits"),
            ('{"publishMatchingDataset":{"dataRoomIdHex":"zz","datasetHashHex":"","encryptionKeyHex":"",'
             '"scopeIdHex":"zz"}}', "Invalid character 'z' at position 0"),
            ('{"computeInsights":["0","zz"]}', "Odd number of digits"),
            ('{"computeInsights":["00","0g"]}', "Invalid character 'g' at position 1"),
            ('{"publishDataRoom":[' + UNKNOWN_DCR + ',true,true]}', UNKNOWN),
            ('{"publishDataRoom":[' + dcr({"v1": compute_payload(advertiserEmails=[])}) + ',true,true]}',
             NO_ADVERTISER),
        ]
        for request, expected in cases:
            with self.subTest(request=request):
                outcome = failure(compile_request, request, b"")  # the faulty authentication is never reached
                self.assertTrue(outcome.startswith(REQUEST_PREFIX + expected), outcome)

    def test_authentication_bytes_that_do_not_decode(self):
        for auth, expected in [(b"", "invalid varint"), (b"\x05\x0a", "buffer underflow")]:
            with self.subTest(auth=auth):
                self.assertEqual(failure(compile_request, {"retrieveDataRoom": [""]}, auth),
                                 REQUEST_PREFIX + "failed to decode Protobuf message: " + expected)


def response(member, payload=b""):
    return field(member, payload)


def decompile(request, message, framing=framed):
    text = request if isinstance(request, str) else json.dumps(request)
    return m.decompile_kd_media_response_serialized(text, framing(message))


def request_of(kind):
    if kind == "publishDataRoom":
        return {kind: [json.loads(UNKNOWN_DCR), False, False]}
    return next(request for request, _ in request_cases() if kind in request)


KINDS = ["publishDataRoom", "retrieveDataRoom", "retrievePublishedDatasets", *LEAVES, *COMPUTE_NODES]
EXPECTED_MEMBER = {"publishDataRoom": 2, "retrieveDataRoom": 3, "retrievePublishedDatasets": 9,
                   **{kind: 8 if kind.startswith("publish") else 10 for kind in LEAVES},
                   **{kind: 11 for kind in COMPUTE_NODES}}
HASH_KEYS = ["audiencesDatasetHashHex", "matchingDatasetHashHex", "demographicsDatasetHashHex",
             "segmentsDatasetHashHex", "embeddingsDatasetHashHex"]


class ResponseDecompiling(unittest.TestCase):
    def test_every_kind_answered_by_its_member(self):
        self.assertEqual(len(KINDS), 38)
        for kind in KINDS:
            if kind == "retrieveDataRoom":
                continue  # answered only after the retrieval check, below
            with self.subTest(kind=kind):
                member = EXPECTED_MEMBER[kind]
                payload = {2: field(1, b"\x0a\xff"), 11: field(1, b"\x0a\xff")}.get(member, b"")
                expected = {2: {"dataRoomId": "0aff"}, 9: dict.fromkeys(HASH_KEYS),
                            11: {"computeNodeName": COMPUTE_NODES.get(kind), "jobIdHex": "0aff"}}.get(member, {})
                answer = decompile(request_of(kind), response(member, payload))
                self.assertEqual(answer, compact({kind: expected}))
                self.assertEqual(decompile(request_of(kind), response(member, payload), lambda x: framed(x) + b"\xff"),
                                 answer)
                for other in (3, 4, 8, 10, 11, 23, 101):
                    if other != member:
                        self.assertEqual(failure(decompile, request_of(kind), response(other)), RESPONSE_PREFIX +
                                         "Unexpected GcgResponse, cannot decompile as KdMediaResponse")

    def test_published_datasets_by_leaf_the_last_entry_winning(self):
        def entry(leaf, digest):
            return field(1, field(1, leaf.encode()) + field(2, b"user") + b"\x18\x07" + field(4, digest))

        entries = (entry("matching", b"\x01") + entry("audiences.json", b"\xaa") + entry("Matching", b"\x02") +
                   entry("embeddings", b"") + entry("matching", b"\x0b"))
        answer = decompile(request_of("retrievePublishedDatasets"), response(9, entries))
        self.assertEqual(json.loads(answer), {"retrievePublishedDatasets": {
            **dict.fromkeys(HASH_KEYS), "matchingDatasetHashHex": "0b", "embeddingsDatasetHashHex": ""}})

    def test_failure_texts_in_the_order_of_the_checks(self):
        publish, retrieve = request_of("publishDataRoom"), request_of("retrieveDataRoom")
        stored = field(1, b"")
        cases = [
            (publish, b"\x00", "gcg_response not set"),
            (request_of("pythonEnvReport"), framed(response(1, b"driver says no")), "driver says no"),
            (retrieve, framed(response(1, b"no")), "no"),
            (publish, framed(response(2)), "create_data_room_response not set"),
            (publish, framed(response(2, field(2, validation_error("refused", 3, compute_node_id="n")))),
             "refused, compute_node_id: n, permission_index: 3"),
            (retrieve, framed(response(3)), "data_room not set"),
            (retrieve, framed(response(3, stored)),
             "High-level representation not set in DCR, cannot interpret as Media DCR"),
            (retrieve, framed(response(3, stored + field(3, b""))), "EOF while parsing a value"),
            (retrieve, framed(response(3, stored + field(3, dcr({"v8": {}}).encode()))), UNTAGGED),
            (retrieve, framed(response(3, stored + field(3, UNKNOWN_DCR.encode()))), UNKNOWN),
            (retrieve, framed(response(3, stored + field(3, dcr({"v1": compute_payload(advertiserEmails=[])})
                                                        .encode()))), NO_ADVERTISER),
            ({"computeInsights": ["zz", "x"]}, b"", "failed to decode Protobuf message: invalid varint"),
            ({"computeInsights": ["aa"]}, b"", "invalid length 1"),
        ]
        for request, message, expected in cases:
            with self.subTest(request=request, expected=expected):
                outcome = failure(m.decompile_kd_media_response_serialized, json.dumps(request), message)
                self.assertTrue(outcome.startswith(RESPONSE_PREFIX + expected), outcome)
                if expected in ("driver says no", "no", NO_ADVERTISER, UNKNOWN):
                    self.assertEqual(outcome, RESPONSE_PREFIX + expected)


class DataRoomRetrieval(unittest.TestCase):
    def retrieve(self, room, representation):
        return decompile(request_of("retrieveDataRoom"), response(3, field(1, room) + field(3, representation.encode())))

    def test_a_v0_room_compiled_by_this_library_verifies_and_a_changed_byte_does_not(self):
        definition = dcr({"v0": compute_payload()})
        room = unframed(m.compile_kd_media_dcr_serialized(definition))
        answer = self.retrieve(room, definition)
        written = json.loads(answer)["retrieveDataRoom"]["dataRoom"]
        self.assertEqual(written["v0"]["compute"]["v0"]["name"], "Room")
        self.assertEqual(self.retrieve(room, json.dumps(written)), answer)
        outcome = failure(self.retrieve, room.replace(b"Room", b"Roon", 1), definition)
        self.assertTrue(outcome.startswith(RESPONSE_PREFIX + "The recompiled Kandrel DCR representation did not "
                                           "reproduce, verification failed\nGot:\nDataRoom {\n"), outcome)


if __name__ == "__main__":
    unittest.main()
