"""Media insights DCRs through the module: the DCR and creation readers per version, the
create steps' features, requirements and compute, the upgrade to compute v5, the features
and requirements listings, and the compile dispatch of versions this build does not compile."""

import json
import unittest

import _tessel_py as m
from media_documents import COMPUTE_KEYS, ENCLAVE, PYTHON_ENCLAVE, compute_payload, dcr
from versions import media_insights_compute_versions

VERSIONS = media_insights_compute_versions()
ALWAYS = ["ENABLE_TIMER_REPORT", "NOISY_OUTPUTS"]
LATER_ALWAYS = {  # the features every create step of a version writes, in order
    0: ALWAYS,
    1: ALWAYS + ["ENABLE_EXCLUDE_SEED_AUDIENCE"],
    2: ALWAYS + ["ENABLE_EXCLUDE_SEED_AUDIENCE"],
    3: ALWAYS + ["ENABLE_EXCLUDE_SEED_AUDIENCE", "ENABLE_EXTENDED_LAL_QUALITY_STATS"],
    4: ALWAYS + ["ENABLE_EXCLUDE_SEED_AUDIENCE", "ENABLE_BATCHED_XGB_TRAINING",
                 "ENABLE_UPDATED_INSIGHTS_PRIVACY_POLICY", "ENABLE_EXTENDED_LAL_QUALITY_STATS"],
    5: ALWAYS + ["ENABLE_EXCLUDE_SEED_AUDIENCE", "ENABLE_BATCHED_XGB_TRAINING",
                 "ENABLE_UPDATED_INSIGHTS_PRIVACY_POLICY", "ENABLE_EXTENDED_LAL_QUALITY_STATS",
                 "FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG"],
}
def compute_array(version):
    """The compute of `version` in the array form without the two rate limits."""
    payload = compute_payload(version, hashMatchingIdWith=None, modelEvaluation=None)
    return [payload[key] for key in COMPUTE_KEYS[:15] if key in payload]


def creation_input(version, **changes):
    value = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
             "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": [], "agencyEmails": ["g@x"],
             "enableDebugMode": False, "enableInsights": False, "enableLookalike": False, "enableRetargeting": False,
             "authenticationRootCertificatePem": "pem", "driverEnclaveSpecification": ENCLAVE,
             "pythonEnclaveSpecification": PYTHON_ENCLAVE, "matchingIdFormat": "STRING"}
    if version >= 1:
        value["hideAbsoluteValuesFromInsights"] = False
    if version >= 2:
        value["enableDataPartner"] = False
    if version >= 3:
        value["enableExclusionTargeting"] = False
    value.update(changes)
    return value


def create(version, **changes):
    return json.loads(m.create_media_insights_dcr_serialized(json.dumps({f"v{version}": creation_input(version,
                                                                                                       **changes)})))


def raised(function, text):
    try:
        function(text)
    except OSError as error:
        return str(error)
    return "ok"


def dataset(name):
    return {"has": {"name": name, "details": {"type": "DATASET"}}}


def prop(name, value):
    return {"has": {"name": name, "details": {"type": "PROPERTY", "value": value}}}


class DcrReading(unittest.TestCase):
    def features_outcome(self, text):
        return raised(m.get_media_insights_dcr_features_serialized, text).removeprefix(
            "Failed to get features for MIDCR: ")

    def test_documents_that_read_or_fail_with_the_readers_text(self):
        inner = '"features":[],"consumes":{"optional":[],"required":null},"compute":null'
        untagged = "data did not match any variant of untagged enum MediaInsightsComputeOrUnknown"
        cases = [
            ("{\"v0\":{" + inner + "}} \n\t", "ok"),
            ("{\"v0\":{" + inner + ",\"extra\":[1,{}]}}", "ok"),
            ('{"v0":[[],{"optional":[],"required":null},null]}', "ok"),
            ('{"v0":[[],{"optional":[],"required":null}]}',
             "invalid length 2, expected struct MediaInsightsDcrInner with 3 elements at line 1 column 42"),
            ('{"v0":{"consumes":{"optional":[],"required":null}}}', "missing field `features` at line 1 column 50"),
            ('{"v0":{"features":[],"features":[]}}', "duplicate field `features` at line 1 column 31"),
            ('{"v0":{"features":[],"compute":null}}', "missing field `consumes` at line 1 column 36"),
            ('{"v0":{"features":[],"consumes":{"optional":[],"required":null}}}',
             "missing field `compute` at line 1 column 64"),
            ('{"v0":7}', "invalid type: integer `7`, expected struct MediaInsightsDcrInner at line 1 column 7"),
            ('{"v1":{}}', "unknown variant `v1`, expected `v0` at line 1 column 5"),
            ('"v0"', "invalid type: unit variant, expected newtype variant"),
            ("{}", "expected value at line 1 column 2"),
            ("{\"v0\":{" + inner + "},\"v1\":1}", "expected value at line 1 column 79"),
            ("{\"v0\":{" + inner + "}}x", "trailing characters at line 1 column 81"),
            (dcr({"v6": compute_payload(5)}), untagged),
            (dcr("v2"), untagged),
            (dcr({"v0": compute_payload(0), "v1": compute_payload(1)}), untagged),
            (dcr({"v3": {k: v for k, v in compute_payload(3).items() if k != "authenticationRootCertificatePem"}}),
             untagged),
            (dcr({"v3": compute_payload(3, id=1)}), untagged),
            (dcr({"v2": compute_payload(2, rateLimitPublishDataNumPerWindow=None)}), untagged),
            (dcr({"v2": compute_payload(2, rateLimitPublishDataNumPerWindow=-1)}), untagged),
            (dcr({"v2": compute_payload(2, rateLimitPublishDataNumPerWindow=4294967296)}), untagged),
            (dcr({"v2": compute_payload(2, rateLimitPublishDataNumPerWindow=10.0)}), untagged),
            (dcr({"v4": compute_payload(4, modelEvaluation={"preScopeMerge": ["ROC"], "postScopeMerge": []})}),
             untagged),
            (dcr({"v5": compute_payload(5, hashMatchingIdWith="sha256_hex")}), untagged),
            (dcr({"v1": compute_array(1)[:13]}), untagged),
            (dcr({"v1": compute_array(1) + [1, 2, 3]}), untagged),
            (dcr({"v1": compute_array(1)}), "ok"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                outcome = self.features_outcome(text)
                self.assertEqual(outcome if outcome == "ok" else outcome.split(" at line")[0]
                                 if expected == untagged else outcome, expected)

    def test_written_back_with_every_key_in_order_defaults_and_nulls(self):
        for version in VERSIONS:
            payload = compute_payload(version, ID="skipped", dataPartnerEmails=["d@x"])
            for key in ("rateLimitPublishDataWindowSeconds", "rateLimitPublishDataNumPerWindow"):
                payload.pop(key, None)
            with self.subTest(version=version):
                written = json.loads(m.upgrade_media_insights_dcr_to_latest(dcr({f"v{version}": payload})))
                compute = written["v0"]["compute"]["v5"]
                self.assertEqual(list(compute), COMPUTE_KEYS)
                self.assertEqual((compute["hashMatchingIdWith"], compute["modelEvaluation"]), (None, None))
                self.assertEqual((compute["rateLimitPublishDataWindowSeconds"],
                                  compute["rateLimitPublishDataNumPerWindow"]), (604800, 10))
                # v0 and v1 have no data partners: the key is skipped on reading.
                self.assertEqual(compute["dataPartnerEmails"], ["d@x"] if version >= 2 else None)
        for value in ([], None):
            written = m.upgrade_media_insights_dcr_to_latest(dcr({"v2": compute_payload(2, dataPartnerEmails=value)}))
            self.assertEqual(json.loads(written)["v0"]["compute"]["v5"]["dataPartnerEmails"], value)

    def test_array_forms_of_the_compute(self):
        values = compute_array(3)
        for extra, expected in (([], (604800, 10)), ([0], (0, 10)), ([0, 4294967295], (0, 4294967295))):
            with self.subTest(extra=extra):
                text = m.upgrade_media_insights_dcr_to_latest(dcr({"v3": values + extra}))
                compute = json.loads(text)["v0"]["compute"]["v5"]
                self.assertEqual((compute["rateLimitPublishDataWindowSeconds"],
                                  compute["rateLimitPublishDataNumPerWindow"]), expected)
                self.assertEqual(compute["dataPartnerEmails"], ["d1@x", "d2@x"])
        for wrong in (values[:14], values + [1, 2, 3]):
            self.assertIn("untagged enum", raised(m.get_media_insights_dcr_features_serialized, dcr({"v3": wrong})))

    def test_model_evaluation_and_hashing_forms(self):
        evaluation = {"preScopeMerge": [{"ROC_CURVE": None}, "JACCARD"], "postScopeMerge": []}
        text = dcr({"v2": compute_payload(2, modelEvaluation=evaluation, hashMatchingIdWith={"SHA256_HEX": None})})
        compute = json.loads(m.upgrade_media_insights_dcr_to_latest(text))["v0"]["compute"]["v5"]
        self.assertEqual(compute["modelEvaluation"], {"preScopeMerge": ["ROC_CURVE", "JACCARD"], "postScopeMerge": []})
        self.assertEqual(compute["hashMatchingIdWith"], "SHA256_HEX")


class Operations(unittest.TestCase):
    def test_unknown_compute_refused_by_compile_and_upgrade_only(self):
        text = dcr(None, features=["B", "A", "B"], consumes={"optional": [], "required": None})
        self.assertEqual(m.get_media_insights_dcr_features_serialized(text), ["B", "A", "B"])
        self.assertEqual(m.get_media_insights_data_room_requirements_serialized(text),
                         '{"optional":[],"required":null}')
        self.assertEqual(raised(m.compile_media_insights_dcr_serialized, text),
                         "Failed to compile Media Insights DCR: Unknown media insights computation definition")
        self.assertEqual(raised(m.upgrade_media_insights_dcr_to_latest, text),
                         "Failed to upgrade Media Insights DCR: Cannot convert an unknown compute payload to a next "
                         "version")

    def test_every_compute_version_reaches_its_compiler(self):
        for version in VERSIONS:
            with self.subTest(version=version):
                text = dcr({f"v{version}": compute_payload(version)})
                try:
                    self.assertIsInstance(m.compile_media_insights_dcr_serialized(text), bytes)
                except OSError as error:  # a room whose package edition this build does not pack
                    self.assertRegex(error.args[0], r"^Failed to compile Media Insights DCR: The package edition "
                                                    r"`media_insights_v\d` is not in this build$")

    def test_failure_forms_of_each_function(self):
        self.assertEqual(raised(m.upgrade_media_insights_dcr_to_latest, "nope"),
                         'Failed to decode input: Error("expected value", line: 1, column: 1)')
        self.assertEqual(raised(m.compile_media_insights_dcr_serialized, "nope"),
                         "Failed to compile Media Insights DCR: expected value at line 1 column 1")
        self.assertEqual(raised(m.get_media_insights_data_room_requirements_serialized, '{"v0":{"features":[]}}'),
                         "Failed to get requirements for MIDCR: missing field `consumes` at line 1 column 21")
        self.assertEqual(raised(m.create_media_insights_dcr_serialized, '{"v6":{}}'),
                         "Failed to create Media Insights DCR: unknown variant `v6`, expected one of `v0`, `v1`, `v2`, "
                         "`v3`, `v4`, `v5` at line 1 column 5")

    def test_requirements_are_the_stored_consumes(self):
        consumes = {"optional": [{"name": "X", "details": {"type": "SUPPORTED"}}],
                    "required": {"exclusiveOr": [{"has": {"name": "Y", "details": None}}]}}
        text = m.get_media_insights_data_room_requirements_serialized(dcr(None, consumes=consumes))
        self.assertEqual(json.loads(text), consumes)

    def test_upgrade_reaches_v5_keeping_values_features_and_requirements(self):
        consumes = {"optional": [], "required": dataset("MATCHING_DATA")}
        evaluation = {"preScopeMerge": ["JACCARD"], "postScopeMerge": ["ROC_CURVE"]}
        for version in VERSIONS:
            payload = compute_payload(version, modelEvaluation=evaluation, rateLimitPublishDataWindowSeconds=0,
                                      rateLimitPublishDataNumPerWindow=4294967295)
            with self.subTest(version=version):
                upgraded = json.loads(m.upgrade_media_insights_dcr_to_latest(
                    dcr({f"v{version}": payload}, features=["ENABLE_DATA_PARTNER", "OTHER"], consumes=consumes)))
                self.assertEqual(upgraded["v0"]["features"], ["ENABLE_DATA_PARTNER", "OTHER"])
                self.assertEqual(upgraded["v0"]["consumes"], consumes)
                expected = dict(payload)
                # v0 and v1 ignore ENABLE_DATA_PARTNER, which later versions act on and need the
                # list for: the upgraded room has none.
                expected.setdefault("dataPartnerEmails", [])
                expected.setdefault("hashMatchingIdWith", None)
                self.assertEqual(upgraded["v0"]["compute"], {"v5": {key: expected[key] for key in COMPUTE_KEYS}})

    def test_upgraded_text_is_its_own_upgrade(self):
        once = m.upgrade_media_insights_dcr_to_latest(dcr({"v0": compute_payload(0)}) + "\n")
        self.assertEqual(m.upgrade_media_insights_dcr_to_latest(once), once)


class Creation(unittest.TestCase):
    def test_features_with_every_switch_off_and_on(self):
        for version in VERSIONS:
            with self.subTest(version=version, switches="off"):
                self.assertEqual(create(version, enableRateLimitingOnPublishDataset=False)["v0"]["features"],
                                 LATER_ALWAYS[version])
        everything = {"enableDebugMode": True, "enableInsights": True, "enableLookalike": True,
                      "enableRetargeting": True, "enableRateLimitingOnPublishDataset": True,
                      "modelEvaluation": {"preScopeMerge": [], "postScopeMerge": []}}
        on = {
            0: ["ENABLE_LOOKALIKE", "ENABLE_INSIGHTS", "ENABLE_RETARGETING", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET",
                "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE"] + ALWAYS,
            1: ["ENABLE_LOOKALIKE", "ENABLE_INSIGHTS", "ENABLE_RETARGETING", "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS",
                "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_MODEL_PERFORMANCE_EVALUATION",
                "ENABLE_DEBUG_MODE"] + LATER_ALWAYS[1],
        }
        on[2] = on[1][:7] + ["ENABLE_DATA_PARTNER"] + LATER_ALWAYS[2] + ["ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"]
        on[3] = on[2] + ["ENABLE_EXCLUSION_TARGETING", "ENABLE_EXTENDED_LAL_QUALITY_STATS"]
        on[4] = on[2][:11] + ["ENABLE_BATCHED_XGB_TRAINING", "ENABLE_UPDATED_INSIGHTS_PRIVACY_POLICY",
                              "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_EXCLUSION_TARGETING",
                              "ENABLE_EXTENDED_LAL_QUALITY_STATS"]
        on[5] = on[4] + ["FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG"]
        for version in VERSIONS:
            switches = dict(everything)
            if version >= 1:
                switches["hideAbsoluteValuesFromInsights"] = True
            if version >= 2:
                switches.update(enableDataPartner=True, enableAdvertiserAudienceDownload=True)
            if version >= 3:
                switches["enableExclusionTargeting"] = True
            with self.subTest(version=version, switches="on"):
                features = create(version, **switches)["v0"]["features"]
                self.assertEqual(features, on[version])
                self.assertEqual(len(features), [8, 10, 12, 14, 16, 17][version])

    def test_optional_switches_absent_null_or_false(self):
        for version in (2, 5):
            for value, rate_limiting, download in ((None, True, False), (False, False, False), (True, True, True)):
                with self.subTest(version=version, value=value):
                    features = create(version, enableRateLimitingOnPublishDataset=value,
                                      enableAdvertiserAudienceDownload=value)["v0"]["features"]
                    self.assertEqual("ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET" in features, rate_limiting)
                    self.assertEqual("ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD" in features, download)
        self.assertIn("ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", create(0)["v0"]["features"])

    def test_requirements_follow_insights_lookalike_format_and_hashing(self):
        optional = [{"name": name, "details": {"type": "DATASET"}}
                    for name in ("DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA", "SEGMENTS_DATA")]
        optional.append({"name": "MULTIPLE_MATCHING_ID", "details": {"type": "SUPPORTED"}})
        either = {"or": [dataset("SEGMENTS_DATA"), dataset("EMBEDDINGS_DATA")]}
        cases = [
            ({}, [], "STRING", "UNHASHED"),
            ({"enableInsights": True}, [dataset("SEGMENTS_DATA")], "STRING", "UNHASHED"),
            ({"enableLookalike": True, "hashMatchingIdWith": "SHA256_HEX"}, [either], "STRING", "SHA256_HEX"),
            ({"enableInsights": True, "enableLookalike": True, "matchingIdFormat": "HASH_SHA256_HEX"},
             [dataset("SEGMENTS_DATA"), either], "HASH_SHA256_HEX", "UNHASHED"),
        ]
        for version in VERSIONS:
            for switches, middle, id_format, hashing in cases:
                with self.subTest(version=version, switches=switches):
                    consumes = create(version, **switches)["v0"]["consumes"]
                    self.assertEqual(consumes["optional"], optional)
                    self.assertEqual(consumes["required"], {"and": [dataset("MATCHING_DATA")] + middle + [
                        prop("MATCHING_DATA_USER_ID_FORMAT", id_format),
                        prop("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", hashing)]})

    def test_compute_takes_the_inputs_values_and_the_rate_limit_defaults(self):
        for version in VERSIONS:
            with self.subTest(version=version):
                created = create(version, enableDataPartner=True, dataPartnerEmails=["d@x"], ID="skipped")["v0"]
                compute = created["compute"][f"v{version}"]
                keys = [key for key in COMPUTE_KEYS if version >= 2 or key != "dataPartnerEmails"]
                self.assertEqual(list(compute), keys)
                self.assertEqual((compute["agencyEmails"], compute["matchingIdFormat"], compute["modelEvaluation"]),
                                 (["g@x"], "STRING", None))
                self.assertEqual((compute["rateLimitPublishDataWindowSeconds"],
                                  compute["rateLimitPublishDataNumPerWindow"]), (604800, 10))
                if version >= 2:
                    self.assertEqual(compute["dataPartnerEmails"], ["d@x"])
                zero = create(version, rateLimitPublishDataWindowSeconds=0, rateLimitPublishDataNumPerWindow=0)
                self.assertEqual(zero["v0"]["compute"][f"v{version}"]["rateLimitPublishDataNumPerWindow"], 0)

    def test_created_v4_upgrades_with_its_features_and_data_partners(self):
        created = create(4, enableDataPartner=True, dataPartnerEmails=["d@x"])
        upgraded = json.loads(m.upgrade_media_insights_dcr_to_latest(json.dumps(created)))
        self.assertEqual(upgraded["v0"]["features"], created["v0"]["features"])
        self.assertNotIn("FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG", upgraded["v0"]["features"])
        self.assertEqual(upgraded["v0"]["compute"]["v5"]["dataPartnerEmails"], ["d@x"])

    def test_reader_texts_per_version(self):
        def outcome(version, value):
            text = json.dumps({f"v{version}": value})
            return raised(m.create_media_insights_dcr_serialized, text).removeprefix(
                "Failed to create Media Insights DCR: ").split(" at line")[0]

        def without(version, *keys):
            return {k: v for k, v in creation_input(version).items() if k not in keys}

        def as_array(version, size):
            value = creation_input(version)
            optional = OPTIONAL if version >= 2 else OPTIONAL[1:5] + OPTIONAL[6:]
            return [value.get(key) for key in ORDER if key in value or key in optional][:size]

        lengths = {0: 21, 1: 22, 2: 25, 3: 26, 4: 26, 5: 26}
        cases = [(v, {}, "missing field `id`") for v in VERSIONS]
        cases += [(v, without(v, "agencyEmails", "matchingIdFormat"), "missing field `agencyEmails`") for v in VERSIONS]
        cases += [
            (0, creation_input(0, hideAbsoluteValuesFromInsights=True), "ok"),
            (1, without(1, "hideAbsoluteValuesFromInsights"), "missing field `hideAbsoluteValuesFromInsights`"),
            (3, without(3, "enableExclusionTargeting"), "missing field `enableExclusionTargeting`"),
            (2, creation_input(2, enableExclusionTargeting=1), "ok"),
            (2, creation_input(2, Id="x"), "ok"),
            (4, creation_input(4, modelEvaluation={}), "missing field `preScopeMerge`"),
            (5, creation_input(5, modelEvaluation={"preScopeMerge": ["roc_curve"], "postScopeMerge": []}),
             "unknown variant `roc_curve`, expected one of `ROC_CURVE`, `DISTANCE_TO_EMBEDDING`, `JACCARD`"),
            (1, creation_input(1, rateLimitPublishDataWindowSeconds=4294967296),
             "invalid value: integer `4294967296`, expected u32"),
            (3, creation_input(3, rateLimitPublishDataWindowSeconds=-1), "invalid value: integer `-1`, expected u32"),
            (2, creation_input(2, rateLimitPublishDataWindowSeconds=60.0),
             "invalid type: floating point `60.0`, expected u32"),
            (0, creation_input(0, enableDebugMode=None), "invalid type: null, expected a boolean"),
            (5, creation_input(5, enableDebugMode="true"), 'invalid type: string "true", expected a boolean'),
            (5, creation_input(5, publisherEmails="p@x"), 'invalid type: string "p@x", expected a sequence'),
        ]
        cases += [(v, None, f"invalid type: null, expected struct CreateMediaInsightsV{v}") for v in VERSIONS]
        cases += [(v, [], f"invalid length 0, expected struct CreateMediaInsightsV{v} with {lengths[v]} elements")
                  for v in VERSIONS]
        cases += [
            (0, as_array(0, 21), "ok"),
            (0, as_array(0, 12), "invalid length 13, expected struct CreateMediaInsightsV0 with 21 elements"),
            (0, as_array(0, 21) + [None], "trailing characters"),
            (1, as_array(1, 21), "invalid length 21, expected struct CreateMediaInsightsV1 with 22 elements"),
            (2, as_array(2, 24), "ok"),
            (2, as_array(2, 15), "invalid length 16, expected struct CreateMediaInsightsV2 with 25 elements"),
            (3, as_array(3, 25), "ok"),
            (3, as_array(3, 16), "invalid length 17, expected struct CreateMediaInsightsV3 with 26 elements"),
            (5, as_array(5, 26) + [None], "trailing characters"),
        ]
        for version, value, expected in cases:
            with self.subTest(version=version, value=value):
                self.assertEqual(outcome(version, value), expected)
        for version in VERSIONS:
            duplicate = '{"v%d":{"agencyEmails":[],"agencyEmails":[]}}' % version
            self.assertEqual(raised(m.create_media_insights_dcr_serialized, duplicate),
                             "Failed to create Media Insights DCR: duplicate field `agencyEmails` at line 1 column 39")


ORDER = ["id", "name", "mainPublisherEmail", "mainAdvertiserEmail", "publisherEmails", "advertiserEmails",
         "observerEmails", "agencyEmails", "dataPartnerEmails", "enableDebugMode", "enableInsights", "enableLookalike",
         "enableRetargeting", "enableDataPartner", "hideAbsoluteValuesFromInsights", "enableExclusionTargeting",
         "modelEvaluation", "enableRateLimitingOnPublishDataset", "rateLimitPublishDataWindowSeconds",
         "rateLimitPublishDataNumPerWindow", "enableAdvertiserAudienceDownload", "authenticationRootCertificatePem",
         "driverEnclaveSpecification", "pythonEnclaveSpecification", "matchingIdFormat", "hashMatchingIdWith"]
OPTIONAL = ["dataPartnerEmails", "modelEvaluation", "enableRateLimitingOnPublishDataset",
            "rateLimitPublishDataWindowSeconds", "rateLimitPublishDataNumPerWindow", "enableAdvertiserAudienceDownload",
            "hashMatchingIdWith"]

if __name__ == "__main__":
    unittest.main()
