"""Names from a data science definition that become mount paths, file names or worker
arguments: hostile ones are refused naming the value, others compile unchanged."""

import json
import unittest

import _tessel_py as m
from data_science_rooms import computation, failure, raw_leaf, room, script, table_leaf


def scripting(dependency_name="Table", script_name="util.py", more_dependencies=(), more_scripts=()):
    node = script("p", "Py", "python", "main.py")
    payload = node["kind"]["computation"]["kind"]["scripting"]
    payload["additionalScripts"] = [{"name": name, "content": "x"} for name in (script_name, *more_scripts)]
    leaves = [table_leaf("t", dependency_name)]
    for index, name in enumerate(more_dependencies):
        leaves.append(raw_leaf(f"r{index}", name))
        payload["dependencies"].append(f"r{index}")
    return leaves + [node]


def sqlite(table_node_name="Raw", name="Lite"):
    return [raw_leaf("r", table_node_name), computation("l", name, "sqlite", {
        "staticContentSpecificationId": "static", "sqliteSpecificationId": "worker", "statement": "SELECT 1",
        "dependencies": [{"tableName": "r", "nodeId": "r"}], "enableLogsOnError": False,
        "enableLogsOnSuccess": False})]


def match(dependency_name="Raw"):
    return [table_leaf("t", "Table"), raw_leaf("r", dependency_name), computation("m", "Match", "match", {
        "staticContentSpecificationId": "static", "specificationId": "python", "output": "/output",
        "dependencies": ["t", "r"], "config": json.dumps({"query": {"==": [{"var": "t.a"}, {"var": "r.a"}]}}),
        "enableLogsOnError": True, "enableLogsOnSuccess": True})]


class NodeNamesTest(unittest.TestCase):
    def test_hostile_names_are_refused_naming_them(self):
        path = "cannot be used as a path: "
        cases = [
            (scripting(dependency_name="../etc"), f'"../etc" {path}it has a ".." segment'),
            (scripting(dependency_name="/etc"), f'"/etc" {path}it starts with "/"'),
            (scripting(dependency_name="a\nb"), f'"a\\nb" {path}it contains a NUL, CR or LF character'),
            (scripting(dependency_name=".."), f'".." {path}it is "." or ".."'),
            (scripting(dependency_name="__main_script.py"),
             f'"__main_script.py" {path}the node\'s own file "__main_script.py" is mounted there'),
            (scripting(dependency_name="script.py/x"),
             f'"script.py/x" {path}the node\'s own file "script.py" is mounted there'),
            (scripting(script_name="../../bin/sh"), f'"../../bin/sh" {path}it has a ".." segment'),
            (sqlite(table_node_name="--config=/etc/shadow"),
             '"--config=/etc/shadow" cannot be used as a worker argument: it starts with "-"'),
            (sqlite(table_node_name="a\rb"), f'"a\\rb" {path}it contains a NUL, CR or LF character'),
            (sqlite(name="-v"), '"-v_configuration" cannot be used as a worker argument: it starts with "-"'),
            (sqlite(table_node_name="Lite_configuration"),
             f'"Lite_configuration" {path}the node\'s own file "Lite_configuration" is mounted there'),
            (match(dependency_name="match.py"), f'"match.py" {path}the node\'s own file "match.py" is mounted there'),
            (match(dependency_name="/input/../etc"), f'"/input/../etc" {path}it has a ".." segment'),
            (match(dependency_name="a\0b"), f'"a\\0b" {path}it contains a NUL, CR or LF character'),
        ]
        # Paths compare as the container sees them: "./x", "x/." and "x" are one path; the
        # empty name is the input folder itself; one node mounts nothing twice at one path.
        own = "the node's own file"
        other = "another input of the node is mounted at"
        cases += [
            (match(dependency_name="./match.py"), f'"./match.py" {path}{own} "match.py" is mounted there'),
            (scripting(dependency_name="./__main_script.py"),
             f'"./__main_script.py" {path}{own} "__main_script.py" is mounted there'),
            (scripting(dependency_name="./script.py"), f'"./script.py" {path}{own} "script.py" is mounted there'),
            (sqlite(table_node_name="./Lite_configuration"),
             f'"./Lite_configuration" {path}{own} "Lite_configuration" is mounted there'),
            (scripting(dependency_name=""), f'"" {path}it is empty'),
            (sqlite(table_node_name=""), f'"" {path}it is empty'),
            (match(dependency_name="./"), f'"./" {path}it names the folder itself'),
            (scripting(script_name=""), f'"" {path}it is empty'),
            (scripting(dependency_name="x", more_dependencies=["x/."]), f'"x/." {path}{other} "x"'),
            (scripting(dependency_name="x", more_dependencies=["x"]), f'"x" {path}{other} "x"'),
            (scripting(dependency_name="code"), f'"code" {path}{other} "code/util.py"'),
            (scripting(more_scripts=["util.py"]), f'"code/util.py" {path}{other} "code/util.py"'),
            (match(dependency_name="Table"), f'"Table" {path}{other} "Table"'),
        ]
        for nodes, message in cases:
            with self.subTest(message):
                self.assertEqual(failure(self, m.compile_data_science_data_room, room(4, nodes)),
                                 "Failed to compile: The name " + message)

    def test_valid_names_compile_unchanged(self):
        name = "my table (v2), final!/part-1.csv"
        for nodes in (scripting(name, name), sqlite(name, name), match(name)):
            with self.subTest(nodes[-1]["id"]):
                output = m.compile_data_science_data_room(room(5, nodes))
                self.assertIn(name.encode(), output.data_room)


if __name__ == "__main__":
    unittest.main()
