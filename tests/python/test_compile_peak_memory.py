"""A media room of many participants is mostly their user permissions, each holding all that its
role gets: a KD media v7 room grows to about 280 times its input. The compile functions write
each user permission straight into the result, so that a compile's peak memory stays close to the
room it returns (it was 3.3 times the room while the permissions were all built first)."""

import os
import subprocess
import sys
import unittest

# AddressSanitizer keeps freed memory in quarantine and pads every block: no peak of a plain run.
SANITIZED = os.environ.get("TESSEL_SANITIZE") == "1"

# Run in a fresh process, whose peak resident size before the compile is its input's.
CHILD = r"""
import json, resource, sys
import _tessel_py as m
import lookalike_compute_rooms, media_insights_rooms

family, count = sys.argv[1], int(sys.argv[2])


def emails(role):
    return [f"{role}{i}@example.com" for i in range(count)]


participants = {"mainPublisherEmail": "p0@example.com", "mainAdvertiserEmail": "a0@example.com",
                "publisherEmails": emails("p"), "advertiserEmails": emails("a"), "observerEmails": emails("o"),
                "agencyEmails": emails("g")}
if family == "KD media v7":
    enclave = {"id": "e", "attestationProtoBase64": "AA==", "workerProtocol": 2}
    compute = dict(participants, id="room", name="Room", dataPartnerEmails=emails("d"), matchingIdFormat="STRING",
                   authenticationRootCertificatePem="pem", driverEnclaveSpecification=enclave,
                   pythonEnclaveSpecification=dict(enclave, id="python"))
    features = ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES",
                "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_DATA_PARTNER", "ENABLE_DEBUG_MODE"]
    compile, text = m.compile_kd_media_dcr_serialized, json.dumps({"v0": {
        "features": features, "consumes": {"optional": [], "required": None}, "compute": {"v7": compute}}})
elif family == "media insights v5":
    compile = m.compile_media_insights_dcr_serialized
    text = media_insights_rooms.dcr(5, media_insights_rooms.ALL_FEATURES, dataPartnerEmails=[], **participants)
else:
    compute = dict(lookalike_compute_rooms.COMPUTE, **participants)
    compile, text = m.compile_lookalike_media_data_room_serialized, json.dumps({"v3": {
        "features": lookalike_compute_rooms.COMPUTE_FEATURES, "consumes": lookalike_compute_rooms.CONSUMES,
        "compute": {"v1": compute}}})
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
room = compile(text)
grown = (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) * 1024
print(len(text), len(room), grown)
"""


@unittest.skipIf(SANITIZED, "a sanitized process has no plain peak")
class CompilePeakMemoryTest(unittest.TestCase):
    def test_the_peak_of_a_media_compile_stays_close_to_its_room(self):
        here = os.path.dirname(os.path.abspath(__file__))
        env = dict(os.environ, PYTHONPATH=os.pathsep.join([here, os.environ["PYTHONPATH"]]))
        for family, count in [("KD media v7", 1000), ("media insights v5", 20000), ("lookalike media compute v1", 4000)]:
            with self.subTest(family):
                run = subprocess.run([sys.executable, "-c", CHILD, family, str(count)], cwd=here, env=env,
                                     capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
                given, room, grown = map(int, run.stdout.split())
                self.assertGreater(room, 10 * given)  # a room of mostly user permissions
                self.assertLessEqual(grown, 1.3 * room, f"{grown / room:.2f} times the room")


if __name__ == "__main__":
    unittest.main()
