"""The scripts find their own folder from the path they are run by, whatever it holds: a checkout
whose name begins with "-" (which dirname and cd would read as an option) or ends in a newline
(which a command substitution drops). Each script, run from the folder above such a checkout, must
source its own scripts/python, not a decoy in the working folder or in a sibling checkout whose
name lacks the newline; TESSEL_PYTHON naming nothing then stops each at its first use of the
interpreter, with scripts/python's own refusal. scripts/test, stopped so in its setup phase, still
reports every phase and its total."""

import os
import pathlib
import subprocess
import tempfile
import unittest

from project_scripts import scripts_checkout

# These tests spend their time in bash, none of it in our native code: the sanitizer tree leaves
# them out.
SANITIZER_TREE = False

# The checkouts' names, and the scripts with the arguments they are run with.
CHECKOUTS = ("-dash", "tessel\n")
SCRIPTS = [("scripts/build", []), ("scripts/example", []), ("scripts/fuzz", []), ("scripts/python", []),
           ("scripts/setup", []), ("scripts/stubtest", ["."]), ("scripts/test", []), ("scripts/wheel", []),
           (".ci/run", [])]
DECOY = "#!/bin/bash\necho 'a decoy ran' >&2\nexit 3\n"
REFUSAL = ("scripts/python: TESSEL_PYTHON names /nonexistent/python, which does not exist; "
           "the module _tessel_py needs CPython 3.12 or later")
PHASES = ("setup", "environments", "normal build", "normal tests", "wheel", "sanitizer build", "sanitizer tests",
          "fuzz")


def checkout(folder, name):
    """A checkout named `name` in `folder` with the scripts alone (and a fuzz target's source, which
    scripts/fuzz looks for before it builds)."""
    root = scripts_checkout(folder / name)
    (root / "tests" / "fuzz").mkdir(parents=True)
    (root / "tests" / "fuzz" / "reader.cpp").touch()


def decoys(folder):
    """What a script that lost its folder would find: files named as the scripts in the working
    folder, and a sibling checkout "tessel" of them."""
    for target in (folder, folder / "tessel" / "scripts"):
        target.mkdir(parents=True, exist_ok=True)
        for name in ("python", "root", "progress", "setup", "build", "test", "wheel", "fuzz"):
            (target / name).write_text(DECOY)
            (target / name).chmod(0o755)


class ScriptFolderTest(unittest.TestCase):
    maxDiff = None

    def test_every_script_sources_its_own_folder(self):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            decoys(folder)
            for checkout_name in CHECKOUTS:
                checkout(folder, checkout_name)
            env = dict(os.environ, TESSEL_PYTHON="/nonexistent/python")
            env.pop("TESSEL_TEST_REAPER", None)
            for checkout_name in CHECKOUTS:
                for script, arguments in SCRIPTS:
                    with self.subTest(checkout=checkout_name, script=script):
                        result = subprocess.run(["bash", "--", f"{checkout_name}/{script}", *arguments], cwd=folder,
                                                env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                                timeout=120)
                        self.assertNotIn("a decoy ran", result.stdout + result.stderr)
                        self.assertIn(REFUSAL, result.stderr)
                        self.assertEqual(result.returncode, 1)
                        if script in ("scripts/test", ".ci/run"):
                            self.assert_every_phase_reported(result.stdout)

    def test_the_test_script_runs_itself_again_by_its_path_under_its_reaper(self):
        # With an interpreter, scripts/test runs itself again under the process reaper: by the
        # path it was given, which bash must not read as an option. Its fuzz phase alone, which
        # finds no fuzz target built, follows its setup's two phases.
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            decoys(folder)
            checkout(folder, "-dash")
            env = {k: v for k, v in os.environ.items() if k != "TESSEL_TEST_REAPER"}  # the machine's interpreter
            result = subprocess.run(["bash", "--", "-dash/scripts/test", "fuzz"], cwd=folder, env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        self.assertNotIn("a decoy ran", result.stdout + result.stderr)
        self.assertNotIn("invalid option", result.stderr)
        table = result.stdout[result.stdout.index("== outcome\n"):].splitlines()[1:]
        self.assertEqual([line.split()[:2] for line in table[:3]],
                         [["setup:", "ok"], ["environments:", "ok"], ["fuzz:", "FAILED"]], result.stdout)
        self.assertEqual(result.returncode, 1)

    def assert_every_phase_reported(self, output):
        table = output[output.index("== outcome\n"):].splitlines()[1:]
        self.assertEqual([line.split(":")[0] for line in table[:len(PHASES)]], list(PHASES))
        self.assertRegex(table[0], r"^setup: +FAILED ")
        for line in table[1:len(PHASES)]:
            self.assertRegex(line, r": +not run \(the setup failed\)$")
        self.assertEqual(table[-1], "total: 0 passed, 0 failed, 0 skipped")


if __name__ == "__main__":
    unittest.main()
