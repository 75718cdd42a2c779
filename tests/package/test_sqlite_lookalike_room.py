"""The generated scripts of lookalike media rooms v0, v1 and v2 (and so compute v0) run one after the other as the room's
computations, each in its own namespace (runner.Sandbox) over the outputs of those it
depends on and the archive of its room version: ingestion, relevant users, overlap, insights,
scoring, activation, the audience download and sizes, and the three views."""

import json
import pathlib
import tempfile
import unittest

import datasets
from editions import BUILD, SOURCE
from runner import needs_namespace, run_computation

# The scripts assembled from templates by the build, and the plain ones (the views, v0's alone).
SCRIPTS = BUILD / "resources" / "lookalike_media"
VIEWS = SOURCE / "resources" / "lookalike_media" / "v0"
EDITIONS = {0: ("lookalike_media_v0", "0.1.0"), 1: ("lookalike_media_v1", "0.2.0"), 2: ("lookalike_media_v2", "0.3.0")}
ENV = {"LOG_LEVEL": "WARNING"}


class Room:
    """The results of a room's computations so far, by computation name."""

    def __init__(self, case, version, tmp):
        self.case, self.version, self.tmp = case, version, tmp
        edition, build = EDITIONS[version]
        self.archive_name = f"lumq_media_dcr-{build}.tar.gz"
        self.archive = (BUILD / "resources" / "packages" / f"{edition}.tar.gz").read_bytes()
        self.results = {}

    def script(self, name):
        path = VIEWS / name
        return (path if path.exists() else SCRIPTS / f"v{self.version}" / name).read_text()

    def run(self, name, script, inputs=(), files=None, package=True, fails=False):
        files = dict(files or {}, **({self.archive_name: self.archive} if package else {}))
        keep = self.tmp / f"v{self.version}" / name
        run = run_computation(self.case, self.script(script), self.results, inputs, files, ENV, fails, keep)
        if fails:
            return run
        self.results[name] = keep
        return keep


def read_json(path):
    return json.loads(path.read_text())


def rows(segments):
    """The insights without their random aggregation ids."""
    return [(a["audience_type"], [(g["aggregation"], g["columns"], g["rows"]) for g in a["aggregations"]])
            for a in segments["audiences"]]


@needs_namespace
class RoomRun(unittest.TestCase):
    def test_every_computation_of_every_version(self):
        users = datasets.user_ids(800)
        matching = datasets.matching(users, seed=1, ids_per_user=(1, 1))
        audiences = datasets.audiences(matching, ["shoes", "bags"], seed=1, share=0.3)
        csv = {name: "".join(",".join(map(str, row)) + "\n" for row in table) for name, table in (
            ("matching", matching), ("audiences", audiences),
            ("segments", datasets.segments(users, ["sports", "news", "travel"], seed=2)),
            ("demographics", datasets.demographics(users, seed=3)))}
        activated = json.dumps({"advertiser_manifest_hash": "abc", "activated_audiences": [
            {"audience_type": "shoes", "reach": 10, "is_published": True},
            {"audience_type": "bags", "reach": 5, "is_published": False}]})
        with tempfile.TemporaryDirectory() as tmp:
            results = {}
            for version in EDITIONS:
                with self.subTest(version=version):
                    results[version] = self.run_room(Room(self, version, pathlib.Path(tmp)), csv, activated)
            # From v1 on the insights are computed alike: the same rows, whichever way the ids were ingested.
            self.assertEqual(results[1], results[2])

    def ingest_matching(self, room, csv):
        """The name of the step holding matching.db: one step before v2, audiences and matching ids apart from v2."""
        if room.version < 2:
            room.run("ingest_matching_info", "ingest_matching_info_script.py",
                     files={"audiences/dataset.csv": csv["audiences"], "matching": csv["matching"]})
            return "ingest_matching_info", ["ingest_matching_info"]
        audiences = room.run("ingest_audiences", "ingest_audiences_script.py",
                             files={"audiences/dataset.csv": csv["audiences"] + csv["audiences"].split("\n", 1)[0] + "\n"})
        self.assertEqual(read_json(audiences / "report.json")["audiences"]["num_deduplicated_rows"], 1)
        room.run("ingest_matching", "ingest_matching_script.py", ["ingest_audiences"], {"matching": csv["matching"]})
        return "ingest_matching", ["ingest_audiences", "ingest_matching"]

    def run_room(self, room, csv, activated):
        """Runs every computation; returns what versions from v1 on agree on: the insights rows."""
        matching, advertiser = self.ingest_matching(room, csv)
        room.run("ingest_segments", "ingest_segments_script.py", files={"segments": csv["segments"]})
        room.run("ingest_demographics", "ingest_demographics_script.py", files={"demographics": csv["demographics"]})
        self.assertEqual(list(room.run("ingest_embeddings", "ingest_embeddings_script.py").iterdir()), [])
        room.run("compute_relevant_users", "compute_relevant_users_script.py",
                 ["ingest_embeddings", "ingest_segments"])
        overlap = room.run("overlap_basic", "overlap_basic_script.py", advertiser + ["compute_relevant_users"])
        self.assertEqual(sorted(p.name for p in overlap.iterdir()),
                         ["overlap.db", "overlap.json"] if room.version == 0 else ["overlap.db"])
        insights = room.run("consentless_overlap_insights", "consentless_overlap_insights_script.py",
                            ["compute_relevant_users", "ingest_demographics", "ingest_segments"] + advertiser)
        self.assertEqual(sorted(p.name for p in insights.iterdir()), ["overlap.json", "segments.json"])
        scored = room.run("score_users", "score_users_script.py",
                          ["ingest_demographics", "ingest_segments", "ingest_embeddings", "compute_relevant_users",
                           matching, "overlap_basic"])
        self.assertEqual([e["num_users"] for e in read_json(scored / "scored_users.json")["scored_users"]], [240, 240])
        created = room.run("create_activated_audiences", "create_activated_audiences_script.py", ["score_users"],
                           {"activated_audiences.json": activated})
        self.assertEqual(len(read_json(created / "activated_audience_users.json")["activated_audiences"]), 2)
        requested = {"activated_audiences.json": activated,
                     "requested_audience.json": json.dumps({"audienceType": "shoes", "reach": 10.0})}
        download = room.run("get_lookalike_audience", "get_lookalike_audience_script.py",
                            ["create_activated_audiences"], requested)
        self.assertEqual(len((download / "audience_users.csv").read_text().split()), 80)
        refused = room.run("get_lookalike_audience", "get_lookalike_audience_script.py", ["create_activated_audiences"],
                           dict(requested, **{"requested_audience.json": '{"audienceType": "bags", "reach": 5}'}),
                           fails=True)
        self.assertIn("The requested (audience, reach) is not in the list of published audiences", refused.stderr)
        sizes = room.run("compute_audience_sizes", "compute_audience_sizes_script.py", ["score_users"])
        self.assertEqual(read_json(sizes / "audience_sizes.json")["audience_sizes"][0],
                         {"audience_type": "bags", "reach": 1, "size": 8})
        modelled = room.run("modelled_audience_insights", "modelled_audience_insights_script.py",
                            ["create_activated_audiences", "ingest_segments", "ingest_demographics",
                             "compute_relevant_users"])
        self.assertEqual([(a["audience_type"], a["reach"]) for a in read_json(modelled / "segments.json")["audiences"]],
                         [("bags", 5.0), ("shoes", 10.0)])
        view = room.run("modelled_audience_insights_view", "modelled_audience_insights_view_script.py",
                        ["modelled_audience_insights"], {"activated_audiences.json": activated}, package=False)
        self.assertEqual([a["audience_type"] for a in read_json(view / "segments.json")["audiences"]], ["shoes"])
        listed = room.run("view_activated_audiences", "view_activated_audiences_script.py",
                          files={"activated_audiences.json": activated}, package=False)
        self.assertEqual(read_json(listed / "activated_audiences.json"), json.loads(activated))
        published = room.run("view_published_activated_audiences", "view_published_activated_audiences_script.py",
                             package=False)
        self.assertEqual(read_json(published / "activated_audiences.json"),
                         {"advertiser_manifest_hash": None, "activated_audiences": []})
        return rows(read_json(insights / "segments.json")), read_json(insights / "overlap.json")


if __name__ == "__main__":
    unittest.main()
