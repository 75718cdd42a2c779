"""Compiled KD media rooms run end to end: every package script of the room (all features on,
lookalike and remarketing with rule-based audiences) runs in the room runner (room_run, root
only) in dependency order, over the outputs of the nodes it mounts, with the room's own archive,
on real Spark through the package's `spark_session` (v7's with "SPARK_MEMORY" set).

A validation node's output stands in as its dataset in Parquet with the dataset's columns, every
column text. One scope of embeddings and one advertiser audience type keep the four models of
the model evaluation to one fit each."""

import json
import pathlib
import tempfile
import unittest

import pyarrow as pa
import pyarrow.parquet as pq

import compiled_rooms
import kd_package
import kd_spark_fixture as fixture
from editions import BUILD
from room_run import Room
from runner import Sandbox, SparkHost, needs_namespace

ENCLAVE = {"id": "e", "attestationProtoBase64": "AA==", "workerProtocol": 2}
FEATURES = ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES",
            "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"]
ENV = {}
COLUMNS = {"matching": ["user_id", "matching_id"], "segments": ["user_id", "segment"],
           "demographics": ["user_id", "age", "gender"], "audiences": ["matching_id", "audience_type"]}
SHOES = {"id": "shoes", "kind": "advertiser", "audience_type": "shoes"}
RULE_BASED = {"id": "r", "kind": "rulebased", "source_ref": "shoes", "combine": None,
              "filters": {"boolean_op": "and",
                          "filters": [{"attribute": "segments", "operator": "not_empty", "values": []}]}}
LOOKALIKE = {"id": "l", "kind": "lookalike", "source_ref": "shoes", "reach": 10}
PUBLISHED = {"name": "n", "status": "published"}
PARAMETERS = {
    "generate_audience.json": {"target_ref": "r", "audiences": [SHOES, RULE_BASED]},
    "lal_audience.json": {"target_ref": "l", "audiences": [LOOKALIKE, SHOES]},
    "audiences.json": {"version": "v1", "audiences": [dict(a, mutable=PUBLISHED) for a in (SHOES, RULE_BASED,
                                                                                              LOOKALIKE)]},
}


def compute(version):
    value = {"id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
             "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": ["o@x"],
             "agencyEmails": ["g@x"], "matchingIdFormat": "STRING", "authenticationRootCertificatePem": "pem",
             "driverEnclaveSpecification": ENCLAVE, "pythonEnclaveSpecification": dict(ENCLAVE, id="python")}
    if version >= 2:
        value["dataPartnerEmails"] = ["d@x"]
    return value


def csv_text(rows):
    return "".join(",".join(map(str, row)) + "\n" for row in rows)


def leaves():
    """The room's datasets as uploaded: one scope of embeddings, one audience type."""
    return {"matching": csv_text(fixture.matching_rows()), "segments": csv_text(fixture.segment_rows()),
            "demographics": csv_text(fixture.demographic_rows()),
            "embeddings": csv_text(r for r in fixture.embedding_rows() if r[1] == fixture.SCOPES[0]),
            "audiences": csv_text(r for r in fixture.audience_rows() if r[1] == "shoes"),
            **{name: json.dumps(value) for name, value in PARAMETERS.items()}}


def validated(dataset, text, folder):
    """A validation node's output: the dataset as "dataset.parquet", every column text."""
    rows = [line.split(",") for line in text.splitlines()]
    columns = COLUMNS[dataset]
    table = pa.table({c: pa.array([r[i] or None for r in rows], pa.string()) for i, c in enumerate(columns)})
    pq.write_table(table, folder / "dataset.parquet")


def read_json(path):
    with open(path) as f:
        return json.load(f)


class KdRoomCase:
    """A room of compute `version`; its model evaluation reports `models`."""
    expected_seconds = 85  # each version's room runs end to end
    version = None
    models = None
    metadata = None  # the suffix of the ingested embeddings' metadata file
    env = ENV

    @needs_namespace
    def test_every_script_of_the_room(self):
        nodes = compiled_rooms.compile_room("compile_kd_media_dcr_serialized", {"v0": {
            "features": FEATURES, "consumes": {"optional": [], "required": None},
            "compute": {f"v{self.version}": compute(self.version)}}})
        contents = leaves()
        with tempfile.TemporaryDirectory(prefix="tessel-kd-room-") as tmp, SparkHost(self.env) as host:
            outputs = Room(self, nodes, pathlib.Path(tmp), contents,
                           lambda leaf, folder: validated(leaf, contents[leaf], folder), self.env, host).run_all()
            self.check(outputs)

    def check(self, outputs):
        shoes = fixture.overlap_users("shoes")
        overlap = read_json(outputs["compute_overlap_statistics"] / "overlap.json")["overlap_statistics"]
        self.assertEqual([o["audience_type"] for o in overlap], ["shoes"])
        insights = read_json(outputs["compute_insights"] / "segments.json")
        self.assertEqual([a["audience_type"] for a in insights["audiences"]], ["shoes"])
        self.assertIn("attributes", read_json(outputs["get_data_attributes"] / "attributes.json"))
        created = read_json(outputs["create_audience_user_list"] / "users.metadata.json")["size"]
        # The rule-based audience (the shoes users with segments) is also the lookalike model's seed.
        seed = shoes & set(fixture.segments_of())
        self.assertEqual(created, len(seed))
        for download in ("get_audience_user_list_for_publisher", "get_audience_user_list_for_advertiser"):
            listed = (outputs[download] / "audience_users.csv").read_text().split()
            self.assertEqual(set(listed), seed, download)
        lookalike = (outputs["get_audience_user_list_for_publisher_lal"] / "audience_users.csv").read_text().split()
        self.assertEqual(len(lookalike), read_json(outputs["create_audience_user_list_lal"] / "users.metadata.json")["size"])
        self.assertTrue(lookalike)
        self.assertEqual(read_json(outputs["estimate_audience_size_for_publisher"] / "audience_size.json"),
                         {"audience_size": int(round(created / 100) * 100)})
        statistics = read_json(outputs["get_lookalike_audience_statistics_id"] / "lookalike_audience.json")
        self.assertTrue(statistics["filtered_audiences"])
        evaluation = read_json(outputs["score_users_for_model_evaluation"] / "model_quality.json")
        self.assertEqual(sorted(evaluation["model_quality_by_audience_type"]["shoes"]), sorted(self.models))
        report = read_json(outputs["retrieve_model_quality_report"] / "model_quality.json")
        self.assertEqual([m["name"] for m in report["models"]], self.models)
        self.assertIn(f"embeddings{self.metadata}", [p.name for p in outputs["ingest_embeddings"].iterdir()])


class KdRoomV0Test(KdRoomCase, unittest.TestCase):
    version = 0
    models = ["XGB", "LOGIT", "KNN"]
    metadata = ".ingest-metadata.json"


class KdRoomV1Test(KdRoomV0Test):
    version = 1


class KdRoomV2Test(KdRoomCase, unittest.TestCase):
    version = 2
    models = ["XGB", "LOGIT", "KNN", "HOWSO"]
    metadata = ".ingest-metadata.json"


class KdRoomV4Test(KdRoomCase, unittest.TestCase):
    version = 4
    models = ["XGB", "LOGIT", "KNN", "HOWSO"]
    metadata = ".dataset-metadata.json"


class KdRoomV7Test(KdRoomCase, unittest.TestCase):
    version = 7
    models = ["XGB", "LOGIT", "KNN", "HOWSO"]
    metadata = ".dataset-metadata.json"
    env = dict(ENV, SPARK_MEMORY=str(2 * 1024 ** 3))


class AdvertiserTargetRefusalTest(unittest.TestCase):
    """The download scripts of v1 on refuse an advertiser target in a room without remarketing,
    before any Spark session starts."""

    @needs_namespace
    def test_an_advertiser_target_without_remarketing(self):
        config = {"enableDebugMode": False, "enableInsights": True, "enableLookalikeAudiences": True,
                  "enableRuleBasedAudiences": True, "enableRemarketing": False,
                  "enableHideAbsoluteAudienceSizes": False}
        scripts = BUILD / "resources" / "kd_media"
        for folder, edition in (("v1", "kd_media_v1"), ("v2", "kd_media_v4"), ("v7", "kd_media_v7")):
            for script, payload in (("get_audience_user_list_for_publisher_lal", "lal_audience.json"),
                                    ("get_audience_user_list_for_advertiser", "generate_audience.json")):
                with self.subTest(script=f"{folder}/{script}"), Sandbox() as sandbox:
                    sandbox.add_input("lumq_media_dcr.tar.gz", kd_package.archive(edition).read_bytes())
                    sandbox.add_input("config.json", json.dumps(config))
                    sandbox.add_input(payload, json.dumps({"target_ref": "shoes", "audiences": [SHOES]}))
                    run = sandbox.run((scripts / folder / f"{script}.py").read_text())
                    self.assertEqual(run.returncode, 1, run.stderr[-2000:])
                    self.assertTrue(run.stderr.endswith("SafeError: Target audience is of type advertiser, but "
                                                        "remarketing is not allowed in this DCR\n"), run.stderr[-2000:])
                    self.assertEqual(list(sandbox.output.iterdir()), [])


if __name__ == "__main__":
    unittest.main()
