"""The KD media generation of the analytics package (edition kd_media_v0 unless a test says
otherwise): everything that runs without pyspark, pyarrow and howso, on plain data."""

import contextlib
import io
import json
import os
import tempfile
import unittest
from unittest import mock

from kd_package import import_edition
from result_hash import RESULT_HASH_HASH

lumq = import_edition("kd_media_v0")
lumq.get_logger().disabled = True


def payload(target_ref, *audiences):
    return lumq.RequestedAudience.from_definition({"target_ref": target_ref, "audiences": list(audiences)})


def advertiser(id, audience_type="shoes", **extra):
    return dict({"id": id, "kind": "advertiser", "audience_type": audience_type}, **extra)


def lookalike(id, source_ref, reach=10, **extra):
    return dict({"id": id, "kind": "lookalike", "source_ref": source_ref, "reach": reach}, **extra)


def rulebased(id, source_ref, combine=None, filters=None, **extra):
    return dict({"id": id, "kind": "rulebased", "source_ref": source_ref, "combine": combine, "filters": filters},
                **extra)


def combinator(source_ref, operator):
    return {"source_ref": source_ref, "operator": operator}


class TempDirTestCase(unittest.TestCase):
    def setUp(self):
        lumq.timing._timers.clear()
        tmp = tempfile.TemporaryDirectory(prefix="tessel-kd-test-")
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name

    def write_json(self, name, value):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            json.dump(value, f)
        return path

    def read_json(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return json.load(f)


class RoundingAndNoiseTest(unittest.TestCase):
    def test_buckets_round_half_to_even(self):
        cases = [(lumq.round_audience_size, 100, [(49, 0), (50, 0), (51, 100), (150, 200), (250, 200), (1250, 1200)]),
                 (lumq.rounding.round_segment_size, 50, [(25, 0), (26, 50), (75, 100)])]
        for function, _, pairs in cases:
            for value, expected in pairs:
                self.assertEqual(function(value), expected, (function.__name__, value))
        for bucket in (0, 1):
            self.assertEqual(lumq.round_audience_size(149, bucket), 149)

    def test_noise_is_seeded_by_the_task_never_negative_and_off_is_identity(self):
        with mock.patch.dict(os.environ, {"RESULT_HASH_HASH": RESULT_HASH_HASH}):
            runs = []
            for _ in range(2):
                noise, _ = lumq.make_add_noise_fn(True)
                runs.append([noise(v) for v in (0, 5, 1000)])
            self.assertEqual(runs[0], runs[1])
            self.assertTrue(all(noise(0) >= 0 for _ in range(200)))
            identity, _ = lumq.make_add_noise_fn(False)
            self.assertEqual(identity(37), 37)
            self.assertEqual(lumq.rounding.result_hash_seed(),
                             int.from_bytes(bytes.fromhex(RESULT_HASH_HASH)[:4], "little"))
        with mock.patch.dict(os.environ, {}, clear=True):
            with self.assertRaises(KeyError):
                lumq.generate_seed()


class AudiencesFileTest(TempDirTestCase):
    def audiences_file(self, version=None, audiences=(), name="audiences.json"):
        document = {"audiences": list(audiences)}
        if version is not None:
            document["version"] = version
        return self.write_json(name, document)

    def test_versions_are_compared_as_numbers(self):
        for version in ("v0", "v1"):
            self.assertEqual(lumq.AudiencesJson.from_file(self.audiences_file(version)).version, version)
        for version in ("v2", "v10", "v9x", "1"):
            with self.subTest(version=version):
                with self.assertRaises(lumq.MediaDcrError) as caught:
                    lumq.AudiencesJson.from_file(self.audiences_file(version))
                self.assertEqual(caught.exception.safe_str(),
                                 f"audiences.json version {version} is newer than this DCR's supported version v1.")
        self.assertEqual(lumq.version_number("v10"), 10)

    def test_refusals(self):
        cases = [(self.audiences_file(name="unversioned.json"), "audiences.json is missing a version"),
                 (os.path.join(self.dir, "none.json"),
                  f"Cannot load audiences.json from path '{self.dir}/none.json' as it does not exist"),
                 (self.audiences_file("v1", [advertiser("a"), {"id": "x", "kind": "other"}]),
                  "Unknown audience type other")]
        for path, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(lumq.MediaDcrError) as caught:
                    lumq.AudiencesJson.from_file(path)
                self.assertEqual(caught.exception.safe_str(), text)

    def test_publication_check_compares_canonical_texts(self):
        published = {"name": "n", "status": "published"}
        target = lookalike("t", "a", reach=30, mutable={"name": "mine", "status": "ready"})
        cases = [
            # file entries, expected (in file, published)
            ([lookalike("t", "a", reach=30, mutable=published)], (True, True)),
            ([dict(lookalike("t", "a", reach=30), exclude_seed_audience=None, mutable=published)], (True, True)),
            ([lookalike("t", "a", reach=30.0, mutable=published)], (False, False)),
            ([lookalike("u", "a", reach=30, mutable=published)], (False, False)),
            ([dict(lookalike("t", "a", reach=30), size=3, mutable=published)], (False, False)),
            ([lookalike("t", "a", reach=30, mutable={"name": "n", "status": "published_as_intermediate"})],
             (True, False)),
            ([lookalike("t", "a", reach=30)], (True, False)),
            ([lookalike("t", "a", reach=30, mutable=published), lookalike("t", "a", reach=30)], (True, False)),
        ]
        request = payload("t", target, advertiser("a"))
        for entries, expected in cases:
            with self.subTest(entries=entries):
                audiences_json = lumq.AudiencesJson.from_file(self.audiences_file("v1", entries))
                found = tuple(lumq.requested_audience_in_audiences_json(
                    requested_audience=request, audiences_json=audiences_json, check_if_published=published)
                    for published in (False, True))
                self.assertEqual(found, expected)
        self.assertEqual(lumq.audience.canonical_text({"b": {"d": 1, "c": None}, "a": "é", "mutable": {}}),
                         '{"a": "\\u00e9", "b": {"d": 1}}')

    def test_the_target_must_be_one_audience_of_the_payload(self):
        audiences_json = lumq.AudiencesJson.from_file(self.audiences_file("v1"))
        for request in (payload("t", advertiser("t"), advertiser("t", "bags")), payload("t", advertiser("a"))):
            with self.assertRaises(lumq.MediaDcrError) as caught:
                lumq.requested_audience_in_audiences_json(requested_audience=request, audiences_json=audiences_json,
                                                          check_if_published=False)
            self.assertEqual(caught.exception.safe_str(), "Unable to find target_ref 't' in provided audiences.")


class RequestedAudienceTest(TempDirTestCase):
    def test_target_kinds_and_refusals(self):
        self.assertTrue(payload("r", rulebased("r", "ALL_PUBLISHER_USERS")).is_target_audience_rule_based)
        self.assertFalse(payload("a", advertiser("a")).is_target_audience_rule_based)
        # A later definition with the target's id decides.
        self.assertTrue(payload("x", advertiser("x"), rulebased("x", "ALL_PUBLISHER_USERS"))
                        .is_target_audience_rule_based)
        with self.assertRaises(lumq.MediaDcrError) as caught:
            payload("missing", advertiser("a")).is_target_audience_rule_based
        self.assertEqual(caught.exception.safe_str(),
                         "Requested audience 'missing' does not exist in list of audiences")
        self.assertFalse(hasattr(lumq.RequestedAudience, "is_target_audience_advertiser"))
        missing = os.path.join(self.dir, "generate_audience.json")
        with self.assertRaises(lumq.MediaDcrError) as caught:
            lumq.load_requested_audience(missing)
        self.assertEqual(caught.exception.safe_str(),
                         f"Cannot load audience from path '{missing}' as it does not exist")

    def test_the_audience_module_holds_the_audience_model(self):
        names = ["AudienceKind", "AudienceStatus", "FilterOp", "BooleanOp", "CombinatorOp", "MutableAudienceData",
                 "AdvertiserAudience", "AudienceFilter", "AudienceFilters", "AudienceCombinator", "RuleBasedAudience",
                 "LookalikeAudience", "RequestedAudience", "AudiencesJson", "load_requested_audience",
                 "requested_audience_in_audiences_json", "has_exclude_seed_audience_enabled"]
        for name in names:
            with self.subTest(name=name):
                self.assertIs(getattr(lumq, name), getattr(lumq.audience, name))
                self.assertEqual(getattr(lumq, name).__module__, "lumq_media_dcr.audience")
        self.assertIsInstance(lumq.audience._create_audience("advertiser", advertiser("a")), lumq.AdvertiserAudience)
        self.assertIs(lumq.create_segmentation_graph, lumq.segmentation.create_segmentation_graph)

    def test_the_later_builds_tell_advertiser_targets_apart(self):
        def members(edition):
            return [n for n in vars(edition.RequestedAudience) if n in {
                "_get_audience_kind_by_target_ref", "is_target_audience_rule_based", "is_target_audience_advertiser",
                "from_definition"}]

        self.assertEqual(members(lumq), ["_get_audience_kind_by_target_ref", "is_target_audience_rule_based",
                                         "from_definition"])
        later = import_edition("kd_media_v1")
        try:
            self.assertEqual(members(later), ["_get_audience_kind_by_target_ref", "is_target_audience_rule_based",
                                              "is_target_audience_advertiser", "from_definition"])
            cases = [  # audiences, target: (advertiser, rule-based)
                ([advertiser("t")], (True, False)),
                ([rulebased("t", "ALL_PUBLISHER_USERS")], (False, True)),
                ([lookalike("t", "a"), advertiser("a")], (False, False)),
                ([advertiser("t"), rulebased("t", "ALL_PUBLISHER_USERS")], (False, True)),
            ]
            for audiences, expected in cases:
                with self.subTest(audiences=audiences):
                    request = later.RequestedAudience.from_definition({"target_ref": "t", "audiences": audiences})
                    self.assertEqual((request.is_target_audience_advertiser, request.is_target_audience_rule_based),
                                     expected)
            request = later.RequestedAudience.from_definition({"target_ref": "x", "audiences": [advertiser("a")]})
            with self.assertRaises(later.MediaDcrError) as caught:
                request.is_target_audience_advertiser
            self.assertEqual(caught.exception.safe_str(), "Requested audience 'x' does not exist in list of audiences")
        finally:
            import_edition("kd_media_v0")

    def test_operators_read_unknown_and_refuse_others(self):
        group = {"boolean_op": "unknown", "filters": [{"attribute": "age", "values": [], "operator": "unknown"}]}
        self.assertEqual(lumq.AudienceFilters.from_definition(group).filters[0].operator, lumq.FilterOp.UNKNOWN)
        cases = [(lumq.FilterOp, "Unknown filter operator x"), (lumq.BooleanOp, "Unknown boolean operator x"),
                 (lumq.CombinatorOp, "Unknown combinator operator x")]
        for enumeration, text in cases:
            with self.assertRaises(lumq.MediaDcrError) as caught:
                enumeration.from_string("x")
            self.assertEqual(caught.exception.safe_str(), text)


class SegmentationGraphTest(unittest.TestCase):
    def graph(self, target_ref, *audiences):
        return lumq.create_segmentation_graph(target_ref, payload(target_ref, *audiences).audiences_by_id()).root

    def test_nodes_by_audience_kind(self):
        self.assertIsInstance(self.graph("ALL_PUBLISHER_USERS"), lumq.AllPublisherUsersLeaf)
        self.assertEqual(self.graph("a", advertiser("a", "shoes")), lumq.AdvertiserAudienceLeaf("shoes"))
        # A lookalike audience's source plays no part: its users are the scored users.
        self.assertEqual(self.graph("l", lookalike("l", "nowhere", reach=20)),
                         lumq.ReachFilterNode(20, lumq.LookalikeUsersLeaf()))
        self.assertEqual(self.graph("r", rulebased("r", "a"), advertiser("a")), lumq.AdvertiserAudienceLeaf("shoes"))
        filters = {"boolean_op": "and",
                   "filters": [{"attribute": "age", "values": ["30"], "operator": "contains_any_of"}]}
        node = self.graph("r", rulebased("r", "a", filters=filters,
                                         combine=[combinator("b", "union"), combinator("c", "union")]),
                          advertiser("a"), advertiser("b", "bags"), advertiser("c", "hats"))
        self.assertEqual(node.type, "union")
        self.assertEqual(node.input_2, lumq.AdvertiserAudienceLeaf("hats"))
        self.assertEqual(node.input_1.input_1.input_node, lumq.AdvertiserAudienceLeaf("shoes"))

    def test_refused_graphs(self):
        chain = "There can only be a single combinator if the first operator is 'setdiff'"
        cases = [
            ([combinator("b", "diff"), combinator("b", "diff")], chain),
            ([combinator("b", "diff"), combinator("b", "union")], chain),
            ([combinator("b", "intersect"), combinator("b", "union")],
             "If the first combinator is 'CombinatorOp.INTERSECT', any subsequent one cannot be 'CombinatorOp.UNION'"),
            ([combinator("b", "union"), combinator("b", "diff")],
             "If the first combinator is 'CombinatorOp.UNION', any subsequent one cannot be 'CombinatorOp.DIFF'"),
            ([combinator("missing", "union")], "Audience with id missing not found in list of audiences"),
            ([combinator("r", "union")], "Audience with id r refers to itself"),
        ]
        for combine, text in cases:
            with self.subTest(text=text):
                with self.assertRaisesRegex(ValueError, "^" + text.replace("(", r"\(").replace(")", r"\)") + "$"):
                    self.graph("r", rulebased("r", "a", combine=combine), advertiser("a"), advertiser("b"))
        for combine in ([combinator("b", "union")] * 2, [combinator("b", "intersect")] * 3):
            self.graph("r", rulebased("r", "a", combine=combine), advertiser("a"), advertiser("b"))

    def test_reach_selection(self):
        cases = [(20, 3000, 10000, 2000), (30, 3000, 10000, 3000), (40, 3000, 10000, 3000), (0, 3000, 10000, 0),
                 (50, 0, 10000, 0)]
        for reach, scored, population, expected in cases:
            self.assertEqual(lumq.reach_selection_size(reach, scored, population), expected, (reach, scored))
        for reach, scored, text in [(101, 10, "Reach value '101' must be within"), (10, 11, "greater than")]:
            with self.assertRaisesRegex(AssertionError, text):
                lumq.reach_selection_size(reach, scored, 10)


class RequestChecksTest(unittest.TestCase):
    def test_seed_exclusion_comes_from_the_lookalike_audience_the_target_depends_on(self):
        excluding, keeping = lookalike("l1", "a", exclude_seed_audience=True), lookalike("l2", "a")
        cases = [("l2", [excluding, keeping], False), ("l1", [keeping, excluding], True),
                 ("r", [excluding, keeping, rulebased("r", "l2")], False),
                 ("r", [keeping, excluding, rulebased("r", "l1")], True), ("a", [excluding, advertiser("a")], False)]
        for target, audiences, expected in cases:
            with self.subTest(target=target):
                self.assertEqual(lumq.has_exclude_seed_audience_enabled(payload(target, *audiences)), expected)

    def test_remarketing_and_rule_based_settings_hold_wherever_the_audience_stands(self):
        lal = lookalike("l", "a")
        cases = [
            # target, audiences, (remarketing, rule-based), refusal or None
            ("a", [advertiser("a")], (False, True), "remarketing"),
            ("r", [rulebased("r", "ALL_PUBLISHER_USERS", combine=[combinator("a", "union")]), advertiser("a")],
             (False, True), "remarketing"),
            ("r", [rulebased("r", "ALL_PUBLISHER_USERS", combine=[combinator("a", "diff")]), advertiser("a")],
             (False, True), None),
            ("r", [rulebased("r", "ALL_PUBLISHER_USERS", combine=[combinator("c", "diff")]),
                   rulebased("c", "ALL_PUBLISHER_USERS", combine=[combinator("a", "diff")]), advertiser("a")],
             (False, True), "remarketing"),
            ("l", [lal, advertiser("a")], (False, False), None),
            ("r2", [rulebased("r2", "r"), rulebased("r", "l"), lal], (True, False), "rule-based"),
            ("r", [rulebased("r", "l"), lal], (True, True), None),
        ]
        texts = {"remarketing": "Target audience is of type advertiser, but remarketing is not allowed in this DCR",
                 "rule-based": "Target audience is rule-based, but rule-based audiences are not allowed in this DCR"}
        for target, audiences, (remarketing, rulebased_on), refusal in cases:
            with self.subTest(target=target, audiences=audiences):
                request = payload(target, *audiences)
                if refusal is None:
                    lumq.check_requested_audience(request, remarketing, rulebased_on)
                    continue
                with self.assertRaises(lumq.MediaDcrError) as caught:
                    lumq.check_requested_audience(request, remarketing, rulebased_on)
                self.assertEqual(caught.exception.safe_str(), texts[refusal])


class ConfigAndTimingTest(TempDirTestCase):
    ROOM_CONFIG = {"modelEvaluation": None, "enableDebugMode": False, "enableRemarketing": False,
                   "enableInsights": False, "enableLookalikeAudiences": False,
                   "enableHideAbsoluteAudienceSizes": False, "enableRuleBasedAudiences": False}

    def test_load_config(self):
        with mock.patch.dict(os.environ):
            config = lumq.load_config(self.write_json("config.json", self.ROOM_CONFIG))
            self.assertEqual(os.environ["LUMQ_ENABLE_DEBUG_MODE"], "false")
        self.assertEqual([config.enable_debug_mode, config.enable_insights, config.enable_lookalike,
                          config.enable_rulebased, config.enable_remarketing,
                          config.enable_hide_absolute_audience_sizes, config.model_evaluation], [False] * 6 + [None])
        evaluation = dict(self.ROOM_CONFIG, enableDebugMode=True,
                          modelEvaluation={"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["JACCARD", "ROC_CURVE"]})
        with mock.patch.dict(os.environ):
            config = lumq.load_config(self.write_json("config.json", evaluation))
            self.assertEqual(os.environ["LUMQ_ENABLE_DEBUG_MODE"], "true")
        self.assertEqual([[e.name for e in config.model_evaluation.pre_scope_merge],
                          [e.name for e in config.model_evaluation.post_scope_merge]],
                         [["roc_curve"], ["jaccard", "roc_curve"]])
        missing = os.path.join(self.dir, "none.json")
        with self.assertRaises(lumq.MediaDcrError) as caught:
            lumq.load_config(missing)
        self.assertEqual(caught.exception.safe_str(), f"Cannot load config from path '{missing}' as it does not exist")
        with self.assertRaisesRegex(lumq.MediaDcrError, "Unsupported evaluation type: NOPE"):
            lumq.ModelEvaluationConfig.with_stringified_types(["NOPE"], [])

    def test_timer_report_scopes_numbers_errors_and_tags(self):
        @lumq.timing.with_timer_report
        @lumq.timing.timed("outer")
        def step(output_dir, timer_ref):  # timer_ref without a default: the decorator supplies it
            with timer_ref.nested("inner", tags={"scope": "s"}):
                pass
            with timer_ref.nested("inner"):
                pass

        step(output_dir=self.dir)
        with self.assertRaises(ZeroDivisionError):
            with lumq.timing.timer("failing"):
                1 / 0
        report = lumq.timing.read_report(self.dir)
        self.assertEqual(list(report.columns), ["scope", "start_ts", "end_ts", "total_seconds", "nr", "error", "tags"])
        self.assertEqual([tuple(r) for r in report[["scope", "nr", "error"]].itertuples(index=False)],
                         [("outer", 0, False), ("outer/inner", 0, False), ("outer/inner", 1, False)])
        self.assertEqual(json.loads(report["tags"][1]), {"scope": "s"})
        self.assertTrue(report["tags"][[0, 2]].isna().all())
        self.assertTrue(lumq.timing._timers["failing"][0].did_error)
        aggregated = lumq.timing.aggregate(report)
        self.assertEqual(list(aggregated["scope"]), ["outer", "outer/inner"])
        with self.assertRaisesRegex(AssertionError, "Report must be aggregated"):
            lumq.timing.calculate_rel_error(report, aggregated)


class SparkSizingTest(unittest.TestCase):
    def test_partition_counts_of_the_worked_example(self):
        memory = 14 * lumq.utils.GIB
        with contextlib.redirect_stdout(io.StringIO()) as printed:
            for size, expected in [(lumq.utils.GIB, 28), (10 * lumq.utils.GIB, 35), (100 * lumq.utils.MIB, 3),
                                   (0, 200)]:
                self.assertEqual(lumq.utils.partition_count(size, memory, 8), expected, size)
        self.assertIn("File size: 1073741824\nMax target partition size: 312475648\n"
                      "Target partition size: 39059456.0\n", printed.getvalue())
        with mock.patch.object(lumq.utils, "cgroup_memory", return_value=16 * lumq.utils.GIB):
            settings = dict(lumq.spark.computed_settings(cpu=8))
            self.assertEqual(settings["spark.driver.memory"], str(14 * lumq.utils.GIB))
            self.assertEqual(settings["spark.sql.shuffle.partitions"], "200")
            self.assertEqual(dict(lumq.spark.computed_settings(cpu=8, heap_size=3 * lumq.utils.GIB,
                                                               num_partitions=7))["spark.default.parallelism"], "7")
        with mock.patch.object(lumq.utils, "cgroup_memory", return_value=lumq.utils.GIB):
            self.assertEqual(lumq.spark.spark_memory(8), 2 * lumq.utils.GIB)

    def test_cgroup_limits(self):
        import psutil

        machine = psutil.virtual_memory()
        with tempfile.TemporaryDirectory() as tmp:
            limit = os.path.join(tmp, "limit")
            # A version 1 cgroup without a limit holds the largest count of 4096-byte pages: the
            # machine's memory then counts, not a heap no JVM can reserve.
            for text, expected in [("9223372036854771712", "available"), ("max", "available"),
                                   (str(3 * lumq.utils.GIB), 3 * lumq.utils.GIB)]:
                with self.subTest(text=text):
                    with open(limit, "w") as f:
                        f.write(text + "\n")
                    with mock.patch.object(lumq.utils, "CGROUP_MEMORY_FILES", (limit,)):
                        found = lumq.utils.cgroup_memory()
                    if expected == "available":
                        self.assertLess(found, machine.total)
                    else:
                        self.assertEqual(found, expected)

    def test_caller_settings_win_and_the_local_dir_comes_last(self):
        computed = [("spark.driver.cores", "8"), ("spark.local.dir", "x"), ("spark.driver.memory", "1")]
        self.assertEqual(lumq.utils.session_settings([("spark.driver.cores", "2")], computed[::2], "/s/spark-1"),
                         [("spark.driver.cores", "2"), ("spark.driver.memory", "1"), ("spark.local.dir", "/s/spark-1")])
        self.assertEqual(lumq.utils.session_settings([("spark.local.dir", "/mine")], [], "/s/spark-1"),
                         [("spark.local.dir", "/mine")])
        self.assertEqual(lumq.utils.java_options("/s/java-1"), '-Duser.home="/s/java-1" -Djava.io.tmpdir="/s/java-1"')

    def test_input_sizes_prefer_the_ingest_metadata(self):
        with tempfile.TemporaryDirectory() as tmp:
            table = os.path.join(tmp, "matching.parquet")
            os.makedirs(table)
            with open(os.path.join(tmp, "matching.ingest-metadata.json"), "w") as f:
                json.dump({"original_file_type": "csv", "orginal_file_size_bytes": 1234}, f)
            plain = os.path.join(tmp, "plain.csv")
            with open(plain, "w") as f:
                f.write("a,b\n")
            self.assertEqual(lumq.utils.largest_input_size([table, plain, os.path.join(tmp, "gone.parquet")]), 1234)
            with contextlib.redirect_stdout(io.StringIO()):
                self.assertEqual(lumq.FileMetadata.try_load_for_dataset(table).orginal_file_size_bytes, 1234)
            self.assertIsNone(lumq.FileMetadata.try_load_for_dataset(plain))


class EmbeddingsCountTest(TempDirTestCase):
    def test_fields_of_the_first_record(self):
        cases = [("u,s,1,2,3\nu2,s,1\n", 3), ("u,s\n", "Number of embeddings cannot be zero"),
                 ("u\n", "Number of embeddings cannot be zero"), ("", "Unable to determine number of embeddings")]
        for text, expected in cases:
            path = os.path.join(self.dir, "embeddings")
            with open(path, "w") as f:
                f.write(text)
            if isinstance(expected, int):
                self.assertEqual(lumq.helper.determine_num_embeddings(path), expected)
                continue
            with self.assertRaises(lumq.MediaDcrError) as caught:
                lumq.helper.determine_num_embeddings(path)
            self.assertEqual(caught.exception.safe_str(), expected)


class OverlapAndInsightsTest(TempDirTestCase):
    def test_noised_counts_never_show_an_overlap_above_its_audience(self):
        draws = iter([149, 260])
        counts = lumq.noised_audience_counts([("shoes", 140, 140)], lambda v: next(draws))["shoes"]
        self.assertEqual((counts.advertiser_count_noised_rounded, counts.overlap_count_noised,
                          counts.overlap_count_noised_rounded), (100, 260, 100))

    def test_overlap_statistics_show_types_whose_overlap_rounds_above_zero(self):
        metadata = lumq.OverlapMetadata({t: lumq.AudienceCount(a, o, a, a, o, o)
                                         for t, a, o in [("b", 900, 51), ("a", 300, 50), ("c", 120, 250)]})
        metadata.store(self.dir)
        shown = lambda hide: [dataclass_tuple(e) for e in lumq.overlap_statistics_entries(  # noqa: E731
            lumq.OverlapMetadata.load(self.dir), hide)]
        self.assertEqual(shown(False), [("b", 100, 900), ("c", 200, 100)])
        self.assertEqual(shown(True), [("b", None, None), ("c", None, None)])

    def test_insights_rows_apply_thresholds_to_the_noised_counts(self):
        buckets = {("books",): (60, 30), ("cars",): (150, 50), ("N/A",): (500, 100), ("toys",): (250, 100)}
        audience_buckets = {("shoes", ("books",)): 26, ("shoes", ("cars",)): 25, ("shoes", ("N/A",)): 100,
                            ("shoes", ("toys",)): 30}
        rows = lumq.aggregation_rows(["shoes", "bags"], {"shoes": True, "bags": False}, buckets, audience_buckets,
                                     {"shoes": 100}, 200, lambda v: v, drop_na_segment_at=0)
        self.assertEqual(rows["bags"], [])
        self.assertEqual(rows["shoes"], [["books", 1.733, 0.26, 0.15, 100], ["toys", 0.6, 0.3, 0.5, 200]])
        self.assertEqual(lumq.insights_columns(["interest", "age"], True),
                         ["interest", "age", "affinity_ratio", "share_in_overlap", "share_in_matchable_audience"])
        self.assertEqual(lumq.insights_csv_file_name("new shoes", ["interest", "age"]), "new-shoes_interest-age.csv")
        self.assertEqual(lumq.insights_csv_file_name("../x", ["age"]), "..-x_age.csv")


class InsightsReferenceTest(TempDirTestCase):
    def test_the_pandas_reference_on_csv_inputs(self):
        def csv(name, text):
            path = os.path.join(self.dir, name)
            with open(path, "w") as f:
                f.write(text)
            return path

        advertiser_data = lumq.insights_pandas.read_advertiser_data(csv("adv.csv", "m1,shoes\nm2,shoes\nm9,shoes\n"))
        paths = lumq.insights_pandas.compute_data_insights(
            advertiser_data, csv("segments.csv", "u1,books\nu2,books\nu3,cars\nu4,cars\nu4,books\n"),
            matching_path=csv("matching.csv", "u1,m1\nu2,m2\nu3,m3\n"),
            demographics_path=csv("demographics.csv", "u1,30,f\nu2,,m\n"), output_dir=os.path.join(self.dir, "out"))
        self.assertEqual(sorted(paths), ["shoes"])
        with open(paths["shoes"][("interest",)]) as f:
            self.assertEqual(f.read().splitlines(), [
                "interest,affinity_ratio,share_in_overlap,share_in_matchable_audience,addressable_audience_size",
                "books,1.5,1.0,0.6666666666666666,3", "cars,0.0,0.0,0.3333333333333333,2"])
        with open(paths["shoes"][("age", "gender")]) as f:
            self.assertEqual([line.split(",")[:2] for line in f.read().splitlines()[1:]],
                             [["30", "f"], ["N/A", "N/A"], ["N/A", "m"]])


class OutputFilesTest(TempDirTestCase):
    def test_files_other_computations_read(self):
        lumq.FileMetadata(orginal_file_size_bytes=12, original_file_type="csv").store(self.dir, "matching")
        with open(os.path.join(self.dir, "matching.ingest-metadata.json")) as f:
            self.assertEqual(f.read(), '{"original_file_type": "csv", "orginal_file_size_bytes": 12}')
        self.assertEqual(lumq.ingest.audiences_report(10, 2),
                         {"audiences": {"num_ingested_rows": 10, "num_deduplicated_rows": 2}})
        lumq.OverlapStatisticsOutput([lumq.AudienceOverlapStatistics("shoes", None, None)]).store(self.dir)
        self.assertEqual(self.read_json("overlap.json"),
                         {"overlap_statistics": [{"audience_type": "shoes", "overlap_size": None,
                                                  "advertiser_size": None}]})
        lumq.activation.write_users_metadata(self.dir, 7)
        with open(os.path.join(self.dir, "users.metadata.json")) as f:
            self.assertEqual(f.read(), '{\n  "size": 7\n}')
        self.assertEqual(lumq.attribute_entry(["b", None, "a"], "CATEGORICAL", ["empty"]),
                         {"values": [None, "a", "b"], "value_type": "CATEGORICAL", "filters": ["empty"]})


def dataclass_tuple(entry):
    return (entry.audience_type, entry.overlap_size, entry.advertiser_size)


class AudienceSizeTest(TempDirTestCase):
    def test_estimates_hide_round_and_check_publication(self):
        request = payload("a", advertiser("a"))
        missing = os.path.join(self.dir, "missing")
        lumq.estimate_audience_size(requested_audience=request, audience_user_list_metadata_path=missing,
                                    audiences_json_path=missing, hide_absolute_values=True, require_is_published=True,
                                    output_dir=self.dir)
        self.assertEqual(self.read_json("audience_size.json"), {"audience_size": None})
        self.assertTrue(os.path.exists(os.path.join(self.dir, "timer_report.csv")))
        metadata = self.write_json("users.metadata.json", {"size": 1250})
        audiences = self.write_json("audiences.json", {"version": "v1", "audiences": [
            advertiser("a", mutable={"name": "n", "status": "ready"})]})
        with self.assertRaises(lumq.MediaDcrError) as caught:
            lumq.estimate_audience_size(requested_audience=request, audience_user_list_metadata_path=metadata,
                                        audiences_json_path=audiences, hide_absolute_values=False,
                                        require_is_published=True, output_dir=self.dir)
        self.assertEqual(caught.exception.safe_str(), "Requested audience 'a' does not match any existing audiences.")
        lumq.estimate_audience_size(requested_audience=request, audience_user_list_metadata_path=metadata,
                                    audiences_json_path=audiences, hide_absolute_values=False,
                                    require_is_published=False, output_dir=self.dir)
        self.assertEqual(self.read_json("audience_size.json"), {"audience_size": 1200})


class LookalikeStatisticsTest(TempDirTestCase):
    ROC = {"fpr": [0.0, 0.1234, 1.0], "tpr": [0.0, 0.5, 1.0], "reach": [0.0, 0.2, 1.0], "auc": 0.8,
           "test_set_size": 1234, "test_set_positive_examples_size": 160}

    def results(self, **changes):
        value = {"path": "p", "model_name": "XGB", "num_users": 3100, "publisher_population_size": 10000,
                 "seed_audience_size": 449, "num_audience_users_in_overlap": 100,
                 "model_quality": {"pre_merge": {}, "post_merge": {"roc_curve": {"data": self.ROC}}}}
        value.update(changes)
        return value

    def test_entries_by_reach(self):
        statistics = lumq.lookalike_audience_statistics(self.results())
        entries = statistics["filtered_audiences"]
        self.assertEqual([e["reach"] for e in entries], list(range(1, 31)))
        self.assertEqual(entries[19], {"reach": 20, "size": 2000, "quality": {"roc_curve": {"tpr": 0.5, "fpr": 0.123}}})
        self.assertEqual(entries[9]["quality"]["roc_curve"], {"tpr": 0.25, "fpr": 0.062})
        self.assertEqual((statistics["addressable_audience_size"], statistics["seed_audience_size"]), (10000, 400))
        self.assertEqual(statistics["quality"]["roc_curve"]["test_set_size"], 1200)
        # A ratio of 0.29 is 29 reach values, not 28 (no truncation of 28.999...).
        self.assertEqual(lumq.max_reach_percent(2900 / 10000), 29)
        self.assertEqual(lumq.lookalike_audience_statistics(self.results(num_users=140))["filtered_audiences"], [])
        none = lumq.lookalike_audience_statistics(self.results(model_quality=None))
        self.assertEqual((none["filtered_audiences"][0]["quality"], none["quality"]),
                         ({"roc_curve": None}, {"roc_curve": None}))

    def test_hidden_absolute_sizes(self):
        statistics = lumq.lookalike_audience_statistics(self.results(), hide_absolute_values=True)
        self.assertEqual((statistics["addressable_audience_size"], statistics["seed_audience_size"]), (None, None))
        self.assertEqual({e["size"] for e in statistics["filtered_audiences"]}, {None})
        roc = statistics["quality"]["roc_curve"]
        self.assertEqual((roc["test_set_size"], roc["test_set_positive_examples_size"], roc["auc"]), (None, None, 0.8))
        # The room's setting decides when the caller does not.
        lumq.ScoreUsersOutput([{"model_name": "XGB", "results": self.results()}]).store(self.dir)
        config = self.write_json("config.json", dict(ConfigAndTimingTest.ROOM_CONFIG,
                                                     enableHideAbsoluteAudienceSizes=True))
        with mock.patch.dict(os.environ):
            lumq.get_lookalike_audience_statistics(scored_users_dir=self.dir, output_dir=self.dir, config_path=config)
        self.assertIsNone(self.read_json("lookalike_audience.json")["addressable_audience_size"])

    def test_scoring_outputs_that_give_no_statistics(self):
        for scored, text in [([], "No output for scored users"),
                             ([{"model_name": m, "results": self.results()} for m in ("XGB", "KNN")],
                              "Unable to proceed with scored users originating from multiple model types")]:
            lumq.ScoreUsersOutput(scored).store(self.dir)
            with self.assertRaises(lumq.MediaDcrError) as caught:
                lumq.get_lookalike_audience_statistics(scored_users_dir=self.dir, output_dir=self.dir,
                                                       hide_absolute_values=False)
            self.assertEqual(caught.exception.safe_str(), text)


class ModelTest(TempDirTestCase):
    def test_balancing_plans(self):
        cases = [((150, 100), (1, 1.5, None)), ((200, 5000), (10, 1, 2000)), ((1000, 3500), (3.5, 1, None)),
                 ((99, 5000), None), ((5000, 99), None), ((3000, 100), (1, 10, None))]
        for counts, expected in cases:
            self.assertEqual(lumq.balancing_plan(*counts), expected, counts)
        self.assertEqual(lumq.holdout_size(99), 9)
        with self.assertRaisesRegex(lumq.MediaDcrError, "Not enough users in seed audience to create holdout test set"):
            lumq.holdout_size(9)
        self.assertEqual(lumq.scored_users_file_name("XGB"), "scored-users_model-xgb.parquet")

    def test_model_quality_report(self):
        roc = {"fpr": [0.0, 0.12345, 1.0], "tpr": [0.0, 0.55555, 1.0], "auc": 0.81234, "reach": [0, 0.5, 1],
               "test_set_size": 1234, "test_set_positive_examples_size": 12}
        evaluation = lumq.ScoreUsersEvaluationOutput({"shoes": {"XGB": {"post_merge": {"roc_curve": {"data": roc}}}},
                                                      "bags": {}})
        report = lumq.model_quality_report(evaluation)
        self.assertEqual(report.version, "v0")
        self.assertEqual(report.models, [{"name": "XGB", "instances": [{"seed": {"audience_type": "shoes"}, "quality": {
            "test_set_size": 1234, "test_set_positive_examples_size": 12,
            "roc_curve": {"fpr": [0.0, 0.123, 1.0], "tpr": [0.0, 0.556, 1.0], "auc": 0.812}}}]}])
        broken = lumq.ScoreUsersEvaluationOutput({"shoes": {"XGB": {"post_merge": {}}}})
        with self.assertRaisesRegex(lumq.MediaDcrError, "No ROC statistics found in evaluation output"):
            lumq.model_quality_report(broken)

    def test_metrics(self):
        labels, scores = [0, 0, 1, 1], [0.1, 0.4, 0.35, 0.8]
        roc = lumq.ModelEvaluationRocCurve().calculate(labels, scores)
        self.assertEqual((roc["auc"], roc["test_set_size"], roc["test_set_positive_examples_size"]), (0.75, 4, 2))
        self.assertEqual(roc["reach"], sorted(roc["reach"]))
        jaccard = lumq.ModelEvaluationJaccard().calculate(labels, scores)["scores"]
        self.assertEqual((len(jaccard), jaccard[-1]["score"]), (101, 0.0))
        results = lumq.calculate_quality_for_model(labels, scores, [lumq.ModelEvaluationDistanceToEmbedding(),
                                                                    lumq.ModelEvaluationRocCurve()])
        self.assertEqual([name for name, _ in results], ["roc_curve"])


# The functions the later rooms' programs call: parameters in order (the timer the decorators
# supply left out) with their defaults; REQUIRED marks a parameter without one. A function may
# take further parameters after these, each with a default.
REQUIRED = object()
INTERFACE = {
    "load_config": [("path", REQUIRED)],
    "load_requested_audience": [("path", REQUIRED)],
    "spark_session": [("temp_dir", "/scratch"), ("name", "Spark"), ("input_files", None), ("heap_size", None),
                      ("heap_size_extra_room", None), ("heap_size_extra_room_per_core", None), ("config", ()),
                      ("num_partitions", None)],
    "ingest_embeddings": [("output_dir", REQUIRED), ("ss", REQUIRED), ("csv_path", REQUIRED), ("temp_dir", REQUIRED)],
    "compute_relevant_users": [("output_dir", REQUIRED), ("ss", REQUIRED), ("matching_path", REQUIRED),
                               ("segments_path", REQUIRED), ("embeddings_path", REQUIRED), ("temp_dir", REQUIRED)],
    "overlap_basic": [("ss", REQUIRED), ("matching_path", REQUIRED), ("audiences_path", REQUIRED),
                      ("output_dir", "/output"), ("temp_dir", "/scratch"), ("add_noise", True)],
    "overlap_statistics": [("output_dir", REQUIRED), ("overlap_dir", REQUIRED),
                           ("hide_absolute_values_from_insights", REQUIRED)],
    "get_data_attributes": [("ss", REQUIRED), ("demographics_path", REQUIRED), ("segments_path", REQUIRED),
                            ("output_dir", "/output"), ("temp_dir", "/scratch")],
    "compute_data_insights": [("segments_path", REQUIRED), ("relevant_users_path", REQUIRED),
                              ("overlap_path", REQUIRED), ("matching_path", REQUIRED), ("ss", REQUIRED),
                              ("audience_rounding_factor", 100), ("segment_rounding_factor", 50),
                              ("demographics_path", None), ("round_floats_to", 3), ("output_dir", "/output"),
                              ("temp_dir", "/scratch"), ("drop_na_segments", True), ("store_results_as_csv", False),
                              ("aggregations_override", None), ("add_noise", True),
                              ("hide_absolute_values_from_insights", False)],
    "prepare_training_data": [("ss", REQUIRED), ("segments_file", REQUIRED), ("overlap_dir", REQUIRED),
                              ("relevant_users_path", REQUIRED), ("matching_file", REQUIRED), ("temp_dir", "/scratch"),
                              ("output_dir", "/output"), ("demographics_file", None), ("embeddings_file", None)],
    "score_users": [("output_dir", REQUIRED), ("ss", REQUIRED), ("seed_audience_path", REQUIRED),
                    ("training_data_dir_path", REQUIRED), ("top_x_ratio", 0.3), ("model_evaluation_config", None),
                    ("model_types", "XGB"), ("store_scored_users", True), ("temp_dir", "/scratch"),
                    ("use_batched_learning", True), ("balance_data", True)],
    "score_users_for_model_evaluation": [("output_dir", REQUIRED), ("ss", REQUIRED), ("overlap_dir", REQUIRED),
                                         ("training_data_dir_path", REQUIRED), ("top_x_ratio", 0.3),
                                         ("model_evaluation_config", None), ("model_types", "XGB"),
                                         ("temp_dir", "/scratch"), ("use_batched_learning", True),
                                         ("balance_data", True)],
    "retrieve_model_quality_report": [("output_dir", REQUIRED), ("eval_dir", REQUIRED)],
    "get_lookalike_audience_statistics": [("scored_users_dir", REQUIRED), ("output_dir", "/output"),
                                          ("temp_dir", "/scratch")],
    "create_audience_user_list": [("ss", REQUIRED), ("requested_audience", REQUIRED), ("overlap_path", REQUIRED),
                                  ("demographics_path", REQUIRED), ("segments_path", REQUIRED),
                                  ("relevant_users_path", REQUIRED), ("output_dir", "/output"),
                                  ("temp_dir", "/scratch"), ("scored_users_dir", None)],
    "estimate_audience_size": [("requested_audience", REQUIRED), ("audience_user_list_metadata_path", REQUIRED),
                               ("audiences_json_path", REQUIRED), ("hide_absolute_values", REQUIRED),
                               ("require_is_published", REQUIRED), ("output_dir", "/output")],
    "get_activated_audience": [("requested_audience", REQUIRED), ("audience_user_list_path", REQUIRED),
                               ("audiences_json_path", REQUIRED), ("require_is_published", REQUIRED),
                               ("ss", REQUIRED), ("output_dir", "/output"), ("temp_dir", "/scratch")],
    "round_audience_size": [("value", REQUIRED), ("bucket", 100)],
}


class InterfaceTest(unittest.TestCase):
    def test_the_functions_the_programs_call(self):
        import inspect

        later = import_edition("kd_media_v4")
        try:
            self.assertEqual((later.ROUND_FLOATS_TO, later.rounding.AUDIENCE_ROUNDING, later.rounding.SEGMENT_ROUNDING,
                              later.AUDIENCES_JSON_SUPPORTED_VERSION),
                             (3, 100, 50, "v1"))
            self.assertEqual({m.name: m.value for m in later.ModelType}, {"XGB": 1, "LOGIT": 2, "KNN": 3, "HOWSO": 4})
            for name, expected in INTERFACE.items():
                with self.subTest(function=name):
                    parameters = [p for p in inspect.signature(getattr(later, name)).parameters.values()
                                  if p.name != "timer_ref"]
                    found = [(p.name, REQUIRED if p.default is inspect.Parameter.empty else p.default)
                             for p in parameters]
                    found = [(n, "XGB" if n == "model_types" else d) for n, d in found]
                    self.assertEqual(found[:len(expected)], expected)
                    self.assertTrue(all(d is not REQUIRED for _, d in found[len(expected):]), found)
                    if name.startswith("score_users"):
                        default = inspect.signature(getattr(later, name)).parameters["model_types"].default
                        self.assertEqual(list(default), [later.ModelType.XGB])
        finally:
            import_edition("kd_media_v0")


class EditionDifferencesTest(unittest.TestCase):
    def test_what_each_edition_offers(self):
        import kd_package

        code = ("import inspect\n"
                "print(sorted(lumq.ModelType.__members__),"
                " hasattr(lumq.RequestedAudience, 'is_target_audience_advertiser'),"
                " 'input_files' in inspect.signature(lumq.spark_session).parameters,"
                " lumq.AUDIENCES_JSON_SUPPORTED_VERSION)")
        models, with_howso = "['KNN', 'LOGIT', 'XGB']", "['HOWSO', 'KNN', 'LOGIT', 'XGB']"
        expected = {"kd_media_v0": f"{models} False True v1", "kd_media_v1": f"{models} True True v1",
                    **{f"kd_media_v{v}": f"{with_howso} True True v1" for v in range(2, 7)},
                    "kd_media_v7": f"{with_howso} True False v1",
                    **{name: f"{with_howso} True False v1" for name in kd_package.DATA_LAB_EDITIONS}}
        for name, line in expected.items():
            with self.subTest(edition=name):
                self.assertEqual(kd_package.run_in_edition(name, code).strip(), line)

    def test_the_loggers(self):
        import kd_package

        code = ("import logging, sys\nlogger = lumq.get_logger()\nlogger.info('hello')\n"
                "print(logger.level == logging.INFO, [h.stream is sys.stdout for h in logger.handlers])")
        for name in kd_package.DATA_LAB_EDITIONS:
            out = kd_package.run_in_edition(name, code).splitlines()
            self.assertTrue(out[0].endswith(" - lumq-media-dcr - INFO: hello"), out)
            self.assertEqual(out[1], "True [True]")
        self.assertEqual(kd_package.run_in_edition("kd_media_v7", code.replace("logger.info('hello')\n", "")).strip(),
                         "False [False]")

    def test_the_later_spark_session_sizes_its_heap_from_memory_alone(self):
        spark = import_edition("kd_media_v7").spark
        try:
            with mock.patch.dict(os.environ, {"SPARK_MEMORY": str(2 * 1024 ** 3 + 4095)}):
                self.assertEqual(spark.spark_memory(), 2 * 1024 ** 3)
            with mock.patch.dict(os.environ, {"SPARK_MEMORY": str(2 * 1024 ** 3 - 1)}):
                with self.assertRaisesRegex(RuntimeError, r"^Not enough memory for the JVM \(requested 2147479552, "
                                                          r"but minimum is 2G\)$"):
                    spark.spark_memory()
            with mock.patch.dict(os.environ, {}, clear=True), mock.patch.object(
                    spark.utils, "cgroup_memory", return_value=10 * 1024 ** 3):
                settings = dict(spark.default_settings(8))
            self.assertEqual(settings["spark.driver.memory"], str(int(0.95 * 8 * 1024 ** 3) // 4096 * 4096))
            self.assertEqual(settings["spark.sql.files.maxPartitionBytes"], 64 * 1024 ** 2)
            # Without a cgroup limit 4 GiB are assumed (and logged), which leaves too little heap.
            with mock.patch.dict(os.environ, {}, clear=True), mock.patch.object(spark.utils, "CGROUP_MEMORY_FILES", ()), \
                    mock.patch.object(spark.get_logger(), "disabled", False), self.assertLogs("lumq-media-dcr", "INFO") as logs, \
                    self.assertRaisesRegex(RuntimeError, r"\(requested 2040107008, "):
                spark.spark_memory()
            self.assertEqual(logs.output, ["INFO:lumq-media-dcr:Unable to determine available memory from cgroup, "
                                           "assuming 4G"])
        finally:
            import_edition("kd_media_v0")


if __name__ == "__main__":
    unittest.main()
