"""Data science rooms of version v9 through the module functions: the element lists of every
node kind, the worker configurations of the connectors as protoc decodes them, the
permissions, verification, commits chained by history pins, and every refusal of the node
arms in the order the arms check."""

import json
import os
import sys
import unittest

import _tessel_py as m
import data_science_rooms
from data_science_rooms import (commit_body, computation, configuration, failure, initial_pin, mutations, next_pin,
                                raw_leaf, sql, table_leaf)
from data_science_v9_nodes import (ALL_FILES, AWS_NO_KEY, AZURE, EVERY_KIND_NODES, EXECUTE, GCS_NO_KEY, LEAF_CRUD,
                                   ONE_FILE, RAW, RETRIEVE, SNOWFLAKE, UPDATE_STATUS, branch, compute_nodes, decoded,
                                   dependencies, environment, every_kind, exporter, importer, permissions, script,
                                   table)

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
import wire  # noqa: E402


def room(nodes, participants=(), commits=None, force_spark=False):
    body = configuration(9, nodes, list(participants))
    body.update(enableAirlock=True, enableForceSparkValidation=force_spark)
    if commits is None:
        return json.dumps({"v9": {"static": body}})
    return json.dumps({"v9": {"interactive": {
        "initialConfiguration": body, "commits": commits, "enableAutomergeFeature": False}}})


def commit(*args, **kwargs):
    return json.dumps({"v9": commit_body(*args, **kwargs)})


class ElementsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.output = m.compile_data_science_data_room(room(every_kind()))
        cls.nodes = compute_nodes(cls.output.data_room)

    def test_every_kind_compiles_to_its_nodes_and_dependencies(self):
        listed = [(node_id, wire.field(node, 1).decode(), dependencies(node)) for node_id, node in self.nodes.items()]
        self.assertEqual(listed, EVERY_KIND_NODES)
        self.assertEqual(wire.field(wire.field(self.nodes["v"], 6), 2), b"e_env_create")

    def test_custom_environment_script_runs_through_the_activation_script(self):
        self.assertEqual(
            decoded("ContainerWorkerConfiguration", self.nodes["p_container"]),
            'container { command: "bash" command: "/input/env_activation.sh" command: "/input/script.py" '
            'mounts { path: "script.py" dependency: "p_main_script" } mounts { path: "Raw" dependency: "r" } '
            'mounts { path: "__main_script.py" dependency: "p_main_script_wrapped" } '
            'mounts { path: "custom_environment" dependency: "e_env_create" } '
            'mounts { path: "env_activation.sh" dependency: "e_env_activation_script" } '
            'output_path: "/output" include_logs_on_error: true }')
        self.assertEqual(decoded("ContainerWorkerConfiguration", self.nodes["rs_container"]).split(" mounts")[0],
                         'container { command: "Rscript" command: "/input/script.R"')

    def test_environment_containers_carry_the_memory_settings(self):
        self.assertEqual(
            decoded("ContainerWorkerConfiguration", self.nodes["e_env_create"]),
            'container { command: "python" command: "/input/env_creation.py" '
            'mounts { path: "env_creation.py" dependency: "e_env_creation_script" } '
            'mounts { path: "requirements.txt" dependency: "e_env_requirements" } output_path: "/output" '
            'include_logs_on_error: true include_logs_on_success: true minimum_container_memory_size: 4096 '
            'extra_chunk_cache_size_to_available_memory_ratio: 0.5 extra_settings { environment_creation { } } }')
        requirements = next(e for e in wire.element_messages(self.output.data_room)
                            if wire.describe_element(e)[0] == "e_env_requirements")
        self.assertEqual(wire.static_file(requirements), b"pandas==2.1\n")

    def test_connector_configurations(self):
        cases = [
            ("ia", "ObjectStoreImportConfiguration",
             'location { bucket: "bucket" region: "eu-west-1" object_key: "key" } credentials_dependency: "r"'),
            ("ig", "ObjectStoreImportConfiguration",
             'location { bucket: "bucket" object_key: "key" } credentials_dependency: "r" '
             'provider: GOOGLE_CLOUD_STORAGE'),
            ("iz", "AzureConnectorConfiguration", 'credentials_dependency: "r" import { }'),
            ("xa", "ObjectUploadConfiguration",
             'endpoint: "https://bucket.s3.eu-west-1.amazonaws.com" region: "eu-west-1" '
             'uploads { source: "p_container" raw { object_key: "key" } } credentials_dependency { dependency: "r" }'),
            ("xb", "ObjectUploadConfiguration",
             'endpoint: "https://bucket.s3.eu-west-1.amazonaws.com" region: "eu-west-1" '
             'uploads { source: "p_container" zip { all_files { } } } named_credentials { }'),
            ("xs", "ObjectUploadConfiguration",
             'endpoint: "https://bucket.s3.eu-west-1.amazonaws.com" region: "eu-west-1" '
             'uploads { source: "p_container" zip { single_file { object_key: "key" file_name: "out.csv" } } } '
             'credentials_dependency { dependency: "r" }'),
            ("xg", "ObjectUploadConfiguration",
             'endpoint: "https://bucket.storage.googleapis.com" '
             'uploads { source: "p_container" zip { single_file { object_key: "key" file_name: "out.csv" } } } '
             'provider: GOOGLE_CLOUD_STORAGE named_credentials { }'),
            ("d", "DatasetSinkConfiguration",
             'inputs { dependency: "p_container" dataset_name: "out" raw { } } encryption_key_dependency: "r"'),
            ("xz", "AzureConnectorConfiguration",
             'credentials_dependency: "r" export { azure { source: "p_container" '
             'zip_single_file { single_file { file_name: "out.csv" } } } }'),
        ]
        for node_id, message, expected in cases:
            with self.subTest(node_id):
                self.assertEqual(decoded(message, self.nodes[node_id]), expected)
        azure_raw = compute_nodes(m.compile_data_science_data_room(
            room(every_kind() + [exporter("xr", AZURE, RAW, "r")])).data_room)["xr"]
        self.assertEqual(decoded("AzureConnectorConfiguration", azure_raw),
                         'credentials_dependency: "r" export { azure { source: "p_container" raw { } } }')


class SameAsV8Test(unittest.TestCase):
    def test_the_v8_kinds_compile_to_the_v8_compute_nodes(self):
        v9_nodes = data_science_rooms.every_kind()
        for scripting in v9_nodes:
            payload = scripting["kind"].get("computation", {}).get("kind", {}).get("scripting")
            if payload and payload["scriptingLanguage"] == "python":
                payload["scriptingLanguage"] = {"python": {"customVirtualEnvironmentId": None}}
        v8 = m.compile_data_science_data_room(data_science_rooms.room(8, data_science_rooms.every_kind()))
        v9 = m.compile_data_science_data_room(room(v9_nodes))
        self.assertEqual(compute_nodes(v9.data_room), compute_nodes(v8.data_room))


class TableLeafTest(unittest.TestCase):
    def test_a_table_leaf_validates_with_its_own_driver_protocol(self):
        nodes = compute_nodes(m.compile_data_science_data_room(room([table_leaf("t", "Table")])).data_room)
        self.assertEqual(list(nodes)[0], "t_leaf")
        protocols = {node_id: wire.field(wire.field(branch(node), 4), 1) for node_id, node in nodes.items()
                     if branch(node) is not None}
        specifications = {node_id: wire.field(branch(node), 5).decode() for node_id, node in nodes.items()
                          if branch(node) is not None}
        # Static content nodes run with the static specification's protocol (1), the others with Python's (2).
        self.assertEqual({protocols[i] for i, s in specifications.items() if s == "static"}, {1})
        self.assertEqual({protocols[i] for i, s in specifications.items() if s == "python"}, {2})

    def test_force_spark_validation_reaches_the_table_of_a_configuration(self):
        on, off = (compute_nodes(m.compile_data_science_data_room(room([table("t", "static", "python")],
                                                                       force_spark=force)).data_room)
                   for force in (True, False))
        self.assertEqual(list(on), list(off))
        self.assertNotEqual(on, off)

    def test_dropping_invalid_rows_false_compiles_as_absent(self):
        absent = m.compile_data_science_data_room(room([table("t", "static", "python")]))
        kept = m.compile_data_science_data_room(room([table("t", "static", "python", drop=False)]))
        self.assertEqual(compute_nodes(absent.data_room), compute_nodes(kept.data_room))


class PermissionTest(unittest.TestCase):
    def test_validation_follows_each_owner_role_and_environment_analysts_read_the_report(self):
        participants = [{"user": "u", "permissions": [
            {"dataOwner": {"nodeId": "t"}}, {"analyst": {"nodeId": "e"}}, {"dataOwner": {"nodeId": "r"}},
            {"manager": {}}]}]
        output = m.compile_data_science_data_room(room([table_leaf("t", "T"), raw_leaf("r", "R"), environment("e")],
                                                       participants))
        self.assertEqual(permissions(output.data_room, "u")[7:], [
            (LEAF_CRUD, "t_leaf"), (EXECUTE, "t_validation"), (RETRIEVE, "t_validation"),
            (RETRIEVE, "t_validation_check"), (EXECUTE, "t_validation_check"),
            (RETRIEVE, "t_validation_report"), (EXECUTE, "t_validation_report"),
            (EXECUTE, "e_env_create"), (RETRIEVE, "e_env_create"),
            (EXECUTE, "e_env_report"), (RETRIEVE, "e_env_report"),
            (LEAF_CRUD, "r"), (EXECUTE, "r"), (RETRIEVE, "r"), (UPDATE_STATUS, "")])


class RefusalTest(unittest.TestCase):
    """Each arm's refusals, in the order the arm checks: every case also breaks the later checks."""

    CASES = [
        ("table leaf, dropping rows first", table("n", "none", "none", drop=True),
         "Validation for table node within a V9 DCR does not support dropping invalid rows"),
        ("table leaf, python specification", table("n", "none", "none"),
         "No python enclave specification found for 'none'"),
        ("table leaf, driver specification", table("n", "none", "python"),
         "No driver enclave specification found for 'none'"),
        ("environment, static content specification first",
         environment("n", static="none", scripting="none"), "no enclave specification found for 'none'"),
        ("environment, scripting specification", environment("n", scripting="none"),
         "no enclave specification found for 'none'"),
        ("scripting, dependency", script("n", "N", {"python": {"customVirtualEnvironmentId": None}}, ["zz"]),
         "Node not found"),
        ("scripting, a dependency over the environment's mount",
         script("n", "N", {"python": {"customVirtualEnvironmentId": "e"}}, ["ce"]),
         'The name "custom_environment" cannot be used as a path: '
         'the node\'s own file "custom_environment" is mounted there'),
        ("import, credentials node before specification", importer("n", SNOWFLAKE, "zz", "none"),
         "No node found for 'zz'"),
        ("import, specification before the store", importer("n", SNOWFLAKE, specification="none"),
         "No enclave specification found for 'none'"),
        ("import, snowflake", importer("n", SNOWFLAKE), "Snowflake import connector nodes are not supported in v9"),
        ("import, aws object key", importer("n", AWS_NO_KEY), "Object key not provided"),
        ("import, gcs object key", importer("n", GCS_NO_KEY), "Object key not provided"),
        ("export, credentials node first", exporter("n", AZURE, ALL_FILES, "zz", "yy", "none"),
         "No node found for 'zz'"),
        ("export, exported node before specification", exporter("n", AZURE, ALL_FILES, "r", "yy", "none"),
         "No node found for 'yy'"),
        ("export, specification", exporter("n", AZURE, ALL_FILES, specification="none"),
         "No enclave specification found for 'none'"),
        ("export, azure all files before credentials", exporter("n", AZURE, ALL_FILES),
         "Exporting multiple zip files to Azure is not supported"),
        ("export, azure outside credentials", exporter("n", AZURE, RAW),
         "Azure export worker requires credentials to be specified in terms of a dependency id"),
        ("export, aws raw object key", exporter("n", AWS_NO_KEY, RAW), "Object key not provided"),
        ("export, aws single file object key", exporter("n", AWS_NO_KEY, ONE_FILE), "Object key not provided"),
        ("export, gcs raw object key", exporter("n", GCS_NO_KEY, RAW), "Object key not provided"),
        ("post", computation("n", "N", "post",
                             {"specificationId": "worker", "dependency": "r", "useMockBackend": False}),
         "Post computation nodes no longer supported"),
        ("preview, dependency", computation("n", "N", "preview", {"dependency": "zz", "quotaBytes": 1}),
         "No node found for 'zz'"),
        ("dataset sink, key node first", computation("n", "N", "datasetSink", {
            "input": {"dependency": "yy", "datasetName": "d", "inputDataType": {"raw": []}},
            "encryptionKeyDependency": {"dependency": "zz", "isKeyHexEncoded": False}, "specificationId": "none",
            "datasetImportId": None}), "No node found for 'zz'"),
        ("export, gcs bucket that moves the host", exporter("n", {"gcs": {"objectKey": "k", "bucket": "b/x"}}, RAW),
         'Invalid bucket name "b/x": only letters, digits, ".", "-" and "_" are allowed'),
    ]

    def test_refusals(self):
        base = [raw_leaf("r", "Raw"), raw_leaf("ce", "custom_environment"), script("p", "Py", {"python": {}})]
        for name, refused, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(failure(self, m.compile_data_science_data_room, room(base + [refused])),
                                 "Failed to compile: " + expected)

    def test_gcs_all_files_export_needs_no_object_key(self):
        output = m.compile_data_science_data_room(room([raw_leaf("r", "Raw"), exporter("n", GCS_NO_KEY, ALL_FILES,
                                                                                       exported="r")]))
        self.assertEqual(dependencies(compute_nodes(output.data_room)["n"]), ["r"])


class CommitAndVerifyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.nodes = [raw_leaf("r", "Raw"), environment("e")]
        start = m.compile_data_science_data_room(room(cls.nodes, commits=[]))
        cls.first = commit_body("c1", script("s1", "S1", {"python": {"customVirtualEnvironmentId": "e"}}),
                                initial_pin(), analysts=("a@x.org",))
        first = m.compile_data_science_commit(json.dumps({"v9": cls.first}), start.commit_context)
        cls.second = commit_body("c2", exporter("x2", AZURE, RAW, "r", "s1"), next_pin([first.commit]),
                                 analysts=("a@x.org",))
        cls.start, cls.after_first = start, first
        cls.output = m.compile_data_science_data_room(room(cls.nodes, commits=[cls.first, cls.second]))

    def test_the_room_replays_its_commits_and_verifies(self):
        second = m.compile_data_science_commit(json.dumps({"v9": self.second}), self.after_first.commit_context)
        self.assertEqual(self.output.commits, [self.after_first.commit, second.commit])
        self.assertEqual(m.verify_data_room(self.output.data_room, self.output.commits, self.output.high_level),
                         self.output.high_level.decode())
        self.assertEqual(m.verify_configuration_commit(second.commit, json.dumps({"v9": self.second}).encode(),
                                                       self.after_first.commit_context),
                         json.dumps({"v9": self.second}, separators=(",", ":")))

    def test_a_rebase_compiles_against_the_first_point(self):
        rebased = m.compile_data_science_commit(commit("c3", sql("q3", "Q3", "e"), initial_pin()),
                                                self.after_first.commit_context)
        self.assertEqual(wire.field(wire.unframe(rebased.commit), 4), initial_pin())
        self.assertEqual(failure(self, m.compile_data_science_commit, commit("c3", sql("s1", "Q3", "e"), initial_pin()),
                                 self.after_first.commit_context),
                         "Failed to compile: Merge conflict: Trying to add node that was added previously")

    def test_any_changed_byte_fails_verification(self):
        high_level = json.dumps({"v9": self.second}).encode()
        for position, changed in mutations(self.output.commits[1]):
            with self.subTest(position=position):
                text = failure(self, m.verify_configuration_commit, changed, high_level,
                               self.after_first.commit_context)
                self.assertTrue(text.startswith("Failed to verify: failed to decode ") or
                                text.startswith("Failed to verify: Expected: "), text)
        for position, changed in mutations(self.output.data_room):
            with self.subTest(room_position=position):
                text = failure(self, m.verify_data_room, changed, self.output.commits, self.output.high_level)
                self.assertTrue(text.startswith("Failed to verify: failed to decode ") or
                                text.startswith("Failed to verify: Expected: ("), text)

    def test_a_definition_that_does_not_compile_fails_verification_as_encoding(self):
        self.assertEqual(failure(self, m.verify_data_room, self.output.data_room, self.output.commits,
                                 room([importer("n", SNOWFLAKE, "zz")])),
                         "Failed to verify: encoding to encoded type failed: No node found for 'zz'")


if __name__ == "__main__":
    unittest.main()
