"""A media room of many participants is mostly their user permissions, each holding all that its
role gets: a KD media v7 room grows to about 280 times its input. The compile functions write
each user permission straight into the result, so that a compile's peak memory stays close to the
room it returns (it was 3.3 times the room while the permissions were all built first)."""

import os
import subprocess
import sys
import unittest

# AddressSanitizer keeps freed memory in quarantine and pads every block: a sanitized process has
# no peak of a plain run, so the sanitizer tree leaves the file out.
SANITIZER_TREE = False

# Defines room(family, count): `compile` and `text` of the room of `count` participants of a media `family` (of
# `count` tables for "data science"), in a fresh process.
ROOM = r"""
import ctypes, json, resource, sys
import _tessel_py as m
import data_science_rooms, lookalike_compute_rooms, media_insights_rooms


def emails(role, count):
    return [f"{role}{i}@example.com" for i in range(count)]


def room(family, count):
    participants = {"mainPublisherEmail": "p0@example.com", "mainAdvertiserEmail": "a0@example.com",
                    "publisherEmails": emails("p", count), "advertiserEmails": emails("a", count),
                    "observerEmails": emails("o", count), "agencyEmails": emails("g", count)}
    if family == "KD media v7":
        enclave = {"id": "e", "attestationProtoBase64": "AA==", "workerProtocol": 2}
        compute = dict(participants, id="room", name="Room", dataPartnerEmails=emails("d", count),
                       matchingIdFormat="STRING", authenticationRootCertificatePem="pem",
                       driverEnclaveSpecification=enclave, pythonEnclaveSpecification=dict(enclave, id="python"))
        features = ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING",
                    "ENABLE_RULE_BASED_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_DATA_PARTNER",
                    "ENABLE_DEBUG_MODE"]
        return m.compile_kd_media_dcr_serialized, json.dumps({"v0": {
            "features": features, "consumes": {"optional": [], "required": None}, "compute": {"v7": compute}}})
    if family == "media insights v5":
        return m.compile_media_insights_dcr_serialized, media_insights_rooms.dcr(
            5, media_insights_rooms.ALL_FEATURES, dataPartnerEmails=[], **participants)
    if family == "data science":
        tables = [data_science_rooms.table_leaf(f"t{i}", f"Table {i}") for i in range(count)]
        owner = {"user": "owner@x.org", "permissions": [{"dataOwner": {"nodeId": f"t{i}"}} for i in range(count)]}
        return (lambda text: m.compile_data_science_data_room(text).data_room,
                data_science_rooms.room(16, tables, [owner]))
    compute = dict(lookalike_compute_rooms.COMPUTE, **participants)
    return m.compile_lookalike_media_data_room_serialized, json.dumps({"v3": {
        "features": lookalike_compute_rooms.COMPUTE_FEATURES, "consumes": lookalike_compute_rooms.CONSUMES,
        "compute": {"v1": compute}}})


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks",
                                                     "fsmblks", "uordblks", "fordblks", "keepcost")]


libc = ctypes.CDLL(None)
libc.mallinfo2.restype = MallInfo2
"""

# The process's peak resident size before the compile is its input's.
PEAK = ROOM + r"""
compile, text = room(sys.argv[1], int(sys.argv[2]))
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
room = compile(text)
grown = (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) * 1024
print(len(text), len(room), grown)
"""

# A loop of compiles, each result kept until the next one is made: the blocks that glibc has mapped apart from its
# heap while a result is held (mallinfo2's hblks), above those held before the call, added up over ten calls.
STEADY = ROOM + r"""
compile, text = room(sys.argv[1], int(sys.argv[2]))
room = None
for _ in range(5):
    room = compile(text)
mapped = 0
for _ in range(10):
    blocks = libc.mallinfo2().hblks
    kept = compile(text)
    mapped += libc.mallinfo2().hblks - blocks
    room = kept
print(len(room), mapped)
"""

# The same for a loop over several rooms (the arguments: family, count, family, count ...), from the smallest to the
# largest, after three rounds: the rooms' sizes in that order, and the blocks mapped over five rounds.
MIXED = ROOM + r"""
rooms = [room(family, int(count)) for family, count in zip(sys.argv[1::2], sys.argv[2::2])]
rooms.sort(key=lambda made: len(made[0](made[1])))
result = None
for _ in range(3):
    for compile, text in rooms:
        result = compile(text)
mapped = 0
for _ in range(5):
    for compile, text in rooms:
        blocks = libc.mallinfo2().hblks
        kept = compile(text)
        mapped += libc.mallinfo2().hblks - blocks
        result = kept
print(*(len(compile(text)) for compile, text in rooms), mapped)
"""


def run_child(script, *rooms):
    """The numbers that `script` prints for `rooms`, each a family and a count."""
    here = os.path.dirname(os.path.abspath(__file__))
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([here, os.environ["PYTHONPATH"]]))
    run = subprocess.run([sys.executable, "-P", "-c", script, *map(str, rooms)], cwd=here, env=env, capture_output=True,
                         text=True, timeout=60)
    if run.returncode != 0:
        raise AssertionError(run.stderr)
    return [int(value) for value in run.stdout.split()]


class CompilePeakMemoryTest(unittest.TestCase):
    def test_the_peak_of_a_media_compile_stays_close_to_its_room(self):
        for family, count in [("KD media v7", 1000), ("media insights v5", 20000), ("lookalike media compute v1", 4000)]:
            with self.subTest(family):
                given, room, grown = run_child(PEAK, family, count)
                self.assertGreater(room, 10 * given)  # a room of mostly user permissions
                self.assertLessEqual(grown, 1.3 * room, f"{grown / room:.2f} times the room")

    def test_a_loop_of_compiles_of_one_room_maps_nothing_new(self):
        # Rooms of 130 kB to 1 MB, past glibc's first mapping threshold (128 KiB): a storage larger than the block
        # that the last result gave back is mapped afresh, and each of its pages faulted in again.
        for family, count in [("KD media v7", 2), ("KD media v7", 30), ("media insights v5", 10),
                              ("media insights v5", 250), ("lookalike media compute v1", 40), ("data science", 100),
                              ("data science", 1000)]:
            with self.subTest(family, count=count):
                room, mapped = run_child(STEADY, family, count)
                self.assertGreater(room, 128 << 10)
                self.assertEqual(mapped, 0, "calls whose result is a block mapped apart from the heap")

    def test_a_loop_over_rooms_each_larger_than_the_last_maps_nothing_new(self):
        # Each media room after a smaller one of its family or another's: its storage is made for its own size, not
        # grown from the last room's into a block mapped afresh.
        *sizes, mapped = run_child(MIXED, "KD media v7", 2, "media insights v5", 10, "KD media v7", 30,
                                   "lookalike media compute v1", 40, "data science", 100)
        self.assertGreater(sizes[0], 128 << 10)
        self.assertEqual(mapped, 0, "calls whose result is a block mapped apart from the heap")


if __name__ == "__main__":
    unittest.main()
