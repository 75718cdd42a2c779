"""Media insights rooms of compute versions v0 to v3 run as the enclave runs them: every Python
node of a compiled room with all features executes its own script in the package harness, in the
order of the room's dependencies, its inputs laid out from the node's own mounts: leaves from small
synthetic datasets, static nodes as their files, other nodes' outputs as folders. The two audience
views of v0 run alone on the activation files that matter."""

import csv
import io
import json
import unittest

import _tessel_py as m
import media_insights_rooms_v2_v3 as v2_v3
from media_insights_room_runs import RoomRunCase
from media_insights_rooms import ALL_FEATURES, MISSING, Room, dcr

import datasets  # noqa: E402  (the package tests' folder is on the path)
from runner import Sandbox, needs_namespace  # noqa: E402

# These tests spend their time in the scripts they run, under another interpreter, none of it
# in our native code (whose compiles of the same documents other tests cover): the sanitizer
# tree leaves them out.
SANITIZER_TREE = False

HIDE = ["HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS"]
EVALUATION = {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": []}
# Per compute version: the DCR with every feature, and the activation types of the available
# audiences and of the advertiser view's default (unpublished) entries.
ROOMS = {
    0: (dcr(0, ALL_FEATURES + HIDE, modelEvaluation=EVALUATION), ["retarget"]),
    1: (dcr(1, ALL_FEATURES + HIDE, modelEvaluation=EVALUATION), ["retarget"]),
    2: (v2_v3.dcr(2, v2_v3.ACTIVATION_ALL + HIDE, modelEvaluation=EVALUATION), ["retarget"]),
    3: (v2_v3.dcr(3, v2_v3.V3_ALL + HIDE, modelEvaluation=EVALUATION), ["retarget", "exclusion_targeting"]),
}


def csv_text(rows):
    out = io.StringIO()
    csv.writer(out, lineterminator="\n").writerows(rows)
    return out.getvalue()


def leaf_contents():
    users = datasets.user_ids(300)
    matching = datasets.matching(users, seed=5)
    audiences = datasets.audiences(matching[:300], ["big", "small"], seed=7, share=0.6)
    activation = {"advertiser_manifest_hash": "00", "activated_audiences": [
        {"audience_type": "big", "activation_type": "lookalike", "reach": 1, "is_published": True,
         "exclude_seed_audience": False},
        {"audience_type": "small", "activation_type": "retarget", "is_published": True}]}
    return {"matching": csv_text(matching),
            "segments": csv_text(datasets.segments(users, ["news", "cars", "pets", "food"], seed=6)),
            "demographics": csv_text(datasets.demographics(users, seed=8)),
            "embeddings": csv_text(datasets.embeddings(users, 4, seed=9)),
            "activated_audiences.json": json.dumps(activation),
            "requested_audience.json": json.dumps({"audience_type": "small", "reach": None,
                                                   "activation_type": "retarget"}),
            # the validated copy that the audiences validation node hands on
            "audiences_validation": {"dataset.csv": csv_text(audiences)}}


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
@needs_namespace
class RoomRun(RoomRunCase):
    """The run of one compute version's room; each version is a test class of its own, so that
    CTest runs them side by side."""

    def check_every_python_node_runs(self, version):
        default_types = ROOMS[version][1]
        order, outputs = self.run_room(ROOMS[version][0], leaf_contents())
        self.assertLess(order.index("compute_available_audiences"),
                        order.index("get_audiences_for_advertiser"))
        statistics = json.loads((outputs / "compute_overlap_statistics" / "overlap.json").read_text())
        self.assertEqual(sorted(e["audience_type"] for e in statistics["overlap_statistics"]),
                         ["big", "small"])
        # the file that "ingest_audiences_report" copies
        self.assertTrue((outputs / "ingest_audiences" / "report.json").is_file())
        self.assertTrue((outputs / "compute_insights" / "segments.json").is_file())
        self.assertTrue((outputs / "retrieve_model_quality_report" / "model_quality.json").is_file())
        available = json.loads((outputs / "compute_available_audiences" / "available_audiences.json")
                               .read_text())["available_audiences"]
        if version < 3:
            self.assertEqual({a["activation_type"] for a in available}, {"lookalike", "retarget"})
        else:
            self.assertEqual([(t, len(a)) for t, a in available.items()],
                             [("retarget", 2), ("lookalike", 2), ("exclusion_targeting", 2)])
        advertiser = json.loads((outputs / "get_audiences_for_advertiser" / "activated_audiences.json")
                                .read_text())
        self.assertEqual(advertiser["advertiser_manifest_hash"], "00")
        entries = [(a["audience_type"], a["activation_type"], a["is_published"])
                   for a in advertiser["activated_audiences"]]
        self.assertEqual(entries[:2], [("big", "lookalike", True), ("small", "retarget", True)])
        defaults = [("big", "retarget")] + [(t, kind) for kind in default_types[1:] for t in ("big", "small")]
        self.assertEqual(sorted(entries[2:]), sorted((t, kind, False) for t, kind in defaults))
        publisher = json.loads((outputs / "get_audiences_for_publisher" / "activated_audiences.json")
                               .read_text())
        self.assertEqual(len(publisher["activated_audiences"]), 2)
        users = (outputs / "get_audience_user_list" / "audience_users.csv").read_text().split()
        self.assertTrue(users)
        self.assertTrue((outputs / "persist_lookalike_audience_users" / "activated_audience_users.json")
                        .is_file())


class RoomRunV0(RoomRun):
    def test_every_python_node_runs(self):
        self.check_every_python_node_runs(0)


class RoomRunV1(RoomRun):
    def test_every_python_node_runs(self):
        self.check_every_python_node_runs(1)


class RoomRunV2(RoomRun):
    def test_every_python_node_runs(self):
        self.check_every_python_node_runs(2)


class RoomRunV3(RoomRun):
    def test_every_python_node_runs(self):
        self.check_every_python_node_runs(3)


@unittest.skipIf(MISSING, f"package editions not embedded: {MISSING}")
@needs_namespace
class AudienceViews(unittest.TestCase):
    def run_view(self, node, activation, available=()):
        room = Room(m.compile_media_insights_dcr_serialized(dcr(0, ["ENABLE_RETARGETING"])))
        with Sandbox() as sandbox:
            if activation is not None:
                sandbox.add_input("activated_audiences.json", activation)
            sandbox.add_input("compute_available_audiences/available_audiences.json",
                              json.dumps({"available_audiences": [{"audience_type": t, "activation_type": k}
                                                                   for t, k in available]}))
            run = sandbox.run(room.file(node + "_script.py").decode())
            self.assertEqual(run.returncode, 0, run.stderr)
            return (sandbox.output / "activated_audiences.json").read_text()

    def test_advertiser_view(self):
        available = [("a", "retarget"), ("b", "lookalike"), ("c", "retarget")]
        stale = json.dumps({"activated_audiences": [{"audience_type": "gone", "activation_type": "retarget",
                                                     "is_published": True},
                                                    {"audience_type": "a", "activation_type": "retarget",
                                                     "is_published": True}]})
        written = json.loads(self.run_view("get_audiences_for_advertiser", stale, available))
        self.assertEqual(written, {"advertiser_manifest_hash": None, "activated_audiences": [
            {"audience_type": "gone", "activation_type": "retarget", "is_published": True},
            {"audience_type": "a", "activation_type": "retarget", "is_published": True},
            {"audience_type": "c", "activation_type": "retarget", "is_published": False}]})
        for empty in (None, ""):
            written = json.loads(self.run_view("get_audiences_for_advertiser", empty, available))
            self.assertEqual(written["advertiser_manifest_hash"], None)
            self.assertEqual(sorted(e["audience_type"] for e in written["activated_audiences"]), ["a", "c"])

    def test_publisher_view(self):
        activation = json.dumps({"advertiser_manifest_hash": "h", "activated_audiences": [
            {"audience_type": "a", "activation_type": "retarget"},
            {"audience_type": "b", "activation_type": "lookalike", "reach": 3, "is_published": True}]})
        self.assertEqual(self.run_view("get_audiences_for_publisher", activation),
                         '{"advertiser_manifest_hash": "h", "activated_audiences": [{"audience_type": "b", '
                         '"activation_type": "lookalike", "reach": 3, "is_published": true}]}')
        self.assertEqual(self.run_view("get_audiences_for_publisher", None),
                         '{"advertiser_manifest_hash": null, "activated_audiences": []}')


if __name__ == "__main__":
    unittest.main()
