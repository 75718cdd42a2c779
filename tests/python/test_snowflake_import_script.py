"""The Snowflake import program and its schema module, run for real under Debian's Python with Debian's protobuf:
the program against a stand-in of the Snowflake connector that answers exactly the statements a scenario lists,
with the program's input, output and scratch directories moved into a temporary directory."""

import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

from static_checks import check_python_source

# These tests spend their time in the scripts they run, under another interpreter, none of it
# in our native code (whose compiles of the same documents other tests cover): the sanitizer
# tree leaves them out.
SANITIZER_TREE = False

SOURCE_DIR = pathlib.Path(os.environ["TESSEL_SOURCE_DIR"])
SCRIPTS_DIR = SOURCE_DIR / "resources" / "data_science" / "v14"
DEBIAN_PYTHON = "/usr/bin/python3"

# The connector as far as the program uses it. A statement the scenario does not list fails, so a scenario pins
# the exact statements; a listed answer gives the result rows, files that GET leaves in the scratch directory, or
# an error. Every call is logged as one JSON line.
FAKE_CONNECTOR = '''
import json
import os
import pathlib

SCENARIO = json.loads(pathlib.Path(os.environ["FAKE_SNOWFLAKE_SCENARIO"]).read_text())


def log(*entry):
    with open(os.environ["FAKE_SNOWFLAKE_LOG"], "a") as file:
        file.write(json.dumps(entry) + "\\n")


class ProgrammingError(Exception):
    pass


class Cursor:
    def execute(self, statement):
        log("execute", statement)
        answer = SCENARIO["statements"].get(statement)
        if answer is None:
            raise ProgrammingError("unexpected statement " + statement)
        if "error" in answer:
            raise ProgrammingError(answer["error"])
        for name, content in answer.get("downloads", {}).items():
            pathlib.Path(SCENARIO["scratch"], name).write_bytes(content.encode("latin-1"))
        self.rows = [tuple(row) for row in answer.get("rows", [])]
        return self

    def fetchall(self):
        return self.rows

    def close(self):
        log("cursor.close")


class Connection:
    def cursor(self):
        return Cursor()

    def close(self):
        log("connection.close")


def connect(**arguments):
    log("connect", arguments)
    return Connection()
'''

# Prints the "types" file as the schema module reads it back: its length prefix, then each column.
READ_TYPES = '''
import json
import sys

sys.path.insert(0, sys.argv[1])
import compute_sql_pb2

data = open(sys.argv[2], "rb").read()
length, shift, position = 0, 0, 0
while True:
    byte = data[position]
    position += 1
    length |= (byte & 0x7F) << shift
    shift += 7
    if byte < 0x80:
        break
schema = compute_sql_pb2.TableSchema()
schema.ParseFromString(data[position:])
columns = [[column.name if column.HasField("name") else None,
            compute_sql_pb2.PrimitiveType.Name(column.columnType.primitiveType), column.columnType.nullable]
           for column in schema.namedColumns]
print(json.dumps({"length": length, "message": len(data) - position, "columns": columns}))
'''

# Registers another file named "compute_sql.proto" in the default pool first, as the environment may, then
# prints the module's schema and that of protoc's descriptor set, both reduced to what a reader depends on.
COMPARE_SCHEMA = '''
import json
import sys

from google.protobuf import descriptor_pb2, descriptor_pool
from google.protobuf.internal import api_implementation

other = descriptor_pb2.FileDescriptorProto(name="compute_sql.proto", package="other", syntax="proto3")
other.message_type.add(name="Other")
descriptor_pool.Default().Add(other)

sys.path.insert(0, sys.argv[1])
import compute_sql_pb2


def reduced(file):
    return {
        "name": file.name, "package": file.package, "syntax": file.syntax,
        "messages": {message.name: {
            "fields": sorted([field.number, field.name, field.type, field.label, field.type_name,
                              message.oneof_decl[field.oneof_index].name if field.HasField("oneof_index") else None,
                              field.proto3_optional] for field in message.field),
        } for message in file.message_type},
        "enums": {enum.name: sorted([value.number, value.name] for value in enum.value) for enum in file.enum_type},
    }


module_file = descriptor_pb2.FileDescriptorProto()
compute_sql_pb2.DESCRIPTOR.CopyToProto(module_file)
protoc_files = descriptor_pb2.FileDescriptorSet()
protoc_files.ParseFromString(open(sys.argv[2], "rb").read())
print(json.dumps({
    "module": reduced(module_file),
    "protoc": reduced(protoc_files.file[0]),
    "default_pool_package": descriptor_pool.Default().FindFileByName("compute_sql.proto").package,
    "implementation": api_implementation.Type(),
    "own_pool": compute_sql_pb2.DESCRIPTOR.pool is not descriptor_pool.Default(),
    "classes": [compute_sql_pb2.TableSchema.__module__, compute_sql_pb2.STRING, compute_sql_pb2.FLOAT64],
}))
'''


def debian_protobuf_missing():
    if not os.path.exists(DEBIAN_PYTHON):
        return "Debian's Python is missing"
    result = subprocess.run([DEBIAN_PYTHON, "-I", "-c", "import google.protobuf"], capture_output=True)
    return "Debian's python3-protobuf is missing" if result.returncode else None


CONFIG = {"warehouseName": "COMPUTE_WH", "databaseName": "SALES", "schemaName": "PUBLIC", "tableName": "customers",
          "stageName": "customer_stage", "credentialsDependency": "snowflake_credentials"}
CREDENTIALS = {"username": "loader", "password": "secret", "accountId": "ab12345"}
LIST_STATEMENT = 'LIST @"CUSTOMER_STAGE"'
DESCRIBE_STATEMENT = 'DESCRIBE TABLE "CUSTOMERS"'


class SnowflakeImportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = debian_protobuf_missing()
        if missing:
            raise unittest.SkipTest(missing)

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)
        self.input, self.output, self.scratch = self.root / "input", self.root / "output", self.root / "scratch"
        self.code = self.input / "code"
        for directory in (self.code, self.output, self.scratch, self.root / "stub" / "snowflake"):
            directory.mkdir(parents=True)
        (self.root / "stub" / "snowflake" / "__init__.py").write_text("")
        (self.root / "stub" / "snowflake" / "connector.py").write_text(FAKE_CONNECTOR)
        shutil.copy(SCRIPTS_DIR / "compute_sql_pb2.py", self.code)
        script = (SCRIPTS_DIR / "snowflake_import.py").read_text()
        # Small chunks, so that a file is copied in several reads.
        for line, replacement in (('INPUT_DIR = "/input"\n', f"INPUT_DIR = {str(self.input)!r}\n"),
                                  ('OUTPUT_DIR = "/output"\n', f"OUTPUT_DIR = {str(self.output)!r}\n"),
                                  ('SCRATCH_DIR = "/scratch"\n', f"SCRATCH_DIR = {str(self.scratch)!r}\n"),
                                  ("CHUNK_SIZE_BYTES = 16 * 1024 * 1024\n", "CHUNK_SIZE_BYTES = 3\n")):
            self.assertIn(line, script)
            script = script.replace(line, replacement)
        self.script = self.root / "snowflake_import.py"
        self.script.write_text(script)
        self.log = self.root / "log"

    def tearDown(self):
        self.tmp.cleanup()

    def get_statement(self, staged_path_literal):
        return f"GET '@{staged_path_literal}' 'file://{self.scratch}'"

    def run_import(self, statements, config=CONFIG, credentials=CREDENTIALS):
        (self.code / "snowflake-config").write_text(json.dumps(config))
        (self.input / CONFIG["credentialsDependency"]).write_text(json.dumps(credentials))
        scenario = self.root / "scenario.json"
        scenario.write_text(json.dumps({"scratch": str(self.scratch), "statements": statements}))
        self.log.unlink(missing_ok=True)
        env = dict(os.environ, PYTHONPATH=str(self.root / "stub"), FAKE_SNOWFLAKE_SCENARIO=str(scenario),
                   FAKE_SNOWFLAKE_LOG=str(self.log), PYTHONDONTWRITEBYTECODE="1")
        return subprocess.run([DEBIAN_PYTHON, str(self.script)], env=env, capture_output=True, text=True, timeout=60)

    def calls(self):
        return [json.loads(line) for line in self.log.read_text().splitlines()] if self.log.exists() else []

    def executed(self):
        return [call[1] for call in self.calls() if call[0] == "execute"]

    def read_types(self):
        result = subprocess.run([DEBIAN_PYTHON, "-P", "-c", READ_TYPES, str(SCRIPTS_DIR), str(self.output / "types")],
                                capture_output=True, text=True, timeout=60,
                                env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
        self.assertEqual(result.returncode, 0, result.stderr)
        types = json.loads(result.stdout)
        self.assertEqual(types["length"], types["message"])
        return types["columns"]

    def assert_fails(self, result, last_line):
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr.splitlines()[-1], last_line)
        if self.calls():
            self.assertEqual(self.calls()[-2:], [["cursor.close"], ["connection.close"]])

    def describe(self, *types):
        return {"rows": [[f"c{index}", type_text, "COLUMN", "Y" if index % 2 else "N", None]
                         for index, type_text in enumerate(types)]}

    def test_static_checks(self):
        for name in ("snowflake_import.py", "compute_sql_pb2.py"):
            check_python_source(self, (SCRIPTS_DIR / name).read_text(), name)
        result = subprocess.run([DEBIAN_PYTHON, "-I", "-m", "pyflakes", str(SCRIPTS_DIR)], capture_output=True, text=True)
        self.assertEqual(result.stdout + result.stderr, "")

    def test_import_concatenates_the_stage_and_writes_the_schema(self):
        first = "id,name\r\n1,Zoë\r\n"  # longer than a chunk; bytes kept as they are
        second = "2,Ann\n\x00\xff"
        statements = {
            LIST_STATEMENT: {"rows": [["customer_stage/part_0.csv", 16, "md5", "date"],
                                      ["customer_stage/2024/part_1.csv", 8, "md5", "date"]]},
            self.get_statement("customer_stage/part_0.csv"): {"downloads": {"part_0.csv": first}},
            self.get_statement("customer_stage/2024/part_1.csv"): {"downloads": {"part_1.csv": second}},
            DESCRIBE_STATEMENT: {"rows": [["ID", "NUMBER(38,0)", "COLUMN", "N", None],
                                          ["NAME", "VARCHAR(100)", "COLUMN", "Y", None],
                                          ["SCORE", "FLOAT", "COLUMN", "y", None]]},
        }
        result = self.run_import(statements)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assertEqual((self.output / "dataset.csv").read_bytes(), (first + second).encode("latin-1"))
        self.assertEqual(sorted(path.name for path in self.output.iterdir()), ["dataset.csv", "types"])
        self.assertEqual(list(self.scratch.iterdir()), [])
        # Nullable only for exactly "Y".
        self.assertEqual(self.read_types(), [["ID", "INT64", False], ["NAME", "STRING", True],
                                             ["SCORE", "FLOAT64", False]])
        self.assertEqual(self.calls(), [
            ["connect", {"user": "loader", "password": "secret", "account": "ab12345", "warehouse": "COMPUTE_WH",
                         "database": "SALES", "schema": "PUBLIC"}],
            ["execute", LIST_STATEMENT],
            ["execute", self.get_statement("customer_stage/part_0.csv")],
            ["execute", self.get_statement("customer_stage/2024/part_1.csv")],
            ["execute", DESCRIBE_STATEMENT],
            ["cursor.close"], ["connection.close"]])

    def test_empty_stage_and_table(self):
        result = self.run_import({LIST_STATEMENT: {}, DESCRIBE_STATEMENT: {}})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual((self.output / "dataset.csv").read_bytes(), b"")
        self.assertEqual((self.output / "types").read_bytes(), b"\x00")

    def test_type_table(self):
        cases = [
            ("VARCHAR(100)", "STRING"), ("CHAR(1)", "STRING"), ("CHARACTER", "STRING"), ("string", "STRING"),
            ("TEXT", "STRING"), ("INT", "INT64"), ("BIGINT", "INT64"), ("BYTEINT", "INT64"),
            # A text rule comes before the number rules.
            ("CHARINT", "STRING"), ("DECIMAL(10,2)", "FLOAT64"), ("NUMERIC", "FLOAT64"), ("FLOAT8", "FLOAT64"),
            ("DOUBLE PRECISION", "FLOAT64"), ("REAL", "FLOAT64"), ("NUMBER(38,0)", "INT64"),
            ("number(5,0)", "INT64"), ("NUMBER(10,2)", "FLOAT64"), ("NUMBER(38,10)", "FLOAT64"),
        ]
        types = [type_text for type_text, _ in cases]
        result = self.run_import({LIST_STATEMENT: {}, DESCRIBE_STATEMENT: self.describe(*types)})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([column[1] for column in self.read_types()], [expected for _, expected in cases])

    def test_unmapped_types_stop_the_program(self):
        for type_text in ("BOOLEAN", "DATE", "TIMESTAMP_NTZ(9)", "NUMBER", "NUMBER(38, 0)", "NUMBER(p,0)"):
            with self.subTest(type_text):
                result = self.run_import({LIST_STATEMENT: {}, DESCRIBE_STATEMENT: self.describe("INT", type_text)})
                self.assert_fails(result, "ValueError: Failed to determine Quarlex data type for Snowflake type "
                                  + type_text)
                self.assertFalse((self.output / "types").exists())

    def test_failures(self):
        listed = {LIST_STATEMENT: {"rows": [["customer_stage/a.csv"]]}}
        missing_download = dict(listed, **{self.get_statement("customer_stage/a.csv"): {}})
        cases = [
            ("file not downloaded", missing_download, CONFIG, CREDENTIALS,
             f"FileNotFoundError: File {self.scratch}/a.csv does not exist"),
            ("connector error", {LIST_STATEMENT: {"error": "Stage does not exist"}}, CONFIG, CREDENTIALS,
             "snowflake.connector.ProgrammingError: Stage does not exist"),
            ("configuration key missing", {}, {key: CONFIG[key] for key in CONFIG if key != "tableName"}, CREDENTIALS,
             f"ValueError: {self.code}/snowflake-config does not hold the keys of SnowflakeConfig: "
             "missing ['tableName'], unknown []"),
            ("unknown configuration key", {}, dict(CONFIG, extra="x"), CREDENTIALS,
             f"ValueError: {self.code}/snowflake-config does not hold the keys of SnowflakeConfig: "
             "missing [], unknown ['extra']"),
            # The password is not repeated in the error.
            ("credentials keys", {}, CONFIG, {"username": "loader", "pass": "secret", "accountId": "a"},
             f"ValueError: {self.input}/snowflake_credentials does not hold the keys of SnowflakeCredentials: "
             "missing ['password'], unknown ['pass']"),
            ("credentials not an object", {}, CONFIG, ["loader"],
             f"ValueError: {self.input}/snowflake_credentials does not hold a JSON object"),
        ]
        for label, statements, config, credentials, last_line in cases:
            with self.subTest(label):
                result = self.run_import(statements, config, credentials)
                self.assert_fails(result, last_line)
                self.assertNotIn("secret", result.stderr)

    def test_names_reach_snowflake_quoted(self):
        cases = [
            ("qualified", "analytics.Customer_Stage", 'LIST @"ANALYTICS"."CUSTOMER_STAGE"'),
            ("already quoted", '"My ""Stage"""', 'LIST @"My ""Stage"""'),
            ("mixed", 'db."Raw".stage$1', 'LIST @"DB"."Raw"."STAGE$1"'),
            ("statement", "s; DROP TABLE t", 'LIST @"s; DROP TABLE t"'),
            ("unclosed quote", 'a."b', 'LIST @"a.""b"'),
            ("empty part", "a..b", 'LIST @"a..b"'),
        ]
        for label, stage_name, statement in cases:
            with self.subTest(label):
                result = self.run_import({statement: {}, 'DESCRIBE TABLE "t"" --"': {}},
                                         config=dict(CONFIG, stageName=stage_name, tableName='t" --'))
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_hostile_staged_file_names(self):
        outside = self.root / "outside"
        outside.write_text("not to be read")
        cases = [
            # The last component is taken: the file is read from the scratch directory.
            ("climbing path", "customer_stage/../../outside", "customer_stage/../../outside", "outside"),
            ("quote and backslash", "customer_stage/it's\\.csv", "customer_stage/it\\'s\\\\.csv", "it's\\.csv"),
        ]
        for label, staged_path, literal, local_name in cases:
            with self.subTest(label):
                statements = {LIST_STATEMENT: {"rows": [[staged_path]]}, DESCRIBE_STATEMENT: {},
                              self.get_statement(literal): {"downloads": {local_name: "staged"}}}
                result = self.run_import(statements)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual((self.output / "dataset.csv").read_text(), "staged")
                self.assertEqual(outside.read_text(), "not to be read")
        # A path whose last component names no file in the scratch directory is refused before GET.
        for staged_path in ("customer_stage/..", "customer_stage/.", "customer_stage/"):
            with self.subTest(staged_path):
                result = self.run_import({LIST_STATEMENT: {"rows": [[staged_path]]}})
                self.assert_fails(result, f"ValueError: Staged file {staged_path!r} has no file name")
                self.assertEqual(self.executed(), [LIST_STATEMENT])
                self.assertEqual(outside.read_text(), "not to be read")


class ComputeSqlModuleTest(unittest.TestCase):
    def test_schema_matches_the_worker_configuration_and_has_its_own_pool(self):
        missing = debian_protobuf_missing() or (None if shutil.which("protoc") else "protoc is missing")
        if missing:
            self.skipTest(missing)
        with tempfile.TemporaryDirectory() as tmp:
            descriptor_set = os.path.join(tmp, "compute_sql.pb")
            subprocess.run(["protoc", "-I", str(SOURCE_DIR / "proto"), f"--descriptor_set_out={descriptor_set}",
                            "compute_sql.proto"], check=True)
            result = subprocess.run([DEBIAN_PYTHON, "-P", "-c", COMPARE_SCHEMA, str(SCRIPTS_DIR), descriptor_set],
                                    capture_output=True, text=True, timeout=60,
                                    env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
        self.assertEqual(result.returncode, 0, result.stderr)
        schema = json.loads(result.stdout)
        self.assertEqual(schema["module"], schema["protoc"])
        self.assertEqual(sorted(schema["module"]["messages"]), [
            "ColumnType", "ComputationConfiguration", "Constraint", "NamedColumn", "PrivacySettings",
            "SqlWorkerConfiguration", "TableDependencyMapping", "TableSchema", "ValidationConfiguration"])
        self.assertTrue(schema["own_pool"])
        # The pure Python implementation of protobuf (Debian's python3-protobuf where it comes without
        # its C++ extension, as in Debian's testing release) puts the file of each message class it
        # builds into the default pool itself: the file found there by the name is then the
        # module's, whichever pool the module built it in.
        if schema["implementation"] != "python":
            self.assertEqual(schema["default_pool_package"], "other")
        self.assertEqual(schema["classes"], ["compute_sql_pb2", 1, 2])


if __name__ == "__main__":
    unittest.main()
