"""A compiled data lab room of compute version v13 with all four datasets runs end to end in the
room runner (room_run), on one Spark JVM: its nodes of the KD generation's package,
which are its statistics node alone (test_data_lab_statistics_rooms.PackageNodesTest), run over
the validated datasets of data_lab_statistics_cases, through the package's own `spark_session`
with "SPARK_MEMORY" set, and give what the package's statistics give of those datasets."""

import json
import pathlib
import tempfile
import unittest

import compiled_rooms
from data_lab_statistics_cases import all_datasets_result, ordered_counts, write_table
from room_run import Room
from runner import SparkHost, needs_namespace

ENCLAVE = {"id": "e", "attestationProtoBase64": "AA==", "workerProtocol": 2}
FLAGS = [{"name": name, "details": {"type": "DATASET"}} for name in ("SEGMENTS_DATA", "DEMOGRAPHICS_DATA",
                                                                      "EMBEDDINGS_DATA")]
ENV = {"SPARK_MEMORY": str(2 * 1024 ** 3)}


def data_lab():
    compute = {"id": "lab", "name": "Lab", "publisherEmail": "p@x", "numEmbeddings": 10, "matchingIdFormat": "STRING",
               "matchingIdHashingAlgorithm": None, "authenticationRootCertificatePem": "pem",
               "driverEnclaveSpecification": ENCLAVE, "pythonEnclaveSpecification": dict(ENCLAVE, id="python")}
    return {"v0": {"features": [], "provides": {"optional": FLAGS, "required": []}, "compute": {"v13": compute}}}


def validated(dataset, folder):
    """The validation node's output: the dataset's table of the statistics cases."""
    write_table(folder / "dataset.parquet", dataset)


class DataLabV13RoomTest(unittest.TestCase):
    @needs_namespace
    def test_every_script_of_the_room(self):
        nodes = compiled_rooms.compile_room("compile_data_lab_serialized", data_lab())
        with tempfile.TemporaryDirectory(prefix="tessel-data-lab-room-") as tmp, SparkHost(ENV) as host:
            # No leaf reaches a script: each dataset comes through its validation.
            room = Room(self, nodes, pathlib.Path(tmp), {}, validated, ENV, host)
            outputs = room.run_all()
            statistics = outputs["publisher_data_statistics"]
            self.assertEqual(sorted(p.name for p in statistics.iterdir()), ["statistics.json", "timer_report.csv"])
            result = json.loads((statistics / "statistics.json").read_text())
        self.assertEqual(ordered_counts(result), all_datasets_result(filtered_matching=2))


if __name__ == "__main__":
    unittest.main()
