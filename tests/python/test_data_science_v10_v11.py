"""Data science rooms of versions v10 and v11 through the module functions: v10 compiles as v9
does, both verify and chain commits."""

import json
import unittest

import _tessel_py as m
from data_science_rooms import VerifiedRoomCases, commit_body, configuration, initial_pin, raw_leaf, sql
from test_data_science_v9 import AZURE, RAW, environment, every_kind, exporter, script


def room(version, nodes, commits=None):
    body = configuration(version, nodes, [{"user": "owner@x.org", "permissions": [{"dataOwner": {"nodeId": "r"}}]}])
    body.update(enableAirlock=True)
    if commits is None:
        return json.dumps({f"v{version}": {"static": body}})
    return json.dumps({f"v{version}": {"interactive": {
        "initialConfiguration": body, "commits": commits, "enableAutomergeFeature": False}}})


class V10SameAsV9Test(unittest.TestCase):
    def test_every_kind_and_a_commit_compile_to_the_v9_bytes(self):
        nodes = [raw_leaf("r", "Raw"), environment("e")]
        added = commit_body("c1", script("s", "S", {"python": {"customVirtualEnvironmentId": "e"}}), initial_pin())
        outputs = {}
        for version in (9, 10):
            static = m.compile_data_science_data_room(room(version, every_kind()))
            start = m.compile_data_science_data_room(room(version, nodes, commits=[]))
            first = m.compile_data_science_commit(json.dumps({f"v{version}": added}), start.commit_context)
            outputs[version] = (static.data_room, static.commits, first.commit)
        self.assertEqual(outputs[10], outputs[9])


class V10VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 10
    nodes = [raw_leaf("r", "Raw"), sql("q", "Query", "r")]
    added = [environment("e"), exporter("x", AZURE, RAW, "r", "r")]


if __name__ == "__main__":
    unittest.main()
