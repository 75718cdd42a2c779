"""upgrade_data_science_data_room_to_latest: rooms of every version brought to the latest."""

import copy
import json
import unittest

import _tessel_py as m
import data_science_rooms as rooms
from room_samples import interactive_room
from versions import DATA_SCIENCE_VERSIONS, tag_list

upgrade = m.upgrade_data_science_data_room_to_latest
LATEST_VERSION = DATA_SCIENCE_VERSIONS[-1]
LATEST = f"v{LATEST_VERSION}"

LATEST_CONFIGURATION_KEYS = [
    "id", "title", "description", "participants", "nodes", "enableDevelopment", "enclaveRootCertificatePem",
    "enclaveSpecifications", "dcrSecretIdBase64", "enableServersideWasmValidation", "enableTestDatasets",
    "enablePostWorker", "enableSqliteWorker", "enableSafePythonWorkerStacktrace",
    "enableAllowEmptyFilesInValidation", "enableAirlock", "enableForceSparkValidation",
]
# The keys each version adds to the configuration, false after an upgrade.
ADDED_KEYS = {5: "enableAllowEmptyFilesInValidation", 6: "enableAirlock", 8: "enableForceSparkValidation"}


def table_leaf(node_id):
    return {"id": node_id, "name": "Table " + node_id, "kind": {"leaf": {"isRequired": True, "kind": {"table": {
        "columns": [{"name": "email", "dataFormat": {"isNullable": False, "dataType": "string"},
                     "validation": {"name": "email", "formatType": "EMAIL", "allowNull": False}}],
        "validationNode": {"staticContentSpecificationId": "driver", "pythonSpecificationId": "python",
                           "validation": {"numRows": {"atLeast": 1}}}}}}}}


def computation(node_id, kind, payload):
    return {"id": node_id, "name": "Node " + node_id, "kind": {"computation": {"kind": {kind: payload}}}}


def python_script(node_id, language="python"):
    return computation(node_id, "scripting", {
        "staticContentSpecificationId": "driver", "scriptingSpecificationId": "python",
        "scriptingLanguage": language, "output": "/output", "mainScript": {"name": "main.py", "content": "print(1)"},
        "additionalScripts": [], "dependencies": ["t"], "enableLogsOnError": True, "enableLogsOnSuccess": False,
        "extraChunkCacheSizeToAvailableMemoryRatio": 0.25})


def sql(node_id):
    return computation(node_id, "sql", {"specificationId": "sql", "statement": "SELECT * FROM t",
                                        "privacyFilter": {"minimumRowsCount": 5},
                                        "dependencies": [{"tableName": "t", "nodeId": "t"}]})


def v4_configuration():
    return {
        "id": "room", "title": "Room", "description": "A room",
        "participants": [{"user": "owner@x.org", "permissions": [{"dataOwner": {"nodeId": "t"}}, {"manager": {}}]},
                         {"user": "analyst@x.org", "permissions": [{"analyst": {"nodeId": "s"}}]}],
        "nodes": [table_leaf("t"), python_script("s"), sql("q")],
        "enableDevelopment": True, "enclaveRootCertificatePem": "-----BEGIN CERTIFICATE-----\n",
        "enclaveSpecifications": [{"id": "driver", "attestationProtoBase64": "AQ==", "workerProtocol": 1}],
        "dcrSecretIdBase64": None, "enableServersideWasmValidation": True, "enableTestDatasets": False,
        "enablePostWorker": True, "enableSqliteWorker": False, "enableSafePythonWorkerStacktrace": True,
    }


def v4_commit(commit_id, node):
    return {"id": commit_id, "name": "Commit " + commit_id, "enclaveDataRoomId": "00aa", "historyPin": "ff" * 32,
            "kind": {"addComputation": {"node": node, "analysts": ["analyst@x.org"], "enclaveSpecifications": []}}}


def v4_interactive():
    return {"interactive": {"initialConfiguration": v4_configuration(),
                            "commits": [v4_commit("c1", sql("q1")), v4_commit("c2", python_script("p2", "r")),
                                        v4_commit("c3", python_script("p3"))],
                            "enableAutomergeFeature": True}}


def at_version(room, version):
    """The v4 room as a document of `version`, as the version's author would write it."""
    room = copy.deepcopy(room)
    form, = room
    configurations = [room["static"]] if form == "static" else [room["interactive"]["initialConfiguration"]]
    nodes = [node for configuration in configurations for node in configuration["nodes"]]
    if form == "interactive":
        nodes += [commit["kind"]["addComputation"]["node"] for commit in room["interactive"]["commits"]]
    for added, key in ADDED_KEYS.items():
        if version >= added:
            for configuration in configurations:
                configuration[key] = False
    if version >= 9:
        for node in nodes:
            payload = node["kind"].get("computation", {}).get("kind", {}).get("scripting")
            if payload and payload["scriptingLanguage"] == "python":
                payload["scriptingLanguage"] = {"python": {"customVirtualEnvironmentId": None}}
    return {"v%d" % version: room}


def key_order(text):
    """The document with every object as its list of keys and values, in order."""
    return json.loads(text, object_pairs_hook=lambda pairs: pairs)


class UpgradeTest(unittest.TestCase):
    def test_static_v4_room_becomes_a_static_latest_room(self):
        result = json.loads(upgrade(json.dumps({"v4": {"static": v4_configuration()}})))
        self.assertEqual(list(result), [LATEST])
        self.assertEqual(list(result[LATEST]), ["static"])
        configuration = result[LATEST]["static"]
        self.assertEqual(list(configuration), LATEST_CONFIGURATION_KEYS)
        expected = dict(v4_configuration(), enableAllowEmptyFilesInValidation=False, enableAirlock=False,
                        enableForceSparkValidation=False)
        expected["nodes"][1]["kind"]["computation"]["kind"]["scripting"]["scriptingLanguage"] = {
            "python": {"customVirtualEnvironmentId": None}}
        self.assertEqual(configuration, expected)

    def test_interactive_v4_room_keeps_its_commits_in_order(self):
        result = json.loads(upgrade(json.dumps({"v4": v4_interactive()})))
        room = result[LATEST]["interactive"]
        self.assertEqual(list(room), ["initialConfiguration", "commits", "enableAutomergeFeature"])
        self.assertEqual(list(room["initialConfiguration"]), LATEST_CONFIGURATION_KEYS)
        self.assertIs(room["enableAutomergeFeature"], True)
        self.assertEqual([commit["id"] for commit in room["commits"]], ["c1", "c2", "c3"])
        self.assertEqual([list(commit) for commit in room["commits"]],
                         [["id", "name", "enclaveDataRoomId", "historyPin", "kind"]] * 3)
        self.assertEqual([commit["historyPin"] for commit in room["commits"]], ["ff" * 32] * 3)
        languages = [commit["kind"]["addComputation"]["node"]["kind"]["computation"]["kind"]
                     .get("scripting", {}).get("scriptingLanguage") for commit in room["commits"]]
        self.assertEqual(languages, [None, "r", {"python": {"customVirtualEnvironmentId": None}}])
        self.assertEqual(result, at_version(v4_interactive(), LATEST_VERSION))

    def test_every_version_upgrades_to_the_latest_room_of_its_v4_room(self):
        for room in ({"static": v4_configuration()}, v4_interactive()):
            latest = upgrade(json.dumps({"v4": room}))
            for version in DATA_SCIENCE_VERSIONS[1:]:
                with self.subTest(version=version, form=list(room)[0]):
                    self.assertEqual(upgrade(json.dumps(at_version(room, version))), latest)

    def test_latest_room_comes_back_unchanged(self):
        for room in ({"static": v4_configuration()}, v4_interactive()):
            document = upgrade(json.dumps({"v4": room}))
            self.assertEqual(upgrade(document), document)
            self.assertEqual(key_order(upgrade(document)), key_order(document))
        # Whitespace, key order and unknown keys are normalised; values stay.
        latest = at_version({"static": v4_configuration()}, LATEST_VERSION)
        reordered = {LATEST: {"static": dict(reversed(list(latest[LATEST]["static"].items())), comment={"x": [1]})}}
        self.assertEqual(upgrade(json.dumps(reordered, indent=2)),
                         json.dumps(latest, separators=(",", ":"), ensure_ascii=False))

    def test_history_pins_are_those_of_the_upgraded_history(self):
        # The export compiles to other bytes from v9 on, so every point after its commit has
        # another pin. Commits 2 and 3 are merges written against points 0 and 1.
        added = [rooms.export_connector("e", "Export", "r", "q", {"zipAllFiles": []}),
                 rooms.sql("q1", "Q1", "r"), rooms.sql("q2", "Q2", "r"), rooms.sql("q3", "Q3", "r"),
                 rooms.sql("q4", "Q4", "r")]
        given = interactive_room(6, [rooms.raw_leaf("r", "Raw"), rooms.sql("q", "Query", "r")], added,
                                 points=[0, 1, 0, 1, 4])
        upgraded = upgrade(given)
        output = m.compile_data_science_data_room(upgraded)
        self.assertEqual(m.verify_data_room(output.data_room, output.commits, output.high_level),
                         output.high_level.decode())
        before, after = (json.loads(text)[tag]["interactive"]["commits"] for text, tag in ((given, "v6"),
                                                                                          (upgraded, LATEST)))
        self.assertEqual([(c["id"], c["name"]) for c in after], [(c["id"], c["name"]) for c in before])
        pins = [rooms.initial_pin()] + [rooms.next_pin(output.commits[:n]) for n in range(1, len(added))]
        self.assertEqual([c["historyPin"] for c in after], [pins[n].hex() for n in (0, 1, 0, 1, 4)])
        self.assertEqual([a["historyPin"] == b["historyPin"] for a, b in zip(before, after)],
                         [True, False, True, False, False])

    def test_a_room_that_would_not_compile_once_upgraded_is_refused(self):
        table = rooms.table_leaf("t", "Table")
        table["kind"]["leaf"]["kind"]["table"]["validationNode"]["staticContentSpecificationId"] = "unknown"
        given = rooms.room(6, [table])
        m.compile_data_science_data_room(given)
        self.assertEqual(rooms.failure(self, upgrade, given),
                         f"Failed to upgrade: The room does not compile once upgraded to {LATEST}: "
                         "No driver enclave specification found for 'unknown'")

    def test_unreadable_input_gives_the_long_form(self):
        valid = json.dumps({"v4": {"static": v4_configuration()}})
        cases = [
            ("", 'Error("EOF while parsing a value", line: 1, column: 0)'),
            ('{"v%d":{}}' % (LATEST_VERSION + 1),
             'Error("unknown variant `v%d`, expected one of %s", line: 1, column: %d)'
             % (LATEST_VERSION + 1, tag_list(DATA_SCIENCE_VERSIONS), 4 + len(str(LATEST_VERSION + 1)))),
            ('{"v4":{"static":{}}}', 'Error("missing field `id`", line: 1, column: 18)'),
            ('{"v9":{"static":"\\n"}}', 'Error("invalid type: string \\"\\\\n\\", expected struct '
                                         'DataScienceDataRoomConfigurationV9", line: 1, column: 20)'),
            (valid + " x", 'Error("trailing characters", line: 1, column: %d)' % (len(valid) + 2)),
        ]
        for text, long_form in cases:
            with self.subTest(text=text[:40]):
                with self.assertRaises(OSError) as caught:
                    upgrade(text)
                self.assertEqual(str(caught.exception), "Failed to decode input: " + long_form)
        self.assertTrue(upgrade(valid + " \n").startswith('{"%s"' % LATEST))


if __name__ == "__main__":
    unittest.main()
