"""A test folder in which a validation run script runs for real under the package environment's
Python, its absolute paths moved into the folder, against a stand-in validation program."""

import json
import os
import pathlib
import shlex
import shutil
import subprocess
import textwrap
import unittest

from relocation import relocation_folder
from validation_scripts import RUN_SCRIPTS, relocate, resource_text

PYTHON = os.environ["TESSEL_PACKAGE_PYTHON"]  # the package environment's interpreter (scripts/setup builds it)
TWO_COLUMNS = {"columns": [{"name": "name", "formatType": "STRING"}, {"name": "n", "formatType": "INTEGER"}]}

# The stand-in validation program: every cell "bad", and every empty cell of a column that
# allows no null, is an error of its column, a record other than a blank line whose width
# differs from the configuration's a schema error, a cell "crash" a failed run. Rows are
# CSV records counted from 0, blank ones included. Each run appends its record count to
# calls.log beside the program.
PROGRAM = textwrap.dedent("""\
    #!/usr/bin/python3
    import csv, json, os, sys
    config_path, data_path, report_path, types_path = sys.argv[1:]
    if os.environ.get("RUST_BACKTRACE") != "1":
        sys.exit("no backtrace setting")
    with open(data_path, newline="", encoding="utf-8") as file:
        rows = list(csv.reader(file, strict=True))
    if any("crash" in row for row in rows):
        sys.exit(3)
    with open(config_path, encoding="utf-8") as file:
        rules = json.load(file)["config"]["columns"]
    width = len(rules)
    columns = {}
    for number, row in enumerate(rows):
        for column, value in enumerate(row):
            if value == "bad":
                columns.setdefault(column, []).append({"code": "BAD", "location": {"row": number}})
            elif value == "" and column < width and rules[column].get("allowNull") is False:
                columns.setdefault(column, []).append({"code": "NULL", "location": {"row": number}})
    schema = [{"code": "WIDTH", "row": number} for number, row in enumerate(rows) if row and len(row) != width]
    invalid = {error["location"]["row"] for errors in columns.values() for error in errors}
    invalid |= {error["row"] for error in schema}
    report = {"version": "v0", "report": {
        "columns": [{"column": column, "recordedErrors": errors, "numErrorsTotal": len(errors)}
                    for column, errors in sorted(columns.items())],
        "schema": {"recordedErrors": schema, "numErrorsTotal": len(schema)},
        "table": {"recordedErrors": [], "numErrorsTotal": 0},
        "outcome": "FAILED" if invalid else "PASSED",
        "numInvalidRowsTotal": len(invalid)}}
    with open(report_path, "w", encoding="utf-8") as file:
        json.dump(report, file)
    with open(types_path, "w", encoding="utf-8") as file:
        file.write("%d columns" % width)
    with open(os.path.join(os.path.dirname(__file__), "calls.log"), "a", encoding="utf-8") as log:
        log.write("%d\\n" % len(rows))
    """)

class RunScriptCase(unittest.TestCase):
    """A test folder with the stand-in validation program, in which a run script runs."""

    def setUp(self):
        self.tmp = relocation_folder()
        self.root = pathlib.Path(self.tmp.name)
        for sub in ("tmp", "scratch", "sys/fs/cgroup", "input", "output", "bin"):
            (self.root / sub).mkdir(parents=True)
        # A wrapper, not a link: a link to a virtual environment's interpreter from another folder
        # starts the base interpreter without the environment's packages.
        for name in ("python", "python3"):
            (self.root / "bin" / name).write_text(f'#!/bin/sh\nexec {shlex.quote(PYTHON)} "$@"\n')
            (self.root / "bin" / name).chmod(0o755)
        self.program = self.root / "bin" / "validate"
        self.program.write_text(PROGRAM)
        self.program.chmod(0o755)
        self.set_memory_limit("memory.max", "max")

    def tearDown(self):
        self.tmp.cleanup()

    def set_memory_limit(self, name, text):
        for old in ("memory.max", "memory/memory.limit_in_bytes"):
            (self.root / "sys/fs/cgroup" / old).unlink(missing_ok=True)
        if name:
            path = self.root / "sys/fs/cgroup" / name
            path.parent.mkdir(exist_ok=True)
            path.write_text(text + "\n")

    def run_script(self, version, table, config=TWO_COLUMNS, chunk_size=None, cpus=4, output="dataset.csv",
                   options=(), env=None):
        text = relocate(resource_text(RUN_SCRIPTS[version]), self.root)
        if chunk_size is not None:
            self.assertIn("CHUNK_SIZE = 64 * 1024 * 1024\n", text)
            text = text.replace("CHUNK_SIZE = 64 * 1024 * 1024\n", f"CHUNK_SIZE = {chunk_size}\n")
        script = self.root / "input" / "run_validation.py"
        script.write_text(text)
        (self.root / "input" / "validation_config").write_text(json.dumps({"version": "v0", "config": config}))
        if table is not None:
            (self.root / "input" / "input_data").write_bytes(table)
        (self.root / "bin" / "calls.log").unlink(missing_ok=True)
        for old in (self.root / "output").iterdir():
            shutil.rmtree(old) if old.is_dir() else old.unlink()
        command = ["python", str(script), "--input", str(self.root / "input" / "input_data"),
                   "--config", str(self.root / "input" / "validation_config"), "--bin", str(self.program),
                   "--output", str(self.root / "output" / output),
                   "--report", str(self.root / "output" / "validation-report.json"),
                   "--types", str(self.root / "output" / "types"), *options]
        # The run's temporary files (TMPDIR: its JVMs' too) go to its /tmp, moved into the folder
        # like its fixed paths, and go with it.
        env = {"PATH": f"{self.root / 'bin'}:/usr/bin:/bin", "OMP_NUM_THREADS": str(cpus), "LC_ALL": "C.UTF-8",
               "TMPDIR": str(self.root / "tmp"), **(env or {})}
        return subprocess.run(command, env=env, cwd=self.root, capture_output=True, text=True, timeout=300)

    def report(self):
        return json.loads((self.root / "output" / "validation-report.json").read_text())

    def calls(self):
        return [int(line) for line in (self.root / "bin" / "calls.log").read_text().split()]

    def program_report(self, table, config=TWO_COLUMNS):
        """The report of one run of the validation program over the whole table."""
        folder = self.root / "reference"
        folder.mkdir(exist_ok=True)
        (folder / "data").write_bytes(table)
        (folder / "config").write_text(json.dumps({"version": "v0", "config": config}))
        subprocess.run([str(self.program), str(folder / "config"), str(folder / "data"), str(folder / "report"),
                        str(folder / "types")], check=True, env={"RUST_BACKTRACE": "1"})
        (self.root / "bin" / "calls.log").unlink()
        return json.loads((folder / "report").read_text())
