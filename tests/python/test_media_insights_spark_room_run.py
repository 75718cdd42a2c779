"""Media insights rooms of compute versions v4 and v5 run as the enclave runs them, on a real
local Spark (the harness's `quarlex_util.spark`): every Python node of a v5 room compiled with
every feature executes its own script in the package harness, in the order of the room's
dependencies, from the ingestion of the datasets of the package tests (media_insights_spark_fixture,
one scope and the audiences "alpha" and "tiny") to activation and model quality; each node's
outputs exist, parse and agree with what the package tests check of the same computation.

The v4 room has the same nodes, mounts and script texts, and its archive differs from v5's in
`config.py` alone, whose switches only scoring and activation read: its scoring nodes and
everything after them run again with the v4 archive over the v5 run's earlier outputs."""

import collections
import csv
import io
import json
import os
import subprocess
import tarfile
import tempfile
import unittest

import _tessel_py as m

import media_insights_rooms_v2_v3 as v2_v3
from media_insights_rooms import DEBUG, MISSING, Room
from media_insights_room_runs import RoomRunCase, python_nodes

import media_insights_spark_fixture as fixture  # noqa: E402  (the package tests' folder is on the path)
from package_python import PACKAGE_PYTHON  # noqa: E402
from runner import SparkHost, namespace_available  # noqa: E402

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
    result = subprocess.run([PACKAGE_PYTHON, "-c", PARQUET_TOOL, *arguments], capture_output=True, text=True,
                            check=True)
    return result.stdout


def read_parquet(path):
    return json.loads(parquet_tool("read", str(path)))


def leaf_contents():
    tables = fixture.rows(**SHAPE)
    with tempfile.TemporaryDirectory(prefix="tessel-audiences-") as folder:
        source, target = os.path.join(folder, "audiences.csv"), os.path.join(folder, "dataset.parquet")
        with open(source, "w") as f:
            f.write(fixture.csv_text(tables["audiences"]))
        parquet_tool("write", source, target)
        with open(target, "rb") as f:
            audiences = f.read()
    contents = {name: fixture.csv_text(tables[name]) for name in ("matching", "segments", "demographics", "embeddings")}
    contents.update({"activated_audiences.json": json.dumps(ACTIVATED),
                     "requested_audience.json": json.dumps(REQUESTED),
                     # the validated parquet copy that the audiences validation node hands on
                     "audiences_validation": {"dataset.parquet": audiences}})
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


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
@unittest.skipUnless(namespace_available(), "a private mount namespace needs root and unshare")
class SparkRoomRun(RoomRunCase):
    def test_a_v5_room_and_the_v4_nodes_that_differ(self):
        contents = leaf_contents()
        documents = {version: v2_v3.dcr(version, FEATURES, modelEvaluation=EVALUATION) for version in (4, 5)}
        host = self.enterContext(SparkHost())
        order, outputs = self.run_room(documents[5], contents, host=host)
        self.assertEqual(len(order), 19)
        self.check_outputs(outputs, order, 5)

        rooms = {version: Room(m.compile_media_insights_dcr_serialized(documents[version])) for version in (4, 5)}
        nodes = python_nodes(rooms[5])
        self.assertEqual(python_nodes(rooms[4]), nodes)
        for node in nodes:
            self.assertEqual(rooms[4].mounts(node), rooms[5].mounts(node))
            script = dict(rooms[5].mounts(node))[os.path.basename(rooms[5].command(node)[1])]
            self.assertEqual(rooms[4].file(script), rooms[5].file(script))
        v4, v5 = (archive_members(rooms[version].file("lumq_media_dcr")) for version in (4, 5))
        self.assertEqual([name for name in v5 if v4.get(name) != v5[name]], ["lumq_media_dcr/config.py"])
        rerun = set(SCORED)  # the scoring nodes and every node after them
        while more := {n for n in nodes if set(rooms[4].dependencies(n)) & rerun} - rerun:
            rerun |= more
        self.assertEqual(sorted(rerun), sorted(V4_RERUN))
        order, outputs = self.run_room(documents[4], contents, outputs, rerun, host=host)
        self.assertEqual(sorted(order), sorted(V4_RERUN))
        self.check_outputs(outputs, nodes, 4)

    def check_outputs(self, outputs, order, version):
        tables = fixture.rows(**SHAPE)
        expected = fixture.expected_overlap(**SHAPE)
        population = len({u for u, *_ in tables["embeddings"]})

        audiences = read_json(outputs / "ingest_audiences" / "report.json")["audiences"]
        self.assertEqual(audiences, {"num_ingested_rows": len(tables["audiences"]),
                                     "num_deduplicated_rows": fixture.DUPLICATE_AUDIENCE_ROWS})
        relevant = read_parquet(outputs / "compute_relevant_users" / "relevant_users.parquet")
        self.assertEqual(sorted((r["user_id"], r["scope"]) for r in relevant),
                         sorted({(u, s) for u, s, *_ in tables["embeddings"]}))
        overlap = read_parquet(outputs / "overlap_basic" / "overlap.parquet")
        self.assertEqual(sorted((r["user_id"], r["audience_type"], r["matching_id"]) for r in overlap),
                         sorted((u, t, m) for (u, t), m in expected.items()))
        # absolute values hidden: the audience types alone
        self.assertEqual(read_json(outputs / "compute_overlap_statistics" / "overlap.json"),
                         {"overlap_statistics": [{"audience_type": t} for t in SHAPE["audience_types"]]})
        statistics = read_parquet(outputs / "overlap_basic" / "overlap_statistics.parquet")
        self.assertEqual([(r["audience_type"], r["overlap_size"] == 0) for r in statistics],
                         [("alpha", False), ("tiny", True)])

        insights = read_json(outputs / "compute_insights" / "segments.json")
        self.assertEqual(list(insights), ["audiences"])
        rows = {a["audience_type"]: [len(e["rows"]) for e in a["aggregations"]] for a in insights["audiences"]}
        self.assertEqual(rows["tiny"], [0] * 6)
        self.assertTrue(all(rows["alpha"]))

        training = read_json(outputs / "prepare_training_data" / "training_data.json")
        self.assertEqual((training["scopes"], training["total_num_users_across_scopes"]), (["web"], population))
        scored = read_json(outputs / "score_users" / "scored_users.json")["scored_users"]
        self.assertEqual([(m["model_name"], [r["audience_type"] for r in m["results"]]) for m in scored],
                         [("XGB", ["alpha"])])
        result = scored[0]["results"][0]
        self.assertEqual("seed_audience_size" in result, version == 5)
        evaluated = read_json(outputs / "score_users_for_model_evaluation" / "scored_users.json")["scored_users"]
        self.assertEqual([m["model_name"] for m in evaluated], ["XGB", "LOGIT", "KNN"])
        report = read_json(outputs / "retrieve_model_quality_report" / "model_quality.json")["reports_by_model"]
        self.assertEqual([r["model_name"] for r in report], ["XGB", "LOGIT", "KNN"])
        for model in report:
            roc = model["reports_by_audience"][0]["model_quality"]["post_merge"]["roc_curve"]["data"]
            self.assertGreater(roc["auc"], 0.6)

        available = read_json(outputs / "compute_available_audiences" / "available_audiences.json")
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
        self.assertGreater(lookalike["quality"]["roc_curve"]["auc"], 0.6)

        persisted = read_json(outputs / "persist_lookalike_audience_users" / "activated_audience_users.json")
        addressable = result["num_users"] - result["num_audience_users_in_overlap"]
        size = int(5 / 100 / (addressable / population) * addressable)
        self.assertEqual(persisted["activated_audiences"],
                         [{"audience_type": "alpha", "reach": 5, "num_users": size, "users_file": "users_0.csv"}])
        users = csv_column(outputs / "persist_lookalike_audience_users" / "users_0.csv")
        self.assertEqual(len(set(users)), size)
        for node in ("get_audience_user_list", "get_audience_user_list_for_advertiser"):
            with self.subTest(node=node):
                self.assertEqual(csv_column(outputs / node / "audience_users.csv"), users)
        advertiser = read_json(outputs / "get_audiences_for_advertiser" / "activated_audiences.json")
        kinds = collections.Counter(a["activation_type"] for a in advertiser["activated_audiences"])
        self.assertEqual(kinds, {"lookalike": 1, "retarget": 2, "exclusion_targeting": 2})
        reports = [node for node in order if (outputs / node / "timer_report.csv").exists()]
        self.assertGreaterEqual(len(reports), 14)
        for node in reports:
            with open(outputs / node / "timer_report.csv") as f:
                self.assertEqual(f.readline().strip(), "scope,start_ts,end_ts,total_seconds,nr,error,tags")


SCORED = {"score_users", "score_users_for_model_evaluation"}
# What the v4 archive's switches change: scoring and what reads the scored users.
V4_RERUN = ["score_users", "score_users_for_model_evaluation", "retrieve_model_quality_report",
            "persist_lookalike_audience_users", "compute_available_audiences", "get_audiences_for_advertiser",
            "get_audience_user_list", "get_audience_user_list_for_advertiser"]


if __name__ == "__main__":
    unittest.main()
