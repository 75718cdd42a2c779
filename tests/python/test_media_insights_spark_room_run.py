"""Media insights rooms of compute versions v4 and v5 run end to end as the enclave runs them, on
one local Spark JVM (runner.SparkHost; the harness's `quarlex_util.spark` opens the sessions): every
node of a room compiled with every feature runs in the room runner (room_run), in the order of the
room's dependencies, from the ingestion of the datasets of the package tests
(media_insights_spark_fixture, one scope and the audiences "alpha" and "tiny") to activation and
model quality; each node's outputs exist, parse and agree with what the package tests check of the
same computation.

The two rooms are equal but for the package archive, whose v4 edition differs in `config.py` alone.
On the same datasets their outputs differ where its switches say: a lookalike audience's seed size
counts only the seed users of the scored top list in v4, whose scored users carry no seed size; the
nearest-neighbour model scores the feature frame itself in v4, which gives the same kind of scores;
and the data lab statistics that the archive carries for data lab rooms count a matchable user once
per matching row in v4. Those statistics run as the statistics node of the data lab room that
carries the archive (data lab v5 carries v4's, v6 v5's), over the room's ingested datasets."""

import collections
import csv
import io
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

import media_insights_rooms_v2_v3 as v2_v3
from data_lab_rooms import statistics_node
from media_insights_rooms import DEBUG, MISSING

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "package"))
import compiled_rooms  # noqa: E402
import media_insights_spark_fixture as fixture  # noqa: E402
import room_run  # noqa: E402
from package_python import PACKAGE_PYTHON  # noqa: E402
from runner import Sandbox, SparkHost, needs_namespace  # noqa: E402

# These tests spend their time in the scripts they run, under another interpreter, none of it
# in our native code (whose compiles of the same documents other tests cover): the sanitizer
# tree leaves them out.
SANITIZER_TREE = False

FEATURES = v2_v3.V3_ALL + ["HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS"] + DEBUG
EVALUATION = {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["ROC_CURVE", "JACCARD"]}
SHAPE = {"scopes": ("web",), "audience_types": ("alpha", "tiny")}
ACTIVATED = {"advertiser_manifest_hash": "h", "activated_audiences": [
    {"audience_type": "alpha", "activation_type": "lookalike", "reach": 5, "exclude_seed_audience": False,
     "is_published": True},
    {"audience_type": "tiny", "activation_type": "retarget", "is_published": True}]}
REQUESTED = {"audience_type": "alpha", "reach": 5.0, "activation_type": "lookalike"}
# One thread per model: on these few rows a thread per core costs minutes, not seconds.
ENV = {"OMP_NUM_THREADS": "1"}
# A model's AUC is measured on a hold-out that the package draws afresh in each run: a tenth of the
# matchable users, 90 here, about 30 of them in the audience. Over such draws it spreads by 0.05
# around its mean (0.75 for the nearest neighbours, 0.8 to 0.85 for the others), so that a bound
# of 0.6 failed one room in 60; chance, 0.5, lies over four spreads below every mean.
BETTER_THAN_CHANCE = 0.5
# The data lab room whose statistics node carries each edition's archive.
DATA_LAB_OF = {4: 5, 5: 6}
# The ingested dataset that stands for each kind of data lab dataset.
INGESTED = {"matching": ("ingest_matching", "matching.parquet"), "segments": ("ingest_segments", "segments.parquet"),
            "demographics": ("ingest_demographics", "demographics.parquet")}

# Reads a Parquet dataset (or writes one from a headerless CSV file) under the package environment,
# which has pyarrow.
PARQUET_TOOL = """
import json, sys, csv
import pyarrow as pa, pyarrow.parquet as pq
if sys.argv[1] == "write":
    with open(sys.argv[2], newline="") as f:
        rows = list(csv.reader(f))
    pq.write_table(pa.table({"matching_id": [r[0] for r in rows], "audience_type": [r[1] for r in rows]}), sys.argv[3])
else:
    print(json.dumps(pq.read_table(sys.argv[2]).to_pylist()))
"""


def parquet_tool(*arguments):
    result = subprocess.run([PACKAGE_PYTHON, "-I", "-c", PARQUET_TOOL, *arguments], capture_output=True, text=True,
                            check=True)
    return result.stdout


def read_parquet(path):
    return json.loads(parquet_tool("read", str(path)))


def audiences_parquet(tables):
    """The audiences as the validation node hands them on: a Parquet table of text columns."""
    with tempfile.TemporaryDirectory(prefix="tessel-audiences-") as folder:
        source, target = os.path.join(folder, "audiences.csv"), os.path.join(folder, "dataset.parquet")
        with open(source, "w") as f:
            f.write(fixture.csv_text(tables["audiences"]))
        parquet_tool("write", source, target)
        with open(target, "rb") as f:
            return f.read()


def leaves():
    tables = fixture.rows(**SHAPE)
    contents = {name: fixture.csv_text(tables[name]) for name in ("matching", "segments", "demographics", "embeddings")}
    contents.update({"activated_audiences.json": json.dumps(ACTIVATED),
                     "requested_audience.json": json.dumps(REQUESTED)})
    return contents


def read_json(path):
    with open(path) as f:
        return json.load(f)


def csv_column(path):
    with open(path, newline="") as f:
        return [row[0] for row in csv.reader(io.StringIO(f.read()))]


def archive_members(archive):
    with tarfile.open(fileobj=io.BytesIO(archive)) as opened:
        return {member.name: opened.extractfile(member).read() for member in opened.getmembers()}


def insights_without_ids(path):
    """The insights at `path` with every aggregation's "id" left out."""
    insights = read_json(path)
    for audience in insights["audiences"]:
        for aggregation in audience["aggregations"]:
            del aggregation["id"]
    return insights


def compile_room(version):
    return compiled_rooms.compile_room("compile_media_insights_dcr_serialized",
                                       json.loads(v2_v3.dcr(version, FEATURES, modelEvaluation=EVALUATION)))


def matchable_shares(per_row):
    """{segment rows per user: share} among the matchable users (the users of the segments with a
    matching id), as the data lab statistics count them from the fixture's rows: each user once,
    or (`per_row`) each user's segment rows once per matching row of theirs, shares of the
    matching rows."""
    tables = fixture.rows(**SHAPE)
    rows = collections.Counter(user for user, _ in tables["segments"])
    matches = collections.Counter(user for user, _ in tables["matching"] if user in rows)
    counts = collections.Counter(rows[user] * (matches[user] if per_row else 1) for user in matches)
    total = sum(matches.values()) if per_row else len(matches)
    return {str(k): round(n / total, 4) for k, n in counts.items()}


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
@needs_namespace
class SparkRoomRun(unittest.TestCase):
    expected_seconds = 180  # two rooms run end to end, one after the other (cmake/list_test_classes.py)

    def test_a_v4_and_a_v5_room(self):
        rooms = {version: compile_room(version) for version in (4, 5)}
        v4, v5 = ({n.id: n for n in rooms[version]} for version in (4, 5))
        self.assertEqual(list(v4), list(v5))
        self.assertEqual([n for n in v5 if v4[n] != v5[n]], ["lumq_media_dcr"])
        archives = {version: {n.id: n for n in rooms[version]}["lumq_media_dcr"].file for version in (4, 5)}
        members = {version: archive_members(archives[version]) for version in (4, 5)}
        self.assertEqual([m for m in members[5] if members[4].get(m) != members[5][m]], ["lumq_media_dcr/config.py"])

        audiences = audiences_parquet(fixture.rows(**SHAPE))

        def validated(leaf, folder):
            self.assertEqual(leaf, "audiences")
            (folder / "dataset.parquet").write_bytes(audiences)

        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory(prefix="tessel-room-run-")))
        host = self.enterContext(SparkHost())
        outputs, statistics = {}, {}
        for version, nodes in rooms.items():
            with self.subTest(version=version):
                (folder / f"v{version}").mkdir()
                room = room_run.Room(self, nodes, folder / f"v{version}", leaves(), validated, ENV, host)
                outputs[version] = room.run_all()
                scripts = [n.id for n in room.order if room_run.runs_room_script(n)]
                self.assertEqual(len(scripts), 19)
                self.check_outputs(outputs[version], scripts, version)
                statistics[version] = self.data_lab_statistics(DATA_LAB_OF[version], archives[version],
                                                               outputs[version], host)
        # What neither edition's switches touch is the same on the same datasets (an aggregation's
        # id is drawn afresh in every run).
        for node, name, read in (("ingest_audiences", "report.json", read_json),
                                 ("compute_overlap_statistics", "overlap.json", read_json),
                                 ("compute_insights", "segments.json", insights_without_ids)):
            self.assertEqual(*(read(outputs[version][node] / name) for version in (4, 5)), node)
        distributions = {version: statistics[version].pop("segments_per_user_distributions") for version in (4, 5)}
        self.assertEqual(statistics[4], statistics[5])
        self.assertEqual({k: v[0] for k, v in distributions[4].items()}, {k: v[0] for k, v in distributions[5].items()})
        for version, per_row in ((4, True), (5, False)):
            with self.subTest(version=version):
                expected = matchable_shares(per_row)
                self.assertEqual({k: v[1] for k, v in distributions[version].items() if k != "0"},
                                 {k: expected.get(k, 0.0) for k in distributions[version] if k != "0"})

    def data_lab_statistics(self, data_lab_version, archive, outputs, host):
        """The statistics of the data lab room of `data_lab_version`, whose statistics node must
        carry `archive`, over the room's ingested matching, segments and demographics."""
        files, tables, folders = statistics_node(data_lab_version)
        self.assertEqual(files["lumq_media_dcr.tar.gz"], archive)
        with Sandbox() as sandbox:
            sandbox.limit_memory(room_run.MEMORY_LIMIT)  # the data lab sizes its session from the limit
            for path, content in files.items():
                sandbox.add_input(path, content)
            for path in folders:
                (sandbox.input / path).mkdir()
            for path, kind in tables.items():
                node, dataset = INGESTED[kind]
                shutil.copytree(outputs[node] / dataset, sandbox.input / path / "dataset.parquet")
            run = sandbox.run(files["publisher_data_statistics.py"].decode(), env=ENV, host=host)
            self.assertEqual(run.returncode, 0, run.stderr[-4000:])
            return read_json(sandbox.output / "statistics.json")

    def check_outputs(self, outputs, scripts, version):
        tables = fixture.rows(**SHAPE)
        expected = fixture.expected_overlap(**SHAPE)
        population = len({u for u, *_ in tables["embeddings"]})

        audiences = read_json(outputs["ingest_audiences"] / "report.json")["audiences"]
        self.assertEqual(audiences, {"num_ingested_rows": len(tables["audiences"]),
                                     "num_deduplicated_rows": fixture.DUPLICATE_AUDIENCE_ROWS})
        relevant = read_parquet(outputs["compute_relevant_users"] / "relevant_users.parquet")
        self.assertEqual(sorted((r["user_id"], r["scope"]) for r in relevant),
                         sorted({(u, s) for u, s, *_ in tables["embeddings"]}))
        overlap = read_parquet(outputs["overlap_basic"] / "overlap.parquet")
        self.assertEqual(sorted((r["user_id"], r["audience_type"], r["matching_id"]) for r in overlap),
                         sorted((u, t, m) for (u, t), m in expected.items()))
        # absolute values hidden: the audience types alone
        self.assertEqual(read_json(outputs["compute_overlap_statistics"] / "overlap.json"),
                         {"overlap_statistics": [{"audience_type": t} for t in SHAPE["audience_types"]]})
        statistics = read_parquet(outputs["overlap_basic"] / "overlap_statistics.parquet")
        self.assertEqual([(r["audience_type"], r["overlap_size"] == 0) for r in statistics],
                         [("alpha", False), ("tiny", True)])

        insights = read_json(outputs["compute_insights"] / "segments.json")
        self.assertEqual(list(insights), ["audiences"])
        rows = {a["audience_type"]: [len(e["rows"]) for e in a["aggregations"]] for a in insights["audiences"]}
        self.assertEqual(rows["tiny"], [0] * 6)
        self.assertTrue(all(rows["alpha"]))

        training = read_json(outputs["prepare_training_data"] / "training_data.json")
        self.assertEqual((training["scopes"], training["total_num_users_across_scopes"]), (["web"], population))
        scored = read_json(outputs["score_users"] / "scored_users.json")["scored_users"]
        self.assertEqual([(m["model_name"], [r["audience_type"] for r in m["results"]]) for m in scored],
                         [("XGB", ["alpha"])])
        result = scored[0]["results"][0]
        self.assertEqual("seed_audience_size" in result, version == 5)
        evaluated = read_json(outputs["score_users_for_model_evaluation"] / "scored_users.json")["scored_users"]
        self.assertEqual([m["model_name"] for m in evaluated], ["XGB", "LOGIT", "KNN"])
        report = read_json(outputs["retrieve_model_quality_report"] / "model_quality.json")["reports_by_model"]
        self.assertEqual([r["model_name"] for r in report], ["XGB", "LOGIT", "KNN"])
        for model in report:
            roc = model["reports_by_audience"][0]["model_quality"]["post_merge"]["roc_curve"]["data"]
            self.assertGreater(roc["auc"], BETTER_THAN_CHANCE)

        available = read_json(outputs["compute_available_audiences"] / "available_audiences.json")
        available = available["available_audiences"]
        self.assertEqual([a["audience_type"] for a in available["retarget"]], list(SHAPE["audience_types"]))
        self.assertEqual([a["audience_type"] for a in available["exclusion_targeting"]],
                         list(SHAPE["audience_types"]))
        lookalike, = available["lookalike"]
        # the seed users the scopes hold: alpha's matched users with embeddings
        seeds = len(set(fixture.matched_users("alpha", **SHAPE)) & {u for u, *_ in tables["embeddings"]})
        self.assertEqual(lookalike["seed_audience_size"],
                         seeds if version == 5 else result["num_audience_users_in_overlap"])
        self.assertLess(result["num_audience_users_in_overlap"], seeds)
        self.assertEqual(len(lookalike["filtered_audiences"]), 30)
        self.assertGreater(lookalike["quality"]["roc_curve"]["auc"], BETTER_THAN_CHANCE)

        persisted = read_json(outputs["persist_lookalike_audience_users"] / "activated_audience_users.json")
        addressable = result["num_users"] - result["num_audience_users_in_overlap"]
        size = int(5 / 100 / (addressable / population) * addressable)
        self.assertEqual(persisted["activated_audiences"],
                         [{"audience_type": "alpha", "reach": 5, "num_users": size, "users_file": "users_0.csv"}])
        users = csv_column(outputs["persist_lookalike_audience_users"] / "users_0.csv")
        self.assertEqual(len(set(users)), size)
        for node in ("get_audience_user_list", "get_audience_user_list_for_advertiser"):
            with self.subTest(node=node):
                self.assertEqual(csv_column(outputs[node] / "audience_users.csv"), users)
        advertiser = read_json(outputs["get_audiences_for_advertiser"] / "activated_audiences.json")
        kinds = collections.Counter(a["activation_type"] for a in advertiser["activated_audiences"])
        self.assertEqual(kinds, {"lookalike": 1, "retarget": 2, "exclusion_targeting": 2})
        reports = [node for node in scripts if (outputs[node] / "timer_report.csv").exists()]
        self.assertGreaterEqual(len(reports), 14)
        for node in reports:
            with open(outputs[node] / "timer_report.csv") as f:
                self.assertEqual(f.readline().strip(), "scope,start_ts,end_ts,total_seconds,nr,error,tags")


if __name__ == "__main__":
    unittest.main()
