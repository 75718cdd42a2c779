"""The fixed texts of the validation generators: static checks of every script, the assembly of
the templates, the requirement lines, the check script and the package run script."""

import json
import os
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

from static_checks import check_bash_source, check_python_source
from validation_scripts import (CHECK_SCRIPT, DRIVING_VERSIONS, RUN_SCRIPTS, SOURCE_RESOURCES, load_script,
                                relocate, resource_path, resource_text)


def expand(path):
    """The assembly of a template, as the build does it: "@include PATH" lines are replaced by
    the assembled content of resources/PATH."""
    parts = []
    for line in path.read_bytes().splitlines(keepends=True):
        if line.startswith(b"@include "):
            parts.append(expand(SOURCE_RESOURCES / line[len(b"@include "):].rstrip(b"\n").decode()))
        else:
            parts.append(line)
    return b"".join(parts)


class StaticChecksTest(unittest.TestCase):
    def test_every_script_compiles(self):
        for name in sorted(set(RUN_SCRIPTS.values())) + [CHECK_SCRIPT]:
            with self.subTest(name):
                text = resource_path(name).read_bytes()
                self.assertTrue(text.isascii() and text.endswith(b"\n"))
                check_python_source(self, text.decode(), name)

    def test_no_unused_or_undefined_names(self):
        # Also covers the Spark and pyarrow branches, which cannot run here.
        paths = [str(resource_path(name)) for name in sorted(set(RUN_SCRIPTS.values())) + [CHECK_SCRIPT]]
        result = subprocess.run(["/usr/bin/python3", "-I", "-m", "pyflakes", *paths], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_embedded_shell_texts_pass_bash(self):
        with tempfile.TemporaryDirectory() as folder:
            for version in DRIVING_VERSIONS:
                script = load_script(version, folder)
                for name in ("run_sh", "filter_sh", "merge_sh"):
                    with self.subTest(version=version, text=name):
                        check_bash_source(self, getattr(script, name), f"{version} {name}")

    def test_templates_are_assembled_byte_for_byte(self):
        for version in DRIVING_VERSIONS:
            with self.subTest(version):
                template = SOURCE_RESOURCES / "validation" / version / "run_validation.py.in"
                assembled = resource_path(f"validation/{version}/run_validation.py")
                self.assertNotEqual(assembled, SOURCE_RESOURCES / f"validation/{version}/run_validation.py")
                self.assertEqual(assembled.read_bytes(), expand(template))
                self.assertNotIn(b"\n@include ", assembled.read_bytes())

    def test_requirement_lines(self):
        cases = {
            "v8": b"lumq_validation==0.1.1-rc2\n",
            "v9": b"lumq_validation==0.1.2\n",
            "v10": b"lumq_validation==0.1.3",
            "v11": b"lumq_validation==0.1.4",
            "v12": b"lumq_validation==0.1.5\n",
            "v13": b"lumq_validation==0.1.7\n",
            "v14": b"lumq_validation==0.1.8\n",
            "v15": b"lumq_validation==0.2.0\n",
        }
        for version, line in cases.items():
            self.assertEqual(resource_path(f"validation/{version}/requirements.txt").read_bytes(), line, version)


class CheckScriptTest(unittest.TestCase):
    def test_outcomes(self):
        cases = [
            ({"version": "v0", "report": {"outcome": "PASSED"}}, 0, ""),
            ({"version": "v0", "report": {"outcome": "FAILED"}}, 1, "Validation failed\n"),
            ({"version": "v0", "report": {"columns": []}}, 1, "Cannot parse outcome of validation report\n"),
            ({"version": "v0"}, 1, "Cannot parse outcome of validation report\n"),
            (["report"], 1, "Cannot parse outcome of validation report\n"),
            ("not JSON", 1, None),
            (None, 1, None),
        ]
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            script = root / "check_validation.py"
            script.write_text(relocate(resource_text(CHECK_SCRIPT), root, ("/input/",)))
            report = root / "input" / "validation" / "validation-report.json"
            report.parent.mkdir(parents=True)
            for document, status, message in cases:
                with self.subTest(document=document):
                    report.unlink(missing_ok=True)
                    if document is not None:
                        report.write_text(document if isinstance(document, str) else json.dumps(document))
                    result = subprocess.run([sys.executable, str(script)], capture_output=True, text=True)
                    self.assertEqual(result.returncode, status, result.stderr)
                    if message is not None:
                        self.assertEqual(result.stderr, message)


# A stand-in validation package that records how it is called.
PACKAGE = textwrap.dedent("""\
    import json, logging, os

    def run(**arguments):
        temp_dir = arguments["temp_dir"]
        with open(os.path.join(os.path.dirname(__file__), "call.json"), "w") as file:
            json.dump({"arguments": arguments, "temp_dir_exists": os.path.isdir(temp_dir),
                       "level": logging.getLogger("lumq_validation").level,
                       "threads": os.environ.get("VALIDATION_N_CONCURRENT_THREADS"),
                       "channel": os.environ.get("VALIDATION_DATA_CHANNEL_SIZE")}, file)
        if os.environ.get("FAIL_VALIDATION"):
            raise RuntimeError("validation broke")
    """)


class PackageRunScriptTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)
        for sub in ("input", "output", "scratch", "package"):
            (self.root / sub).mkdir()
        (self.root / "package" / "lumq_validation.py").write_text(PACKAGE)
        self.script = self.root / "input" / "run_validation.py"
        self.script.write_text(relocate(resource_text(RUN_SCRIPTS["v8"]), self.root))

    def tearDown(self):
        self.tmp.cleanup()

    def run_script(self, args_text, **env):
        (self.root / "input" / "args.json").write_text(args_text)
        environment = dict(os.environ, PYTHONPATH=str(self.root / "package"), **env)
        return subprocess.run([sys.executable, str(self.script)], env=environment, capture_output=True, text=True)

    def call(self):
        return json.loads((self.root / "package" / "call.json").read_text())

    def test_arguments_reach_the_package(self):
        def args(parquet, spark, drop):
            return ('{"should_write_parquet":%s,"force_spark_validation":%s,"should_drop_invalid_rows":%s}'
                    % tuple(json.dumps(flag) for flag in (parquet, spark, drop)))

        for parquet, spark, drop in [(True, False, True), (False, True, False)]:
            with self.subTest(parquet=parquet, spark=spark, drop=drop):
                result = self.run_script(args(parquet, spark, drop))
                self.assertEqual(result.returncode, 0, result.stderr)
                call = self.call()
                arguments = call.pop("arguments")
                temp_dir = pathlib.Path(arguments.pop("temp_dir"))
                self.assertEqual(arguments, {
                    "input_path": f"{self.root}/input/input_data",
                    "config_path": f"{self.root}/input/validation_config",
                    "types_path": f"{self.root}/output/types",
                    "output_path": f"{self.root}/output/dataset.{'parquet' if parquet else 'csv'}",
                    "report_path": f"{self.root}/output/validation-report.json",
                    "force_spark": spark,
                    "drop_invalid_rows": drop,
                })
                self.assertEqual(call, {"temp_dir_exists": True, "level": 20, "threads": "30", "channel": "60"})
                self.assertEqual(temp_dir.parent, self.root / "scratch")
                self.assertFalse(temp_dir.exists())

    def test_failures(self):
        full = '{"should_write_parquet":true,"force_spark_validation":false,"should_drop_invalid_rows":false}'
        missing = '{"should_write_parquet":true,"force_spark_validation":false}'
        result = self.run_script(missing)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("KeyError: 'should_drop_invalid_rows'", result.stderr)
        self.assertFalse((self.root / "package" / "call.json").exists())
        result = self.run_script(full, FAIL_VALIDATION="1")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("validation broke", result.stderr)
        self.assertEqual(list((self.root / "scratch").iterdir()), [])


if __name__ == "__main__":
    unittest.main()
