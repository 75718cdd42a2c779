"""Data science rooms of version v14 through the module functions: the Snowflake import compiled into its
environment and import script, the nodes and permissions that name it, its refusals in the order the arm checks,
the dataset sink's single zip file named after the dataset, what else differs from v13, and verification with
chained commits."""

import json
import os
import unittest

import _tessel_py as m
from data_science_rooms import (SNOWFLAKE_SPECIFICATIONS, VerifiedRoomCases, dataset_sink, elements_by_id, failure,
                                raw_leaf, room)
from data_science_v9_nodes import (AWS, SNOWFLAKE, compute_nodes, decoded, dependencies, every_kind, importer,
                                   permissions, s3_sink, script, table)

import wire

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "..", "resources", "data_science", "v14")
ENV = "snowflake-python-environment"
EXECUTE, RETRIEVE = 1, 12


def resource(name):
    with open(os.path.join(RESOURCES, name), "rb") as file:
        return file.read()


def snowflake_room(nodes, participants=(), specifications=SNOWFLAKE_SPECIFICATIONS):
    return room(14, nodes, participants, specifications=specifications)


def snowflake(**settings):
    kind = json.loads(json.dumps(SNOWFLAKE))
    kind["snowflake"].update(settings)
    return kind


class SnowflakeImportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        nodes = [raw_leaf("c", "Creds"), importer("x", SNOWFLAKE, "c"), script("s", "S", {"python": {}}, ["x"]),
                 importer("ia", AWS, "c")]
        participants = [{"user": "a@x.org",
                         "permissions": [{"analyst": {"nodeId": "x"}}, {"analyst": {"nodeId": "ia"}}]}]
        cls.output = m.compile_data_science_data_room(snowflake_room(nodes, participants))
        cls.nodes = compute_nodes(cls.output.data_room)
        cls.elements = elements_by_id(cls.output)

    def test_the_import_compiles_to_the_environment_and_the_import_script(self):
        def protocol(node):
            return wire.field(wire.field(wire.field(node, 3), 4), 1)

        listed = [(node_id, wire.field(node, 1).decode(), wire.field(wire.field(node, 3), 5).decode(), protocol(node),
                   dependencies(node)) for node_id, node in self.nodes.items() if node_id not in ("c", "ia")
                  and not node_id.startswith("s_")]
        self.assertEqual(listed, [
            (ENV + "_env_creation_script", ENV + "_env_creation_script", "quarlex.driver", 5, []),
            (ENV + "_env_requirements", ENV + "_env_requirements", "quarlex.driver", 5, []),
            (ENV + "_env_create", ENV + "_env_create", "worker", 4,
             [ENV + "_env_creation_script", ENV + "_env_requirements"]),
            (ENV + "_env_report", ENV + "_env_report", "worker", 4, [ENV + "_env_create"]),
            (ENV + "_env_activation_script", ENV + "_env_activation_script", "quarlex.driver", 5, []),
            ("x_script_0", "snowflake-config", "quarlex.driver", 5, []),
            ("x_script_1", "compute_sql_pb2.py", "quarlex.driver", 5, []),
            ("x_main_script", "snowflake_import", "quarlex.driver", 5, []),
            ("x_main_script_wrapped", "snowflake_import_wrapped", "quarlex.driver", 5, []),
            ("x_container", "X", "worker", 4, ["x_main_script", "x_script_0", "x_script_1", "c",
                                               "x_main_script_wrapped", ENV + "_env_create",
                                               ENV + "_env_activation_script"]),
        ])

    def test_the_container_runs_the_wrapper_in_the_environment_with_the_environment_extension(self):
        self.assertEqual(
            decoded("ContainerWorkerConfiguration", self.nodes["x_container"]),
            'container { command: "bash" command: "/input/env_activation.sh" command: "/input/script.py" '
            'mounts { path: "script.py" dependency: "x_main_script" } '
            'mounts { path: "code/snowflake-config" dependency: "x_script_0" } '
            'mounts { path: "code/compute_sql_pb2.py" dependency: "x_script_1" } '
            'mounts { path: "Creds" dependency: "c" } '
            'mounts { path: "__main_script.py" dependency: "x_main_script_wrapped" } '
            f'mounts {{ path: "custom_environment" dependency: "{ENV}_env_create" }} '
            f'mounts {{ path: "env_activation.sh" dependency: "{ENV}_env_activation_script" }} '
            'output_path: "/output" include_logs_on_error: true extra_settings { environment_creation { } } }')
        # An ordinary scripting node carries no extension.
        self.assertNotIn("extra_settings", decoded("ContainerWorkerConfiguration", self.nodes["s_container"]))

    def test_the_static_files(self):
        files = {node_id: wire.static_file(self.elements[node_id]) for node_id in
                 (ENV + "_env_requirements", "x_script_0", "x_script_1", "x_main_script", "x_main_script_wrapped",
                  "s_main_script")}
        self.assertEqual(files[ENV + "_env_requirements"], b"snowflake-connector-python==3.15.0")
        self.assertEqual(files["x_script_0"], b'{"credentialsDependency":"c","databaseName":"d","schemaName":"s",'
                                              b'"stageName":"g","tableName":"t","warehouseName":"w"}')
        self.assertEqual(files["x_script_1"], resource("compute_sql_pb2.py"))
        self.assertEqual(files["x_main_script_wrapped"], resource("snowflake_import.py"))
        self.assertEqual(files["x_main_script"], files["s_main_script"])
        for content in files.values():
            content.decode("utf-8")

    def test_the_configuration_file_escapes_its_strings(self):
        settings = {"warehouseName": "w\u00e9", "databaseName": 'say "hi"\n', "schemaName": "a\\b",
                    "tableName": "t\t", "stageName": "</g>"}
        output = m.compile_data_science_data_room(snowflake_room([raw_leaf("c", "Creds"),
                                                                  importer("x", snowflake(**settings), "c")]))
        expected = dict(sorted({**settings, "credentialsDependency": "c"}.items()))
        self.assertEqual(wire.static_file(elements_by_id(output)["x_script_0"]),
                         json.dumps(expected, separators=(",", ":"), ensure_ascii=False).encode())

    def test_dependents_and_analysts_name_the_container(self):
        self.assertIn("x_container", dependencies(self.nodes["s_container"]))
        self.assertIn('mounts { path: "X" dependency: "x_container" }',
                      decoded("ContainerWorkerConfiguration", self.nodes["s_container"]))
        self.assertEqual(permissions(self.output.data_room, "a@x.org")[7:], [
            (EXECUTE, "x_container"), (RETRIEVE, "x_container"), (EXECUTE, "ia"), (RETRIEVE, "ia")])

    def test_each_import_appends_the_environment_again(self):
        output = m.compile_data_science_data_room(snowflake_room(
            [raw_leaf("c", "Creds"), importer("x", SNOWFLAKE, "c"), importer("y", SNOWFLAKE, "c")]))
        ids = [wire.describe_element(e)[0] for e in wire.element_messages(output.data_room)]
        self.assertEqual(ids.count(ENV + "_env_create"), 2)
        self.assertLess(ids.index("x_container"), ids.index(ENV + "_env_create", ids.index("x_container")))


class SnowflakeRefusalTest(unittest.TestCase):
    """The Snowflake arm's refusals, in the order it checks: every case also breaks the later checks."""

    WITHOUT_DRIVER = SNOWFLAKE_SPECIFICATIONS[:-1]
    CASES = [
        ("credentials node first", importer("n", SNOWFLAKE, "zz", "none"), WITHOUT_DRIVER, "No node found for 'zz'"),
        ("specification before the environment", importer("n", SNOWFLAKE, "t", "none"), WITHOUT_DRIVER,
         "No enclave specification found for 'none'"),
        ("the driver specification of the environment", importer("n", SNOWFLAKE, "t"), WITHOUT_DRIVER,
         "no enclave specification found for 'quarlex.driver'"),
        ("credentials whose id leaves the input folder", importer("n", SNOWFLAKE, "../t"), SNOWFLAKE_SPECIFICATIONS,
         'The name "../t" cannot be used as a path: it has a ".." segment'),
        ("credentials whose output has a suffixed id", importer("n", SNOWFLAKE, "t"), SNOWFLAKE_SPECIFICATIONS,
         "Node not found"),
        ("credentials named as the environment's mount", importer("n", SNOWFLAKE, "ce"), SNOWFLAKE_SPECIFICATIONS,
         'The name "custom_environment" cannot be used as a path: '
         'the node\'s own file "custom_environment" is mounted there'),
    ]

    def test_refusals(self):
        base = [table("t", "static", "python"), raw_leaf("ce", "custom_environment"), raw_leaf("../t", "T")]
        for name, refused, specifications, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(failure(self, m.compile_data_science_data_room,
                                         snowflake_room(base + [refused], specifications=specifications)),
                                 "Failed to compile: " + expected)


class DatasetSinkTest(unittest.TestCase):
    def test_a_single_zip_file_is_stored_under_the_dataset_name(self):
        cases = [
            (["a.csv"], 'file_list { files { path: "a.csv" target_name: "Stored" } }'),
            (["a.csv", "b.csv"], 'file_list { files { path: "a.csv" } files { path: "b.csv" } }'),
            ([], "file_list { }"),
        ]
        for files, expected in cases:
            with self.subTest(files=files):
                output = m.compile_data_science_data_room(room(14, [
                    raw_leaf("c", "C"), dataset_sink("d", "D", "c", "c", {"zip": {"files": files}})]))
                self.assertEqual(decoded("DatasetSinkConfiguration", compute_nodes(output.data_room)["d"]),
                                 f'inputs {{ dependency: "c" dataset_name: "Stored" zip {{ {expected} }} }} '
                                 'encryption_key_dependency: "c" is_key_hex_encoded: true')


class V13DifferencesTest(unittest.TestCase):
    def test_only_the_validation_environment_and_the_single_file_sink_differ_from_v13(self):
        nodes = every_kind() + [table("t", "static", "python"), s3_sink("k", "t"),
                                dataset_sink("dz", "DZ", "r", "t", {"zip": {"files": ["a.csv"]}}),
                                dataset_sink("dw", "DW", "r", "t", {"zip": {"files": ["a.csv", "b.csv"]}})]
        v13, v14 = (elements_by_id(m.compile_data_science_data_room(room(v, nodes))) for v in (13, 14))
        self.assertEqual(list(v13), list(v14))
        # Generator v13 pins another validation package in the room's environment.
        self.assertEqual([i for i in v14 if v13[i] != v14[i]], ["__validation_python_env_env_requirements", "dz"])

    def test_v13_refuses_what_v14_compiles(self):
        nodes = [raw_leaf("c", "Creds"), importer("x", SNOWFLAKE, "c")]
        self.assertEqual(failure(self, m.compile_data_science_data_room,
                                 room(13, nodes, specifications=SNOWFLAKE_SPECIFICATIONS)),
                         "Failed to compile: Snowflake connector nodes can only be added to Brevant DCR >= v14")
        self.assertIn("x_container", elements_by_id(m.compile_data_science_data_room(snowflake_room(nodes))))


class V14VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 14
    specifications = SNOWFLAKE_SPECIFICATIONS
    nodes = [raw_leaf("r", "Raw"), table("t", "static", "python")]
    # The first commit, which holds the long import program, is not the one changed byte by byte.
    added = [importer("x", SNOWFLAKE), script("s", "S", {"python": {"customVirtualEnvironmentId": None}}, ["x", "t"])]


if __name__ == "__main__":
    unittest.main()
