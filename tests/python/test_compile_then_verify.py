"""A compile's own outputs verify: every data science room of the tests' samples (room_samples.py)
that compiles verifies from its outputs, and a value that the definition written back could not
hold (a 32-bit float beyond its range, written back as null) is refused at compile time."""

import copy
import json
import unittest

import _tessel_py as m
import room_samples
from data_science_rooms import commit_body, computation, failure, initial_pin, raw_leaf, room
from data_science_v9_nodes import environment, script
from versions import DATA_SCIENCE_VERSIONS

RATIO = "extraChunkCacheSizeToAvailableMemoryRatio"


def synthetic(value):
    return computation("y", "Synth", "syntheticData", {
        "staticContentSpecificationId": "static", "synthSpecificationId": "worker", "columns": [], "dependency": "r",
        "outputOriginalDataStatistics": False, "epsilon": value, "enableLogsOnError": False,
        "enableLogsOnSuccess": False})


def with_ratio(node, value, place):
    node = copy.deepcopy(node)
    payload = node["kind"]["computation"]["kind"]
    for key in place:
        payload = payload[key]
    payload[RATIO] = value
    return node


V9_PYTHON = {"python": {"customVirtualEnvironmentId": None}}
# field: (the versions that have it, the node that holds it with a value); every 32-bit float of
# a data science definition.
FLOAT_FIELDS = {
    "epsilon": (DATA_SCIENCE_VERSIONS, synthetic),
    RATIO + " of a script": (DATA_SCIENCE_VERSIONS[:DATA_SCIENCE_VERSIONS.index(9)],
                             lambda value: with_ratio(script("s", "S", "python"), value, ["scripting"])),
    RATIO + " of a V9 script": (DATA_SCIENCE_VERSIONS[DATA_SCIENCE_VERSIONS.index(9):],
                                lambda value: with_ratio(script("s", "S", V9_PYTHON), value, ["scripting"])),
    RATIO + " of an environment": (DATA_SCIENCE_VERSIONS[DATA_SCIENCE_VERSIONS.index(9):],
                                   lambda value: with_ratio(environment("e", memory=64), value,
                                                            ["environment", "kind", "python"])),
}
BEYOND = [1e39, 3.4028236e38, -1e39, 1e308]
WITHIN = [3.4028235e38, -3.4028235e38, 1e-50, 0.5]


def verified(test, output):
    test.assertEqual(m.verify_data_room(output.data_room, output.commits, output.high_level),
                     output.high_level.decode())


class CompileThenVerify(unittest.TestCase):
    def check_samples(self, samples):
        compiled = 0
        for label, version, text in samples:
            try:
                output = m.compile_data_science_data_room(text)
            except OSError:
                continue
            compiled += 1
            with self.subTest(label=label, version=version):
                verified(self, output)
        return compiled

    def test_every_kind_of_every_version(self):
        samples = list(room_samples.matrix_rooms()) + list(room_samples.every_kind_rooms())
        self.assertGreater(self.check_samples(samples), len(samples) * 9 // 10)

    def test_random_rooms(self):
        self.assertGreater(self.check_samples(room_samples.random_data_science_rooms()), room_samples.RANDOM_ROOMS // 2)

    def test_floats_beyond_the_32_bit_range_are_refused_where_the_room_or_a_commit_holds_them(self):
        for field, (versions, node) in FLOAT_FIELDS.items():
            name = field.split(" ")[0]
            refusal = f"Failed to compile: The value of `{name}` is beyond the 32-bit float range " \
                      "(-3.4028235e38 to 3.4028235e38)"
            for version in (versions[0], versions[-1]):
                for value in BEYOND + WITHIN:
                    with self.subTest(field=field, version=version, value=value):
                        nodes = [raw_leaf("r", "R"), node(value)]
                        static = room(version, nodes)
                        start = m.compile_data_science_data_room(room(version, nodes[:1], commits=[]))
                        commit = json.dumps({f"v{version}": commit_body("c", nodes[1], initial_pin())})
                        if value in BEYOND:
                            self.assertEqual(failure(self, m.compile_data_science_data_room, static), refusal)
                            self.assertEqual(failure(self, m.compile_data_science_commit, commit,
                                                     start.commit_context), refusal)
                        else:
                            verified(self, m.compile_data_science_data_room(static))
                            m.compile_data_science_commit(commit, start.commit_context)


if __name__ == "__main__":
    unittest.main()
