"""The match node's programs, run for real under the package environment's Python with pandas: the match
script against a small stand-in of the platform's utility package, with its input and
output directories moved into a temporary directory; the filter script likewise."""

import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

from static_checks import check_python_source

# These tests spend their time in the scripts they run, under another interpreter, none of it
# in our native code (whose compiles of the same documents other tests cover): the sanitizer
# tree leaves them out.
SANITIZER_TREE = False

SCRIPTS_DIR = pathlib.Path(os.environ["TESSEL_SOURCE_DIR"]) / "resources" / "data_science" / "v4"
PANDAS_PYTHON = os.environ["TESSEL_PACKAGE_PYTHON"]  # the package environment's interpreter (scripts/setup builds it)

# The platform's utility package, as far as the match script uses it. The stand-in keeps a
# table's schema in "types" as a JSON list of [column, type] pairs, writes no "dataset.csv"
# for a table without rows, and reports a SafeError by its safe text and exit status 1.
STUB_ERROR = '''
import contextlib
import sys


class SafeError(Exception):
    def safe_str(self):
        return "unsafe"


@contextlib.contextmanager
def catch_safe_error(path_transforms=None):
    try:
        yield
    except SafeError as error:
        sys.stderr.write("SafeError: " + error.safe_str() + "\\n")
        sys.exit(1)
'''

STUB_SQL = '''
import json
import os

import numpy as np
import pandas as pd

DTYPES = {"INTEGER": np.dtype(np.int64), "REAL": np.dtype(np.float64), "TEXT": np.dtype(object)}


def _get_numpy_dtypes_for_table_schema(path):
    with open(path) as file:
        return [(column, DTYPES[kind]) for column, kind in json.load(file)]


def sql_type(dtype):
    if pd.api.types.is_integer_dtype(dtype):
        return "INTEGER"
    return "REAL" if pd.api.types.is_float_dtype(dtype) else "TEXT"


def write_sql_data_to_dir(data, directory):
    with open(os.path.join(directory, "types"), "w") as file:
        json.dump([[column, sql_type(dtype)] for column, dtype in data.dtypes.items()], file)
    if len(data):
        data.to_csv(os.path.join(directory, "dataset.csv"), header=False, index=False, lineterminator="\\n")
'''

CUSTOMERS_SCHEMA = [["id", "INTEGER"], ["email", "TEXT"], ["phone", "TEXT"], ["age", "INTEGER"]]
CUSTOMERS_ROWS = "1,e1@x,p1,30\n2,,p2,\n3,e3@x,p3,41\n"
LEADS_CSV = "lead,email,phone\n10,e1@x,p9\n20,e2@x,p2\n30,,p1\n40,e4@x,p3\n"


def var(reference):
    return {"var": reference}


def equal(left, right):
    return {"==": [var(left), var(right)]}


EMAIL_OR_PHONE = {"or": [equal("customers.email", "leads.email"), equal("customers.phone", "leads.phone")]}
EXACT_NOISE = {"round": 1, "epsilon": 127, "sensitivity": 1}  # both geometric draws are 1
COMPILED_NOISE = {"round": 100, "epsilon": 1, "sensitivity": 10}
UNROUNDED_NOISE = dict(COMPILED_NOISE, round=1)
NOISE_SEED = 20261219


def seeded_noisy_counts(counts, noise):
    """`counts` as the script makes them noisy with the test's seed: plus the difference of
    two geometric draws with p = 1 - exp(-epsilon / sensitivity), rounded to a multiple of
    "round", halves to even (Python's round)."""
    draws = subprocess.run([PANDAS_PYTHON, "-I", "-c", (
        "import numpy as np\n"
        f"rng = np.random.default_rng({NOISE_SEED})\n"
        f"p = 1 - np.exp(-{noise['epsilon']} / {noise['sensitivity']})\n"
        f"print([int(rng.geometric(p)) - int(rng.geometric(p)) for _ in range({len(counts)})])\n")],
        capture_output=True, text=True, check=True)
    step = noise["round"]
    return [round((count + noise) / step) * step for count, noise in zip(counts, json.loads(draws.stdout))]


class MatchScriptTest(unittest.TestCase):
    run_tests_apart = True  # each test runs the match script under the package environment's Python (cmake/list_test_classes.py)

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)
        self.input = self.root / "input"
        self.output = self.root / "output"
        self.clear_io()
        stub = self.root / "stub" / "quarlex_util"
        stub.mkdir(parents=True)
        (stub / "__init__.py").write_text("")
        (stub / "error.py").write_text(STUB_ERROR)
        (stub / "sql.py").write_text(STUB_SQL)
        script = (SCRIPTS_DIR / "match.py").read_text()
        for line, replacement in (('INPUT_DIR = "/input"\n', f"INPUT_DIR = {str(self.input)!r}\n"),
                                  ('OUTPUT_DIR = "/output"\n', f"OUTPUT_DIR = {str(self.output)!r}\n"),
                                  ("NOISE_SEED = None\n", f"NOISE_SEED = {NOISE_SEED}\n")):
            self.assertIn(line, script)
            script = script.replace(line, replacement)
        self.script = self.root / "match.py"
        self.script.write_text(script)

    def tearDown(self):
        self.tmp.cleanup()

    def clear_io(self):
        for directory in (self.input, self.output):
            shutil.rmtree(directory, ignore_errors=True)
            directory.mkdir()

    def add_table(self, name, schema, rows):
        table = self.input / name
        table.mkdir()
        (table / "types").write_text(json.dumps(schema))
        (table / "dataset.csv").write_text(rows)

    def add_customers_and_leads(self, customers_rows=CUSTOMERS_ROWS, leads_csv=LEADS_CSV):
        self.add_table("Customers", CUSTOMERS_SCHEMA, customers_rows)
        (self.input / "Leads").write_text(leads_csv)

    def run_match(self, query, noise=EXACT_NOISE, paths=("Customers", "Leads")):
        config = dict(query=query, **noise, dependency_paths=list(paths))
        (self.input / "matching_node_config.json").write_text(json.dumps(config))
        return self.run_script()

    def run_script(self):
        env = dict(os.environ, PYTHONPATH=str(self.root / "stub"))
        return subprocess.run([PANDAS_PYTHON, str(self.script)], env=env, capture_output=True, text=True, timeout=120)

    def output_bytes(self, name):
        return (self.output / name).read_bytes()

    def assert_succeeds(self, result):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_static_checks(self):
        for name in ("match.py", "match_filter.py"):
            check_python_source(self, (SCRIPTS_DIR / name).read_text(), name)

    def test_dry_run_writes_only_the_schema(self):
        self.add_table("Customers", CUSTOMERS_SCHEMA, "")
        self.add_table("Deals", [["deal", "INTEGER"], ["email", "TEXT"]], "")
        # The query is not read in a dry run.
        result = self.run_match({"unknown": []}, paths=("Customers", "Deals"))
        self.assert_succeeds(result)
        self.assertEqual(sorted(path.name for path in self.output.iterdir()), ["dataset.csv", "types"])
        self.assertEqual(self.output_bytes("dataset.csv"), b"")
        self.assertEqual(json.loads(self.output_bytes("types")), [
            ["id", "INTEGER"], ["email_customers", "TEXT"], ["phone", "TEXT"], ["age", "INTEGER"],
            ["deal", "INTEGER"], ["email_deals", "TEXT"]])

    def test_or_waterfall_matches_each_row_once(self):
        self.add_customers_and_leads()
        self.assert_succeeds(self.run_match(EMAIL_OR_PHONE))
        # Customer 1 matches lead 10 by e-mail, so its phone is not offered to lead 30; the
        # missing e-mails of customer 2 and lead 30 do not match each other; the missing age
        # stays missing.
        self.assertEqual(self.output_bytes("dataset.csv"),
                         b"1,e1@x,p1,30,10,e1@x,p9\n2,,p2,,20,e2@x,p2\n3,e3@x,p3,41,40,e4@x,p3\n")
        self.assertEqual(json.loads(self.output_bytes("types")), [
            ["id", "INTEGER"], ["email_customers", "TEXT"], ["phone_customers", "TEXT"], ["age", "INTEGER"],
            ["lead", "TEXT"], ["email_leads", "TEXT"], ["phone_leads", "TEXT"]])
        self.assertEqual(self.output_bytes("customers_statistics.csv"), (
            b",Number of rows,3\r\n"
            b"email,Number of unique keys,2\r\nemail,Number of keys without NULLs,2\r\n"
            b"phone,Number of unique keys,3\r\nphone,Number of keys without NULLs,3\r\n"
            b"Compound Key 1 (email),Number of compound keys without NULLs,2\r\n"
            b"Compound Key 2 (phone),Number of compound keys without NULLs,3\r\n"))
        self.assertEqual(self.output_bytes("leads_statistics.csv"), (
            b",Number of rows,4\r\n"
            b"email,Number of unique keys,3\r\nemail,Number of keys without NULLs,3\r\n"
            b"phone,Number of unique keys,4\r\nphone,Number of keys without NULLs,4\r\n"
            b"Compound Key 1 (email),Number of compound keys without NULLs,3\r\n"
            b"Compound Key 2 (phone),Number of compound keys without NULLs,4\r\n"))
        self.assertEqual(self.output_bytes("results_statistics.csv"), (
            b",Approx. number of rows,3\r\n"
            b"Group 1 (email=email),Approx. number of result rows matched by this condition,1\r\n"
            b"Group 2 (phone=phone),Approx. number of result rows matched by this condition,2\r\n"))

    def test_reversed_operands_take_each_column_from_its_own_dataset(self):
        self.add_table("Customers", [["id", "INTEGER"], ["email", "TEXT"]], "1,a@x\n2,b@x\n3,c@x\n")
        (self.input / "Leads").write_text("lead,contact\n1,a@x\n5,b@x\n3,c@x\n")
        # Both pairs name the second dataset's column first; the nested "and" is flattened
        # and the integer id joins the text lead.
        query = {"and": [equal("leads.contact", "customers.email"), {"and": [equal("leads.lead", "customers.id")]}]}
        self.assert_succeeds(self.run_match(query))
        self.assertEqual(self.output_bytes("dataset.csv"), b"1,a@x,1,a@x\n3,c@x,3,c@x\n")
        # A label holding a comma is quoted.
        self.assertIn(b'\r\n"Compound Key 1 (email,id)",', self.output_bytes("customers_statistics.csv"))
        self.assertIn(b'\r\n"Compound Key 1 (contact,lead)",', self.output_bytes("leads_statistics.csv"))
        self.assertIn(b"Group 1 (contact=email AND lead=id),Approx. number of result rows matched by this condition,2\r\n",
                      self.output_bytes("results_statistics.csv"))

    def test_user_errors(self):
        duplicate_id = "1,e1@x,p1,30\n1,e2@x,p2,\n"
        no_email = "1,,p1,30\n2,,p2,\n"
        duplicate_lead_email = "lead,email,phone\n10,e1@x,p1\n20,e1@x,p2\n"
        reversed_id = equal("leads.lead", "customers.id")
        cases = [
            ("not JSON", CUSTOMERS_ROWS, LEADS_CSV, None, "Failed to parse JSON config for Match node"),
            ("unknown root", CUSTOMERS_ROWS, LEADS_CSV, var("customers.email"), "Unsupported operation var"),
            ("or inside or", CUSTOMERS_ROWS, LEADS_CSV, {"or": [EMAIL_OR_PHONE]}, "Unsupported operation or"),
            ("all keys missing", no_email, LEADS_CSV, EMAIL_OR_PHONE, "Table Customers, Group (email) has no unique values"),
            ("duplicate keys", CUSTOMERS_ROWS, duplicate_lead_email, EMAIL_OR_PHONE,
             "Table Leads, Group (email) included non-unique values."),
            ("duplicate keys, reversed operands", duplicate_id, LEADS_CSV, reversed_id,
             "Table Customers, Group (id) included non-unique values."),
        ]
        for label, customers, leads, query, message in cases:
            with self.subTest(label):
                self.clear_io()
                self.add_customers_and_leads(customers, leads)
                if query is None:
                    (self.input / "matching_node_config.json").write_text("{")
                    result = self.run_script()
                else:
                    result = self.run_match(query)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr, f"SafeError: {message}\n")
                self.assertEqual(list(self.output.iterdir()), [])

    def test_dataset_paths_stay_in_the_input_folder(self):
        # A table beside the input folder, which an escaping path would read.
        self.add_customers_and_leads()
        outside = self.root / "outside"
        outside.write_text(LEADS_CSV)
        for path in ("../outside", str(outside), "Customers/../../outside"):
            with self.subTest(path):
                result = self.run_match(EMAIL_OR_PHONE, paths=("Customers", path))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr, f"SafeError: The dataset path {path!r} leaves {self.input}\n")
                self.assertEqual(list(self.output.iterdir()), [])
        # A ".." that stays inside is a path like any other.
        self.assert_succeeds(self.run_match(EMAIL_OR_PHONE, paths=("Customers", "Customers/../Leads")))

    def test_result_counts_are_rounded(self):
        cases = [
            # Halves go to the even multiple: 3 / 2 gives 4, 1 / 2 gives 0.
            ({"round": 2, "epsilon": 127, "sensitivity": 1}, lambda counts: self.assertEqual(counts, [4, 0, 2])),
            # The counts 3, 1 and 2 with the seeded draws, as they are and, as compiled, rounded
            # to multiples of 100.
            (UNROUNDED_NOISE, lambda counts: self.assertEqual(counts, seeded_noisy_counts([3, 1, 2], UNROUNDED_NOISE))),
            (COMPILED_NOISE, lambda counts: self.assertEqual(counts, seeded_noisy_counts([3, 1, 2], COMPILED_NOISE))),
        ]
        for noise, check in cases:
            with self.subTest(noise):
                self.clear_io()
                self.add_customers_and_leads()
                self.assert_succeeds(self.run_match(EMAIL_OR_PHONE, noise))
                rows = self.output_bytes("results_statistics.csv").decode().splitlines()
                check([int(row.rsplit(",", 1)[1]) for row in rows])
                # The input statistics carry no noise.
                self.assertIn(b",Number of rows,3\r\n", self.output_bytes("customers_statistics.csv"))


class MatchFilterScriptTest(unittest.TestCase):
    def test_text_and_copy_without_rows(self):
        text = (SCRIPTS_DIR / "match_filter.py").read_bytes()
        self.assertEqual(text, b"from shutil import copytree, ignore_patterns\n"
                               b"copytree(\"/input/match_results\", \"/output\", dirs_exist_ok=True, "
                               b"ignore=ignore_patterns('dataset.csv'))\n")
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            results = root / "input" / "match_results"
            (results / "nested").mkdir(parents=True)
            for name in ("dataset.csv", "types", "results_statistics.csv", "nested/dataset.csv", "nested/kept"):
                (results / name).write_text(name)
            (root / "output").mkdir()
            script = root / "match_filter.py"
            script.write_bytes(text.replace(b'"/input/', f'"{root}/input/'.encode())
                               .replace(b'"/output"', f'"{root}/output"'.encode()))
            result = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            copied = sorted(str(path.relative_to(root / "output")) for path in (root / "output").rglob("*"))
            self.assertEqual(copied, ["nested", "nested/kept", "results_statistics.csv", "types"])


if __name__ == "__main__":
    unittest.main()
