"""The module's interpreter where another user could write its site-packages: TESSEL_PYTHON names an
environment whose site-packages any user may write, holding another user's .pth file, which
scripts/env_check.py does not judge of an interpreter that the scripts make environments from. Every
step in which a script runs that interpreter for its own ends runs it without its site-packages
(-I -S), so that the .pth never runs: the line of scripts/python that names the tools environment,
setup's making of that environment from it, scripts/wheel's fresh environment, and the helpers of
scripts/test (its reaper, the leader of a phase beside the others, the hand-over of its terminal to
a phase, the tests' summary). Each script runs until just past its step, to show that the step ran."""

import fcntl
import os
import pathlib
import subprocess
import tempfile
import termios
import unittest

from project_scripts import (SCRIPTS, machine, package_environment_built, python_environment, python_functions,
                             scripts_checkout)

# These tests spend their time in bash and interpreters' start-up, none of it in our native code:
# the sanitizer tree leaves them out.
SANITIZER_TREE = False

NOBODY = 65534

# A start-up of the tools environment's interpreter that builds the wheel and judges it, in place of
# pip and auditwheel: an empty file under the name pip would give it, the platform tag of glibc 2.17.
TOOLS = """import os, sys
arguments = sys.orig_argv[2:5]
if arguments == ['-m', 'pip', 'wheel']:
    dist = sys.orig_argv[sys.orig_argv.index('-w') + 1]
    os.makedirs(dist)
    open(os.path.join(dist, 'tessel-0-cp312-cp312-linux_x86_64.whl'), 'w').close()
    os._exit(0)
if arguments == ['-m', 'auditwheel', 'show']:
    print('consistent with the following platform tag: "manylinux_2_17_x86_64"', flush=True)
    os._exit(0)
"""

# (the script's step, the method of SitePackagesTest that runs it: run_NAME).
STEPS = [
    ("scripts/python naming the tools environment", "tools_env"),
    ("scripts/setup making the tools environment", "setup"),
    ("scripts/wheel making its fresh environment", "wheel"),
    ("scripts/test's helpers: its reaper, a phase's leader, the terminal's hand-over, the summary", "test"),
]


def others_site_packages(folder):
    """An environment at `folder`/venv of this test's interpreter (python_environment) whose
    site-packages any user may write (mode 777) and holds another user's .pth file (uid NOBODY's),
    which makes the file `folder`/"the .pth ran" where it runs. Its program, and the path of that
    file."""
    mark = folder / "the .pth ran"
    bin_dir = python_environment(folder / "venv", ["python3.12"], f"open({str(mark)!r}, 'w').close()\n")
    site = next((folder / "venv").glob("lib*/python3.*/site-packages"))
    for path in site.iterdir():
        os.chown(path, NOBODY, NOBODY)
    site.chmod(0o777)
    return bin_dir / "python3.12", mark


@unittest.skipUnless(os.geteuid() == 0, "plays another user: needs root, who gives away what they make")
class SitePackagesTest(unittest.TestCase):
    def run_tools_env(self, folder, env):
        result = python_functions("tessel_tools_env", env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(f"{folder}/cache/tools-env-"), result.stdout)
        return result

    def run_setup(self, folder, env):
        # The package environment is there: setup makes the tools environment from the interpreter,
        # for real, and stops at pip, which is given no index.
        package_environment_built(env)
        tools = python_functions("tessel_tools_env", env=env).stdout.strip()
        result = subprocess.run([str(SCRIPTS / "setup"), "--environments"], env=dict(env, PIP_NO_INDEX="1"),
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(f"setup: building the tools environment in {tools} (from {env['TESSEL_PYTHON']})\n",
                      result.stdout)
        self.assertTrue(os.path.isfile(f"{tools}/bin/python"), result.stderr)
        return result

    def run_wheel(self, folder, env):
        # The tools environment is there, building and judging an empty wheel (TOOLS): the fresh
        # environment is made for real, and pip's install of that wheel fails.
        root = scripts_checkout(folder / "tessel")
        python_environment(python_functions("tessel_tools_env", env=env).stdout.strip(), ["python"], TOOLS)
        result = subprocess.run([str(root / "scripts" / "wheel")], env=env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=120)
        self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("wheel: installing tessel-0-cp312-cp312-linux_x86_64.whl into a fresh environment", result.stdout)
        self.assertTrue((root / "build-wheel" / "venv" / "bin" / "python").is_file(), result.stderr)
        return result

    def run_test(self, folder, env):
        # The phases' scripts are stand-ins; the tree's one test passes, and the summary counts it.
        # The run holds a terminal of its own, which it hands to the phase in the foreground.
        root = scripts_checkout(folder / "tessel")
        for name in ("setup", "build", "wheel", "fuzz"):
            (root / "scripts" / name).write_text("#!/bin/bash\n")
        (root / "build").mkdir()
        (root / "build" / "CMakeCache.txt").write_text(f"Python3_EXECUTABLE:FILEPATH={env['TESSEL_PYTHON']}\n")
        (root / "build" / "CTestTestfile.cmake").write_text("add_test(passes /bin/true)\n")
        master, terminal = os.openpty()
        try:
            result = subprocess.run(["bash", "--", str(root / "scripts" / "test"), "normal-tests"], env=env,
                                    stdin=terminal, capture_output=True, text=True, timeout=120,
                                    start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        finally:
            os.close(master)
            os.close(terminal)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("== environments (the package and tools environments of scripts/setup): ok", result.stdout)
        self.assertIn("total: 1 passed, 0 failed, 0 skipped\n", result.stdout)
        return result

    def test_the_scripts_run_nothing_of_its_site_packages(self):
        for label, step in STEPS:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                python, mark = others_site_packages(folder)
                env = dict(machine(folder, {}, {}), TESSEL_PYTHON=str(python))
                result = getattr(self, f"run_{step}")(folder, env)
                self.assertFalse(mark.exists(), result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
