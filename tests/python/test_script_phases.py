"""scripts/test's phases by name: a name that is no phase is refused before anything runs, naming
the phases (exit 2); --help and -h print the usage, each phase and the page with the details, and
run nothing (exit 0). The phases named run after setup and the environments, and each of their
scripts takes the interpreter that scripts/test probed, once in the run, as it was handed on,
unprobed, and a temporary folder (TMPDIR) in the run's own folder, which goes with what they leave
there when the run ends. A tests phase on a tree built for another interpreter than the run's (a
link beside it to the same file is the same one; one in another folder, as a virtual environment's,
is not) runs no test and fails, saying so and naming the build phase to add. A build that the
environment check stopped (scripts/build's status 3) is reported refused, pointing to the check's
line, and the phases on its tree not run for that; another phase's 3 is a failure. The phases run
stand-ins in a checkout of the scripts, which log each run, whether it was so handed on and its
TMPDIR, and leave a file there; the interpreter named logs each probe of it; a tree's test logs its
run too."""

import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

from project_scripts import scripts_checkout

# These tests spend their time in bash, none of it in our native code: the sanitizer tree leaves
# them out.
SANITIZER_TREE = False

STANDIN = """#!/bin/bash
source "${0%/*}/python"
tessel_python_handed_on && handed="handed on" || handed="probed"
echo "${0##*/}${1:+ $1}: $handed" >>"$STANDIN_DIR/ran"
echo "$TMPDIR" >>"$STANDIN_DIR/tmpdirs"
touch "$TMPDIR/left by ${0##*/}${1:+ $1}"
# The exit status that STANDIN_FAILS gives this run ("|build normal=3|"), else 0.
fails=${STANDIN_FAILS:-}
[[ $fails == *"|${0##*/}${1:+ $1}="* ]] || exit 0
fails=${fails#*"|${0##*/}${1:+ $1}="}
exit "${fails%%|*}"
"""
# The interpreter that the run is given (TESSEL_PYTHON): this test's, which logs each probe.
PYTHON = f"""#!/bin/bash
[[ $* == *tessel-python-probe* ]] && echo probed >>"$STANDIN_DIR/probes"
exec {shlex.quote(sys.executable)} "$@"
"""
KEYS = ("setup", "environments", "normal-build", "normal-tests", "wheel", "sanitizer-build", "sanitizer-tests",
        "fuzz")
# (the arguments, the one that is no phase)
REFUSED = [
    (["normal-test"], "normal-test"),
    (["normal-build", "fuzzing"], "fuzzing"),
    (["--phase"], "--phase"),
    (["normal build"], "normal build"),
    (["normal-build normal-tests"], "normal-build normal-tests"),
    ([""], ""),
]
HELP = [["--help"], ["-h"], ["fuzz", "--help"], ["no-such-phase", "-h"]]
# A tests phase on a tree configured for an interpreter (a path in the case's folder, whose python is
# the run's; python3 is a link to it beside it, venv/bin/python one in another folder, other/python
# another file): (the phase, its tree, the interpreter, the phase that builds the tree, whether its
# tests run).
TREES = [
    ("normal-tests", "build", "python", "normal-build", True),
    ("normal-tests", "build", "python3", "normal-build", True),
    ("normal-tests", "build", "venv/bin/python", "normal-build", False),
    ("normal-tests", "build", "other/python", "normal-build", False),
    ("sanitizer-tests", "build-asan", "other/python", "sanitizer-build", False),
]

# A whole run whose stand-in fails where a case says: (the case, the stand-ins that fail with their exit status, what
# each phase's line of the outcome table says after its name). A run that cannot pass starts nothing more; no phase
# runs on what an older build left. A build's 3 is scripts/build's for the environment check's refusal: no build failed.
FAILED = [
    ("the environments", {"setup --environments": 1},
     {"normal build": "ok", **dict.fromkeys(("normal tests", "wheel", "sanitizer build", "sanitizer tests", "fuzz"),
                                            "not run (the environments failed)")}),
    ("the normal build", {"build normal": 1}, {"normal build": "FAILED", "normal tests": "not run (the normal build "
                                               "failed)", "wheel": "ok", "sanitizer build": "ok",
                                               "sanitizer tests": "ok", "fuzz": "ok"}),
    ("the sanitizer build", {"build sanitize": 1}, {"normal build": "ok", "normal tests": "ok", "wheel": "ok",
                                                    "sanitizer build": "FAILED", **dict.fromkeys(
                                                        ("sanitizer tests", "fuzz"), "not run (the sanitizer build "
                                                        "failed)")}),
    ("the normal build refused", {"build normal": 3}, {"normal build": "refused", "normal tests": "not run (the normal "
                                                       "build was refused)", "wheel": "ok", "sanitizer build": "ok",
                                                       "sanitizer tests": "ok", "fuzz": "ok"}),
    ("the sanitizer build refused", {"build sanitize": 3}, {"normal build": "ok", "normal tests": "ok", "wheel": "ok",
                                                            "sanitizer build": "refused", **dict.fromkeys(
                                                                ("sanitizer tests", "fuzz"), "not run (the sanitizer "
                                                                "build was refused)")}),
    ("the fuzz targets, with a refused build's status", {"fuzz 240": 3},
     {"normal build": "ok", "normal tests": "ok", "wheel": "ok", "sanitizer build": "ok", "sanitizer tests": "ok",
      "fuzz": "FAILED"}),
]
# What a refused build's line and its line of the table add: where the reason is.
REFUSED_NOTE = "by the environment check: its scripts/python line says why"


class PhaseNamesTest(unittest.TestCase):
    def run_test(self, folder, *arguments, trees=None, fails=None):
        """scripts/test run with `arguments` in a checkout of stand-ins in `folder`, given the
        TMPDIR `folder`/tmp and the interpreter `folder`/python, whose build trees `trees` ({tree:
        the interpreter it was configured for}) each hold a test that logs its run, and whose
        stand-ins `fails` ({"build normal": its exit status}) fail; its result and the stand-ins'
        and the tests' runs."""
        root = scripts_checkout(folder / "tessel")
        for name in ("setup", "build", "wheel", "fuzz"):
            (root / "scripts" / name).write_text(STANDIN)
        for tree, python in (trees or {}).items():
            (root / tree).mkdir()
            (root / tree / "CMakeCache.txt").write_text(f"Python3_EXECUTABLE:UNINITIALIZED={python}\n")
            (root / tree / "CTestTestfile.cmake").write_text(
                f'add_test(logs /bin/sh -c [=[echo "ctest {tree}" >>"$STANDIN_DIR/ran"]=])\n')
        (folder / "tmp").mkdir()
        (folder / "python").write_text(PYTHON)
        (folder / "python").chmod(0o755)
        env = {k: v for k, v in os.environ.items() if k not in ("TESSEL_TEST_REAPER", "TESSEL_PYTHON_RECORD")}
        env.update(STANDIN_DIR=str(folder), TMPDIR=str(folder / "tmp"), TESSEL_PYTHON=str(folder / "python"),
                   STANDIN_FAILS="".join(f"|{name}={status}|" for name, status in (fails or {}).items()))
        result = subprocess.run(["bash", "--", str(root / "scripts" / "test"), *arguments], env=env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        ran = folder / "ran"
        return result, ran.read_text().splitlines() if ran.exists() else []

    def test_a_name_that_is_no_phase_is_refused_before_anything_runs(self):
        for arguments, wrong in REFUSED:
            with self.subTest(arguments=arguments), tempfile.TemporaryDirectory() as name:
                result, ran = self.run_test(pathlib.Path(name), *arguments)
                self.assertEqual((result.returncode, result.stdout, ran), (2, "", []), result.stderr)
                self.assertEqual(result.stderr, f'scripts/test: there is no phase "{wrong}"; the phases are '
                                                f'{", ".join(KEYS)} (scripts/test --help says more)\n')

    def test_help_prints_the_usage_and_the_phases_and_runs_nothing(self):
        for arguments in HELP:
            with self.subTest(arguments=arguments), tempfile.TemporaryDirectory() as name:
                result, ran = self.run_test(pathlib.Path(name), *arguments)
                self.assertEqual((result.returncode, result.stderr, ran), (0, "", []), result.stdout)
                lines = result.stdout.splitlines()
                self.assertEqual(lines[0], "usage: scripts/test [PHASE...]")
                self.assertEqual([line.split()[0] for line in lines if line.startswith("  ")], list(KEYS))
                self.assertIn("docs/building-and-testing.md", result.stdout)

    def test_a_tests_phase_runs_nothing_on_a_tree_built_for_another_interpreter(self):
        for phase, tree, python, build, runs in TREES:
            with self.subTest(tree=tree, python=python), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                (folder / "python3").symlink_to("python")
                (folder / "venv" / "bin").mkdir(parents=True)
                (folder / "venv" / "bin" / "python").symlink_to(folder / "python")
                (folder / "other").mkdir()
                (folder / "other" / "python").write_text(PYTHON)
                (folder / "other" / "python").chmod(0o755)
                result, ran = self.run_test(folder, phase, trees={tree: folder / python})
                refusal = (f"{tree}/ was built for {folder / python}, not for this run's interpreter "
                           f"{folder / 'python'}: its tests did not run; add {build} to build it for this one")
                self.assertEqual((result.returncode, f"ctest {tree}" in ran, refusal in result.stdout.splitlines()),
                                 (0, True, False) if runs else (1, False, True), result.stdout)

    def test_a_run_that_cannot_pass_ends_and_no_phase_tests_what_an_older_build_left(self):
        for label, fails, outcomes in FAILED:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                trees = {"build": folder / "python", "build-asan": folder / "python"}
                result, ran = self.run_test(folder, trees=trees, fails=fails)
                table = result.stdout[result.stdout.index("== outcome\n"):].splitlines()[1:-2]
                # A phase that ran: its outcome, then its times; one that did not: why.
                said = {phase: rest.strip() if "not run" in rest else rest.split()[0]
                        for phase, rest in (line.split(":", 1) for line in table)}
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual({phase: said[phase] for phase in outcomes}, outcomes, result.stdout)
                # A refused build says where the reason is, in its own line and in the table.
                for phase in (phase for phase, says in outcomes.items() if says == "refused"):
                    self.assertRegex(result.stdout, rf"\n== {phase} \([^\n]*\): refused in [0-9]+s \([0-9]+ CPU-s\), "
                                                    rf"{re.escape(REFUSED_NOTE)}\n")
                    self.assertIn(f"({REFUSED_NOTE})", next(line for line in table if line.startswith(f"{phase}:")))
                # What ran: only the phases that the table says ran, and no tree's tests after a failed build.
                runs = {"normal build": "build normal", "normal tests": "ctest build", "wheel": "wheel",
                        "sanitizer build": "build sanitize", "sanitizer tests": "ctest build-asan", "fuzz": "fuzz 240"}
                self.assertEqual(sorted(line.split(":")[0] for line in ran if not line.startswith("setup")),
                                 sorted(runs[phase] for phase, says in outcomes.items() if "not run" not in says))

    def test_the_phases_named_run_with_the_interpreter_handed_on(self):
        with tempfile.TemporaryDirectory() as name:
            result, ran = self.run_test(pathlib.Path(name), "normal-build")
            probes = (pathlib.Path(name) / "probes").read_text().splitlines()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(sorted(ran), ["build normal: handed on", "setup --environments: handed on",
                                       "setup --system: handed on"])
        self.assertEqual(probes, ["probed"])
        table = result.stdout[result.stdout.index("== outcome\n"):].splitlines()[1:]
        self.assertEqual([line.split()[:2] for line in table[:3]],
                         [["setup:", "ok"], ["normal", "build:"], ["environments:", "ok"]], result.stdout)

    def test_the_phases_keep_their_temporary_files_in_the_runs_own_folder(self):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            result, ran = self.run_test(folder, "normal-build")
            tmps = set((folder / "tmpdirs").read_text().splitlines())
            left = list((folder / "tmp").iterdir())
        self.assertEqual((result.returncode, len(ran)), (0, 3), result.stdout + result.stderr)
        # One folder for all, two levels below the TMPDIR given (in the run's own folder), and
        # gone with what they left there.
        self.assertEqual(len(tmps), 1, tmps)
        self.assertEqual(pathlib.Path(*tmps).parents[1], folder / "tmp")
        self.assertEqual(left, [])


if __name__ == "__main__":
    unittest.main()
