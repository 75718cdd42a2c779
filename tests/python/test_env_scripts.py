"""The Python environment scripts, run for real with their absolute paths moved into a
temporary directory: the creation script builds, packs and reports a virtual
environment; the activation script unpacks it and runs a script inside it."""

import json
import os
import pathlib
import shlex
import subprocess
import sys
import unittest

from relocation import relocation_folder
from static_checks import check_bash_source, check_python_source

# These tests spend their time in the scripts they run, under another interpreter, none of it
# in our native code (whose compiles of the same documents other tests cover): the sanitizer
# tree leaves them out.
SANITIZER_TREE = False

# The scripts as the build assembled and embedded them.
ENV_DIR = pathlib.Path(os.environ["TESSEL_BUILD_DIR"]) / "resources" / "feature" / "env"


def relocate(text, root):
    for path in ("/tmp/", "/scratch", "/input/", "/output"):
        text = text.replace(path, str(root) + path)
    return text


class EnvScriptsTest(unittest.TestCase):
    run_tests_apart = True  # each test installs packages (cmake/list_test_classes.py)

    def setUp(self):
        self.tmp = relocation_folder()
        self.root = pathlib.Path(self.tmp.name)
        for sub in ("tmp", "scratch", "input", "output", "bin"):
            (self.root / sub).mkdir()
        # The scripts' "python": a #! script that runs this test's interpreter by its own path. The
        # environment that the scripts make from it has the interpreter's own folder for its home; made
        # through a link in another folder, it would have the link's, where an interpreter that finds its
        # prefix from where its program lies (a relocatable build, whose compiled-in prefix need not
        # exist) finds no standard library.
        (self.root / "bin" / "python").write_text(f'#!/bin/sh\nexec {shlex.quote(sys.executable)} "$@"\n')
        (self.root / "bin" / "python").chmod(0o755)
        self.env = dict(os.environ, PATH=f"{self.root / 'bin'}:{os.environ['PATH']}", PIP_NO_INDEX="1",
                        PIP_DISABLE_PIP_VERSION_CHECK="1")

    def tearDown(self):
        self.tmp.cleanup()

    def create(self, requirements):
        script = self.root / "input" / "env_creation.py"
        script.write_text(relocate((ENV_DIR / "env_creation.py").read_text(), self.root))
        (self.root / "input" / "requirements.txt").write_text(requirements)
        return subprocess.run(["python", str(script)], env=self.env, capture_output=True, text=True, timeout=300)

    def test_static_checks(self):
        check_python_source(self, (ENV_DIR / "env_creation.py").read_text(), "env_creation.py")
        check_bash_source(self, (ENV_DIR / "env_activation.sh").read_text(), "env_activation.sh")
        for name in ("env_creation.py", "env_activation.sh"):
            text = (ENV_DIR / name).read_bytes()
            self.assertFalse(text.endswith(b"\n"), name)
            self.assertTrue(text.isascii(), name)

    def test_create_then_activate(self):
        result = self.create("")
        self.assertEqual(result.returncode, 0, result.stderr)
        report = json.loads((self.root / "output" / "report.json").read_text())
        self.assertEqual(sorted(report), ["create_env_stderr_log", "create_env_stdout_log", "pip_list"])
        self.assertIsInstance(report["pip_list"], list)
        self.assertIn("Starting 'pip install requirements'", report["create_env_stdout_log"])
        self.assertIn("Completed in ", report["create_env_stdout_log"])
        archive = self.root / "output" / "custom_environment.tar.zst"
        self.assertTrue(archive.exists())

        # The activation node sees the creation node's output under custom_environment.
        mounted = self.root / "input" / "custom_environment"
        mounted.mkdir()
        archive.rename(mounted / "custom_environment.tar.zst")
        activation = self.root / "input" / "env_activation.sh"
        activation.write_text(relocate((ENV_DIR / "env_activation.sh").read_text(), self.root))
        user_script = self.root / "input" / "script.py"
        user_script.write_text("import sys\nprint(sys.prefix)\n")
        run = subprocess.run(["bash", str(activation), str(user_script)], env=self.env, capture_output=True,
                             text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.strip().splitlines()[-1], str(self.root / "scratch" / "custom_environment"))
        self.assertFalse((self.root / "scratch" / "custom_environment.tar.zst").exists())

    def test_failed_install_fails_the_node(self):
        result = self.create("surely-not-a-package-on-this-machine==1.0\n")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("Environment creation failed, out=", result.stderr)
        self.assertIn(" err=", result.stderr)
        # It is the install that failed, in the environment made, not the making of the environment.
        self.assertIn("Starting 'pip install requirements'", result.stderr)
        self.assertIn("surely-not-a-package-on-this-machine", result.stderr)
        self.assertFalse((self.root / "output" / "report.json").exists())


if __name__ == "__main__":
    unittest.main()
