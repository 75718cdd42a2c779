"""The generated scripts of the lookalike media compute v1 to v3 rooms (compute v2 runs compute v1's
scripts and archive) run one after the other as the room's computations, each in its own namespace
(runner.Sandbox) over the outputs of those it depends on and the archive of its compute
version, on one synthetic data set: ingestion, relevant users, overlap, insights, training data,
scoring, activation, the audience download, sizes and quality report, and the three views."""

import json
import pathlib
import tempfile
import unittest

import datasets
from editions import BUILD, SOURCE
from runner import needs_namespace, run_computation

SCRIPTS = BUILD / "resources" / "lookalike_media" / "v3" / "compute"
VIEWS = SOURCE / "resources" / "lookalike_media" / "v0"
PACKAGES = BUILD / "resources" / "packages"
EDITIONS = {1: "lookalike_media_v3_compute_v1", 3: "lookalike_media_v3_compute_v3"}
ENV = {}
CONFIG = json.dumps({"modelEvaluation": {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["JACCARD",
                                                                                            "DISTANCE_TO_EMBEDDING"]},
                     "enableDebugMode": False})
ACTIVATED = json.dumps({"advertiser_manifest_hash": "abc", "activated_audiences": [
    {"audience_type": "shoes", "reach": 10, "is_published": True},
    {"audience_type": "bags", "reach": 5, "is_published": False},
    {"audience_type": "shoes", "reach": 10.0, "is_published": True}]})
INSIGHTS_INPUTS = ["ingest_audiences", "ingest_matching", "ingest_segments", "ingest_demographics",
                   "compute_relevant_users"]


def csv_inputs():
    users = datasets.user_ids(800)
    matching = datasets.matching(users, seed=1, ids_per_user=(1, 1))
    audiences = datasets.audiences(matching, ["shoes", "bags"], seed=1, share=0.3)
    return {name: "".join(",".join(map(str, row)) + "\n" for row in table) for name, table in (
        ("matching", matching), ("audiences", audiences),
        ("segments", datasets.segments(users, ["sports", "news", "travel"], seed=2)),
        ("demographics", datasets.demographics(users, seed=3)))}


class Room:
    """The results of a room's computations so far, by computation name."""

    def __init__(self, case, compute, tmp):
        self.case, self.compute, self.tmp = case, compute, pathlib.Path(tmp)
        self.archive = (PACKAGES / f"{EDITIONS[compute]}.tar.gz").read_bytes()
        self.results = {}

    def script(self, name):
        for path in (VIEWS / f"{name}_script.py", SCRIPTS / f"v{self.compute}" / f"{name}_script.py"):
            if path.exists():
                return path.read_text()
        return (SCRIPTS / "v1" / f"{name}_script.py").read_text()

    def run(self, name, inputs=(), files=None, package=True, fails=False, script=None):
        if package:
            files = dict(files or {}, **{"lumq_media_dcr.tar.gz": self.archive, "lm_dcr_config.json": CONFIG})
        keep = self.tmp / name
        run = run_computation(self.case, script or self.script(name), self.results, inputs, files, ENV, fails, keep)
        if fails:
            return run
        self.results[name] = keep
        return keep


def read_json(path):
    return json.loads(path.read_text())


def names(folder):
    return sorted(p.name for p in folder.iterdir())


def audiences_of(segments):
    """Per audience its name, reach and aggregations with their columns, without ids and rows."""
    return [(a["audience_type"], a.get("reach"), [(g["aggregation"], g["columns"]) for g in a["aggregations"]])
            for a in segments["audiences"]]


@needs_namespace
class ComputeRoomCase(unittest.TestCase):
    expected_seconds = 20  # each compute version's room
    compute = None

    def run_room(self, tmp):
        """Every computation of the room; returns the room and its overlap insights."""
        room = Room(self, self.compute, tmp)
        csv = csv_inputs()
        duplicated = csv["audiences"] + csv["audiences"].split("\n", 1)[0] + "\n"
        audiences = room.run("ingest_audiences", files={"audiences/dataset.csv": duplicated})
        self.assertEqual(read_json(audiences / "report.json")["audiences"]["num_deduplicated_rows"], 1)
        self.assertEqual(names(audiences), ["audiences.db", "report.json", "timer_report.csv"])
        room.run("ingest_matching", ["ingest_audiences"], {"matching": csv["matching"]})
        room.run("ingest_segments", files={"segments": csv["segments"]})
        room.run("ingest_demographics", files={"demographics": csv["demographics"]})
        self.assertEqual(names(room.run("ingest_embeddings", files={"embeddings": ""})), [])
        room.run("compute_relevant_users", ["ingest_segments", "ingest_embeddings"])
        overlap = room.run("overlap_basic", ["compute_relevant_users", "ingest_audiences", "ingest_matching"])
        self.assertEqual(names(overlap), ["overlap.db", "timer_report.csv"])
        insights = room.run("consentless_overlap_insights", INSIGHTS_INPUTS)
        self.assertEqual(names(insights), ["overlap.json", "segments.json", "timer_report.csv"])
        training = room.run("prepare_training_data", ["compute_relevant_users", "ingest_segments", "ingest_matching",
                                                      "ingest_embeddings", "ingest_demographics", "overlap_basic"])
        self.assertNotIn("db.db", names(training))
        scored = room.run("score_users", ["prepare_training_data"])
        entries = read_json(scored / "scored_users.json")["scored_users"]
        self.assertEqual([(e["audience_type"], e["num_users"], e["publisher_population_size"]) for e in entries],
                         [("bags", 240, 800), ("shoes", 240, 800)])
        self.assertEqual(sorted(entries[0]["model_quality"]["pre_merge"]), ["roc_curve"])
        # Without embeddings the distance to the embedding baseline yields nothing.
        self.assertEqual(sorted(entries[0]["model_quality"]["post_merge"]), ["jaccard"])
        quality = room.run("retrieve_model_quality_report", ["score_users"])
        self.assertEqual([r["audience_type"] for r in read_json(quality / "model_quality.json")["reports"]],
                         ["bags", "shoes"])
        created = room.run("create_activated_audiences", ["score_users"], {"activated_audiences.json": ACTIVATED})
        index = read_json(created / "activated_audience_users.json")["activated_audiences"]
        # The repeated (shoes, 10.0) gives no second list.
        self.assertEqual([(e["audience_type"], e["reach"], e["num_users"], e["users_file"]) for e in index],
                         [("shoes", 10, 80, "users_0.csv"), ("bags", 5, 40, "users_1.csv")])
        requested = {"activated_audiences.json": ACTIVATED,
                     "requested_audience.json": json.dumps({"audienceType": "shoes", "reach": 10.0})}
        download = room.run("get_lookalike_audience", ["create_activated_audiences"], requested)
        self.assertEqual((download / "audience_users.csv").read_text(), (created / "users_0.csv").read_text())
        refused = room.run("get_lookalike_audience", ["create_activated_audiences"],
                           dict(requested, **{"requested_audience.json": '{"audienceType": "bags", "reach": 5}'}),
                           fails=True)
        self.assertIn("The requested (audience, reach) is not in the list of published audiences", refused.stderr)
        sizes = read_json(room.run("compute_audience_sizes", ["score_users"]) / "audience_sizes.json")["audience_sizes"]
        self.assertEqual([(s["reach"], s["size"]) for s in sizes if s["audience_type"] == "bags"],
                         [(r, 8 * r) for r in range(1, 31)])
        modelled = room.run("modelled_audience_insights", ["create_activated_audiences", "ingest_segments",
                                                           "ingest_demographics", "compute_relevant_users"])
        self.assertNotIn("db.db", names(modelled))
        self.assertEqual([(a["audience_type"], a["reach"]) for a in read_json(modelled / "segments.json")["audiences"]],
                         [("bags", 5.0), ("shoes", 10.0)])
        view = room.run("modelled_audience_insights_view", ["modelled_audience_insights"],
                        {"activated_audiences.json": ACTIVATED}, package=False)
        self.assertEqual([a["audience_type"] for a in read_json(view / "segments.json")["audiences"]], ["shoes"])
        listed = room.run("view_activated_audiences", files={"activated_audiences.json": ACTIVATED}, package=False)
        self.assertEqual(read_json(listed / "activated_audiences.json"), json.loads(ACTIVATED))
        published = room.run("view_published_activated_audiences", package=False)
        self.assertEqual(read_json(published / "activated_audiences.json"),
                         {"advertiser_manifest_hash": None, "activated_audiences": []})
        return room, insights


class ComputeV1Room(ComputeRoomCase):
    """Compute v1 (and v2, which carries the same scripts and archive): counts rounded to buckets of 100."""
    compute = 1

    def test_every_computation(self):
        with tempfile.TemporaryDirectory() as tmp:
            room, insights = self.run_room(tmp)
            statistics = read_json(insights / "overlap.json")
            self.assertEqual(list(statistics), ["overlap_statistics"])
            for entry in statistics["overlap_statistics"]:
                self.assertEqual((entry["advertiser_size"] % 100, entry["overlap_size"] % 100), (0, 0))
            segments = read_json(insights / "segments.json")
            self.assertEqual([a[0] for a in audiences_of(segments)], ["bags", "shoes"])
            for audience in segments["audiences"]:
                for aggregation in audience["aggregations"]:
                    for row in aggregation["rows"]:
                        # addressable_audience_size and count_users_overlap, both rounded.
                        self.assertEqual((row[-2] % 100, row[-1] % 100), (0, 0))
                        self.assertGreaterEqual(row[-1], 100)
            # Compute v3's insights scripts ask for noise, which this package does not know.
            room.run("consentless_overlap_insights_noisy", INSIGHTS_INPUTS, fails=True,
                     script=(SCRIPTS / "v3" / "consentless_overlap_insights_script.py").read_text())


class ComputeV3Room(ComputeRoomCase):
    """Compute v3: noisy counts seeded from the task, and the publisher total in overlap.json."""
    compute = 3

    def test_every_computation(self):
        with tempfile.TemporaryDirectory() as tmp:
            room, insights = self.run_room(tmp)
            statistics = read_json(insights / "overlap.json")
            self.assertEqual(list(statistics), ["overlap_statistics", "total_publisher"])
            self.assertLess(abs(statistics["total_publisher"] - 800), 100)
            # The same task on the same data draws the same noise.
            again = room.run("consentless_overlap_insights_again", INSIGHTS_INPUTS,
                             script=room.script("consentless_overlap_insights"))
            self.assertEqual(read_json(again / "overlap.json"), statistics)
            self.assertEqual([a[2] for a in audiences_of(read_json(again / "segments.json"))],
                             [a[2] for a in audiences_of(read_json(insights / "segments.json"))])
            # The rounded insights of compute v1 on the same inputs list the same audiences, aggregations
            # and columns.
            rounded = Room(self, 1, pathlib.Path(tmp) / "v1")
            rounded.results = room.results
            v1 = rounded.run("consentless_overlap_insights_v1", INSIGHTS_INPUTS,
                             script=rounded.script("consentless_overlap_insights"))
            self.assertEqual(audiences_of(read_json(v1 / "segments.json")),
                             audiences_of(read_json(insights / "segments.json")))
            self.assertEqual([e["audience_type"] for e in read_json(v1 / "overlap.json")["overlap_statistics"]],
                             [e["audience_type"] for e in statistics["overlap_statistics"]])


if __name__ == "__main__":
    unittest.main()
