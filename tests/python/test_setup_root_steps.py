"""scripts/setup's steps that need root (scripts/root: the Debian packages, the room runs' mount
points), run with a PATH of stand-ins alone: an `id` that says who runs it, a `sudo` that works,
asks for a password or refuses, or none, and a `dpkg-query` and an `apt-get` that log. Where the
mount points alone cannot be made, the step says why and what root must run, and succeeds, so that
setup goes on to the package environment; where packages are missing too, it names every step in
one line and fails. It never waits for a password where no one can type one (in CI, or without a
terminal), and never tells root to run as root what just failed.
Then setup whole on a machine that has no interpreter for the package environment (Debian 13 with
its own python3, a 3.13, alone): it says so first, and how to get one, and stops at the environments
without saying it again (--environments alone says it there), or, where it passed over one that
scripts/env_check.py refused, says nothing but the line that passed it over, which names what to
change; a cause that refuses every interpreter, and the environment made from one, is told once,
through scripts/test's two runs of setup too; an environment whose stamp matches but that lacks its
Java is built anew; an interpreter that the check refuses is passed over for the next, saying why,
unrun; one on the PATH is taken, and judged, as the program it runs (a shim's interpreter); one that
it takes runs without its site-packages, which the check does not judge; and a module's interpreter
that the check refuses makes no tools environment."""

import contextlib
import hashlib
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

from project_scripts import (TRIPWIRE, compiled, machine, package_environment_built, python_environment,
                             python_functions, python_relays, saying, scripts_checkout, venv_running)

SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

# These tests spend their time in bash, none of it in our native code: the sanitizer tree leaves
# them out.
SANITIZER_TREE = False

# The stand-ins for sudo, each logging its arguments first: one that runs the command, one that
# asks for a password unless given -n (and then waits for it on its standard input), one that
# refuses the user.
SUDO = {
    "works": '[ "$1" = -n ] && shift\nexec "$@"\n',
    "asks": 'if [ "$1" = -n ]; then echo "sudo: a password is required" >&2; exit 1; fi\n'
            'echo "[sudo] password for tester: " >&2\nread -r -t 30 _\nexit 1\n',
    "refuses": 'echo "tester is not in the sudoers file." >&2\nexit 1\n',
}

# (what runs the step, its uid, its sudo, CI set, a terminal on its standard input, the points
# missing, blocked (below a file) or there already, whether they are there after it, sudo's
# arguments before mkdir's, the reason it says it could not make them).
CASES = [
    ("root", 0, "works", False, False, "missing", True, None, None),
    ("root, where they cannot be made", 0, "works", False, False, "blocked", False, None, "Not a directory"),
    ("a user without sudo", 1000, None, False, False, "missing", False, None, "no sudo on the PATH"),
    ("a user at a terminal", 1000, "works", False, True, "missing", True, "", None),
    ("a user whose sudo wants a password, without a terminal", 1000, "asks", False, False, "missing", False, "-n",
     "a password is required"),
    ("a user whose sudo wants a password, in CI at a terminal", 1000, "asks", True, True, "missing", False, "-n",
     "a password is required"),
    ("a user whom sudo refuses", 1000, "refuses", False, True, "missing", False, "", "not in the sudoers file"),
    ("a user, where they are there already", 1000, "asks", False, False, "there", True, None, None),
]


# A Debian package that is missing, and the stand-ins that apt-get can be: one that installs (logs),
# one that has no such package.
PACKAGE = "shellcheck"
APT_GET = {
    "installs": "exit 0\n",
    "lacks": f'[ "$1" = update ] && exit 0\necho "E: Package \'{PACKAGE}\' has no installation candidate" >&2\nexit 100\n',
}

# (what runs the steps, its uid, its sudo, its apt-get, the steps' success, the reason it gives,
# whether it names the line for root to run): the package missing and the mount points too.
PACKAGE_CASES = [
    ("root", 0, "works", "installs", True, None, False),
    ("root, where the release lacks the package", 0, "works", "lacks", False, "has no installation candidate", False),
    ("a user without sudo", 1000, None, "installs", False, "no sudo on the PATH", True),
    ("a user whose sudo wants a password, without a terminal", 1000, "asks", "installs", False,
     "a password is required", True),
]


class RootStepsTest(unittest.TestCase):
    def run_steps(self, folder, uid, sudo, ci, terminal, points, packages=(), apt_get="installs"):
        """The steps run on `packages` and `points` with a PATH holding only mkdir, grep, env and the
        stand-ins; sudo's log and apt-get's."""
        bin_dir = folder / "bin"
        bin_dir.mkdir()
        for tool in ("mkdir", "grep", "env"):
            (bin_dir / tool).symlink_to(shutil.which(tool))
        sudo_log, apt_log = folder / "sudo.log", folder / "apt.log"
        stand_ins = {"id": f"echo {uid}\n", "dpkg-query": "exit 1\n",
                     "apt-get": f'echo "$*" >>{shlex.quote(str(apt_log))}\n{APT_GET[apt_get]}'}
        if sudo:
            stand_ins["sudo"] = f'echo "$*" >>{shlex.quote(str(sudo_log))}\n{SUDO[sudo]}'
        for name, body in stand_ins.items():
            (bin_dir / name).write_text("#!/bin/bash\n" + body)
            (bin_dir / name).chmod(0o755)
        env = {"PATH": str(bin_dir), **({"CI": "true"} if ci else {})}
        with contextlib.ExitStack() as stack:
            if terminal:
                master, stdin = os.openpty()
                stack.callback(os.close, master)
                stack.callback(os.close, stdin)
            else:
                stdin = subprocess.PIPE  # open, never written: a password read from it waits
            result = subprocess.run(
                ["/bin/bash", "-c", 'set -euo pipefail; source "$0"; root_steps "$@"',
                 str(SOURCE / "scripts" / "root"), *packages, "--", *map(str, points)],
                env=env, stdin=stdin, capture_output=True, text=True, timeout=10)
        logs = [log.read_text().splitlines() if log.exists() else [] for log in (sudo_log, apt_log)]
        return result, *logs

    def test_the_mount_points_are_made_or_named_for_root_and_setup_goes_on(self):
        for label, uid, sudo, ci, terminal, state, made, sudo_flags, reason in CASES:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                (folder / "file").touch()
                base = folder / "file" if state == "blocked" else folder / "root"
                points = [base / "input", base / "harness"]
                if state == "there":
                    for point in points:
                        point.mkdir(parents=True)
                result, sudo_calls, _ = self.run_steps(folder, uid, sudo, ci, terminal, points)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual([point.is_dir() for point in points], [made] * len(points))
                mkdir = f"mkdir -p {' '.join(map(str, points))}"
                self.assertEqual(sudo_calls, [] if sudo_flags is None else [f"{sudo_flags} {mkdir}".strip()])
                if reason is None:
                    self.assertEqual(result.stderr, "")
                else:
                    self.assertIn(reason, result.stderr)
                    if uid == 0:
                        self.assertIn(f"setup: as root, this failed: {mkdir}: ", result.stderr)
                    else:
                        self.assertIn(f"setup: as root, run: {mkdir}\n", result.stderr)
                    self.assertIn("tests that run rooms' scripts in a private mount namespace cannot run",
                                  result.stderr)
                self.assertEqual(result.stdout == "", state == "there")

    def test_every_step_left_is_named_in_one_line(self):
        # Packages and mount points both missing: one round of root's help names them all, and
        # no step is tried again after one failed (a second password, a second refusal).
        for label, uid, sudo, apt_get, succeeds, reason, names_line in PACKAGE_CASES:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                points = [folder / "root" / "input", folder / "root" / "harness"]
                result, sudo_calls, apt_calls = self.run_steps(folder, uid, sudo, False, False, points, [PACKAGE],
                                                               apt_get)
                self.assertEqual(result.returncode == 0, succeeds, result.stderr)
                self.assertEqual([point.is_dir() for point in points], [succeeds] * len(points))
                line = (f"apt-get update && apt-get install -y --no-install-recommends {PACKAGE} "
                        f"&& mkdir -p {' '.join(map(str, points))}")
                if succeeds:
                    self.assertEqual(result.stderr, "")
                    self.assertIn(f"install -y -qq --no-install-recommends {PACKAGE}", apt_calls[-1])
                    continue
                self.assertIn(reason, result.stderr)
                self.assertEqual(f"setup: as root, run: {line}\n" in result.stderr, names_line, result.stderr)
                if uid == 0:
                    self.assertIn(f"setup: as root, this failed: {line}: E: Package", result.stderr)
                self.assertLessEqual(len(sudo_calls), 1, sudo_calls)
                self.assertNotIn("mkdir", " ".join(sudo_calls))


# The note that names the interpreter the package environment needs, and how to get one.
NO_BASE = ("setup: no CPython 3.11 or 3.12 with venv and ensurepip found for the package environment (its "
           "pins install on those two): install one in ~/.pyenv/versions/ (pyenv install 3.12), or name a "
           "CPython 3.12 with TESSEL_PYTHON\n")
# The stand-ins of a release whose packages are all installed and that offers no python3.11 (Debian
# 13), and an apt-get that must not run.
RELEASE = {"dpkg-query": "echo 'install ok installed'\n", "apt-cache": "echo '  Candidate: (none)'\n",
           "apt-get": "echo \"apt-get $*: not to be run\" >&2\nexit 1\n"}


# A CPython 3.12 whose venv fails, so that setup stops before it installs anything.
VENV_FAILS = (("python3.12",), saying("3.12.9") + venv_running('echo "venv: refused" >&2\nexit 1\n'))


def open_pyenv_311(folder, mode=0o777):
    """Pyenv's 3.11 in the machine's home (`folder`/home), the first interpreter that setup would
    take, whose standard library any user may write (a folder in it, of `mode`; 755 leaves it
    sound): a TRIPWIRE, which touches the file `folder`/"first ran" where it runs. Its program, and
    the path of that file."""
    prefix = folder / "home" / ".pyenv" / "versions" / "3.11.9"
    first, mark = prefix / "bin" / "python3.11", folder / "first ran"
    (prefix / "bin").mkdir(parents=True)
    first.write_bytes(compiled(TRIPWIRE, "-rdynamic"))
    first.with_name("python3.11.sh").write_text(f"#!/bin/sh\ntouch {shlex.quote(str(mark))}\n")
    for program in (first, first.with_name("python3.11.sh")):
        program.chmod(0o755)
    (prefix / "lib" / "python3.11" / "json").mkdir(parents=True)
    (prefix / "lib" / "python3.11" / "os.py").write_text("")
    (prefix / "lib" / "python3.11" / "json").chmod(mode)
    return first, mark


# What a machine with no interpreter for the package environment has besides Debian 13's python3.13,
# which setup judges too (the module's): pyenv's 3.11 (open_pyenv_311's, the mode of its folder) or
# none, whether LD_LIBRARY_PATH names a folder that any user may write, which refuses every
# interpreter alike, and the cause that one line alone gives (its folders named by the test's:
# "{json}", "{open}"), where setup says nothing else; else it says NO_BASE.
NO_BASE_CASES = [
    ("nothing", None, False, None),
    ("pyenv's 3.11, whose standard library any user may write", 0o777, False,
     "{json} can be written by any user (mode 777), so another user could have changed what the interpreter runs"),
    ("pyenv's 3.11, and an entry of LD_LIBRARY_PATH that refuses it and python3.13 alike", 0o755, True,
     "{open} can be written by any user (mode 777), so another user could have changed what the interpreter runs "
     "as you; drop {open} from LD_LIBRARY_PATH"),
    ("pyenv's 3.11, whose standard library any user may write, and an entry of LD_LIBRARY_PATH that refuses it and "
     "python3.13 alike: the entry's cause told once, by the line that tells both", 0o777, True,
     "{open} can be written by any user (mode 777), and 1 more is at fault too, so another user could have changed "
     "what the interpreter runs as you; drop {open} from LD_LIBRARY_PATH"),
]


def shim(name, relayed):
    """A program `name` for machine's bin/, first on its PATH, that runs the relay `relayed` of its
    python (python_relays): a #! script, as pyenv's shims are."""
    return {name: f'exec "${{0%/bin/{name}}}/python/relay/{relayed}" "$@"\n'}


class SetupWithoutPackageInterpreterTest(unittest.TestCase):
    def setup(self, env, *arguments):
        return subprocess.run([str(SOURCE / "scripts" / "setup"), *arguments], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=120)

    def test_no_interpreter_for_the_package_environment_is_named_once_where_it_is_found(self):
        # Where setup passed over pyenv's 3.11, which the check refused, it found one: it never says
        # that it found none, nor to install one, and adds nothing to the line that passed it over,
        # which says what to change. A cause that refuses python3.13 too is told of pyenv's 3.11 alone.
        for label, mode, open_entry, cause in NO_BASE_CASES:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                env = machine(folder, RELEASE, {}, python=(("python3.13", "python3"), saying("3.13.1")))
                passed_over = mode is not None
                if passed_over:
                    first, mark = open_pyenv_311(folder, mode)
                    cause = cause.format(json=shlex.quote(str(first.parents[1] / "lib" / "python3.11" / "json")),
                                         open=shlex.quote(str(folder / "open")))
                if open_entry:
                    (folder / "open").mkdir()
                    (folder / "open").chmod(0o777)
                    env["LD_LIBRARY_PATH"] = str(folder / "open")
                for arguments, status in (("--system",), 0), ((), 1), (("--environments",), 1):
                    with self.subTest(arguments=arguments):
                        result = self.setup(env, *arguments)
                        self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                        lines = result.stderr.splitlines(keepends=True)
                        if passed_over:
                            # The line that passes over pyenv's 3.11 is all that is said.
                            self.assertEqual(len(lines), 1, result.stderr)
                            self.assertTrue(lines[0].startswith(f"setup: passing over {first} "), lines[0])
                            self.assertEqual(result.stderr.count(cause), 1, result.stderr)
                        else:
                            self.assertNotIn("setup: passing over ", result.stderr)
                            self.assertEqual(lines[-1] if arguments else lines[0], NO_BASE, result.stderr)
                            self.assertEqual(lines.count(NO_BASE), 1, result.stderr)
                        self.assertNotIn("not to be run", result.stderr)
                if passed_over:
                    self.assertFalse(mark.exists())

    def test_an_environment_refused_for_a_cause_told_of_the_interpreters_is_not_told_again(self):
        # The package environment is there, and an entry of LD_LIBRARY_PATH that any user may write
        # refuses it as it refuses every interpreter: setup whole tells that of pyenv's 3.11, and
        # stops at the environment without a word; --environments, which judges no interpreter, tells
        # it of the environment.
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = machine(folder, RELEASE, {}, python=(("python3.13", "python3"), saying("3.13.1")))
            first, _ = open_pyenv_311(folder, 0o755)
            package = package_environment_built(env)
            (folder / "open").mkdir()
            (folder / "open").chmod(0o777)
            env["LD_LIBRARY_PATH"] = str(folder / "open")
            cause = f"; drop {shlex.quote(str(folder / 'open'))} from LD_LIBRARY_PATH"
            refusing = f"scripts/python: refusing {shlex.quote(str(package))}: "
            for arguments, told in ((), f"setup: passing over {first} "), (("--environments",), refusing):
                with self.subTest(arguments=arguments):
                    result = self.setup(env, *arguments)
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertEqual(result.stderr.count(cause), 1, result.stderr)
                    telling = [line for line in result.stderr.splitlines() if cause in line]
                    self.assertTrue(telling[0].startswith(told), result.stderr)

    def test_a_cause_is_told_once_through_scripts_test_and_a_shim_as_the_program_it_runs(self):
        # An entry of LD_LIBRARY_PATH that any user may write refuses every interpreter: pyenv's
        # 3.11, then a python3.11 on the PATH that is a shim, a #! script running python3.13, and
        # python3.13 itself. The shim is judged as the program it runs, refused alike, so that the
        # line for pyenv's 3.11 alone tells the cause: through setup, and through scripts/test, whose
        # setup and environments phases run setup each, the second without a word.
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = machine(folder, {**RELEASE, **shim("python3.11", "python3.13")}, {},
                          python=(("python3.13", "python3"), saying("3.13.1")))
            first, _ = open_pyenv_311(folder, 0o755)
            (folder / "open").mkdir()
            (folder / "open").chmod(0o777)
            env["LD_LIBRARY_PATH"] = str(folder / "open")
            root = scripts_checkout(folder / "tessel")
            cause = f"; drop {shlex.quote(str(folder / 'open'))} from LD_LIBRARY_PATH"
            for command in (["scripts/setup"], ["scripts/test", "normal-tests"]):
                with self.subTest(command[0]):
                    result = subprocess.run([str(root / command[0]), *command[1:]], env=env, stdin=subprocess.DEVNULL,
                                            capture_output=True, text=True, timeout=120)
                    output = result.stdout + result.stderr
                    self.assertEqual(result.returncode, 1, output)
                    telling = [line for line in output.splitlines() if cause in line]
                    self.assertEqual(len(telling), 1, output)
                    self.assertTrue(telling[0].startswith(f"setup: passing over {first} "), output)
                    self.assertNotIn(str(folder / "bin" / "python3.11"), output)
                    self.assertNotIn("no ELF file", output)

    def test_a_cause_is_told_once_where_the_builds_check_the_environment_too(self):
        # The package environment built, and (the case, the folder that any user may write, the words of its cause):
        # an entry of LD_LIBRARY_PATH, which refuses the interpreter it is made from, whose cause scripts/test's setup
        # tells, so that its builds, whose check refuses the environment for it alike, stop without a word; the cache
        # folder, which no interpreter's check judges, whose cause the normal build tells first, and the setup of the
        # environments beside it no more.
        for label, open_folder, says in (("an entry of LD_LIBRARY_PATH", "open", "; drop {open} from LD_LIBRARY_PATH"),
                                         ("the cache folder", "cache", "; name a cache folder of your own with "
                                          "TESSEL_CACHE_DIR, or make that folder writable by you alone")):
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                env = machine(folder, RELEASE, {}, python=(("python3.13", "python3"), saying("3.13.1")))
                (folder / "open").mkdir()
                if open_folder == "open":
                    env["LD_LIBRARY_PATH"] = str(folder / "open")
                package_environment_built(env)
                (folder / open_folder).chmod(0o777)
                root = scripts_checkout(folder / "tessel")
                result = subprocess.run([str(root / "scripts" / "test"), "normal-build"], env=env,
                                        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
                output = result.stdout + result.stderr
                self.assertEqual(result.returncode, 1, output)
                self.assertIn("normal build:    refused", output)  # by the same refusal: no build failed
                self.assertIn("environments:    FAILED", output)
                self.assertEqual(len([line for line in output.splitlines()
                                      if says.format(open=shlex.quote(str(folder / "open"))) in line]), 1, output)

    def test_tellers_beside_each_other_tell_a_cause_once(self):
        # Twenty at once, as scripts/test's normal build and its setup of the environments tell: the cause goes out
        # once, and into the file of causes told once.
        with tempfile.TemporaryDirectory() as name:
            told = pathlib.Path(name) / "told"
            told.write_text("")
            result = python_functions(f'for _ in {{1..20}}; do tessel_tell {shlex.quote(str(told))} '
                                      '"scripts/python: refusing x: the cause" & done; wait')
            self.assertEqual((result.returncode, result.stderr.count("the cause")), (0, 1), result.stderr)
            self.assertEqual(told.read_text().count("the cause"), 1)

    def test_a_base_found_through_a_shim_is_the_program_it_runs(self):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = machine(folder, {**RELEASE, **shim("python3.12", "python3.12")}, {}, python=VENV_FAILS)
            result = self.build_from_failing_venv(folder, env)
        self.assertNotIn("setup: passing over ", result.stderr)

    def build_from_failing_venv(self, folder, env):
        """Setup's package environment step on the machine `env` (VENV_FAILS on its PATH): its output
        once it has failed there, as it must, having named that 3.12 its base."""
        base = folder / "python" / "relay" / "python3.12"  # as setup finds it
        environment = python_functions("tessel_package_env", env=env).stdout.strip()
        result = self.setup(env, "--environments")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(f"setup: building the package environment in {environment} (from {base};", result.stdout)
        self.assertTrue(result.stderr.endswith(
            f"setup: {base} could not make the package environment in {environment} (python -m venv); name another "
            "CPython 3.11 or 3.12 (pyenv install 3.12, or TESSEL_PYTHON), and run scripts/setup again\n"),
            result.stderr)
        return result

    def test_an_environment_that_lacks_its_java_is_built_anew(self):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = machine(folder, RELEASE, {}, python=VENV_FAILS)
            environment = pathlib.Path(python_functions("tessel_package_env", env=env).stdout.strip())
            (environment / "bin").mkdir(parents=True)
            # An interpreter that the check can judge (an ELF program).
            (environment / "bin" / "python").symlink_to(os.path.realpath(sys.executable))
            requirements = (SOURCE / "scripts" / "package-requirements.txt").read_bytes()
            (environment / ".tessel-stamp").write_text(hashlib.sha256(requirements).hexdigest() + "\n")
            result = self.build_from_failing_venv(folder, env)
        self.assertIn(f"setup: {environment} has no bin/java, though its stamp says that it is complete: "
                      "building it anew\n", result.stdout)

    def test_a_base_that_the_check_refuses_is_passed_over_unrun(self):
        # Pyenv's 3.11, the first that setup would take, has a standard library that any user may
        # write: setup says so once and takes the 3.12 after it, never having run it.
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = machine(folder, RELEASE, {}, python=VENV_FAILS)
            first, mark = open_pyenv_311(folder)
            prefix = first.parents[1]
            result = self.build_from_failing_venv(folder, env)
            self.assertFalse(mark.exists(), result.stdout + result.stderr)
        passed_over = [line for line in result.stderr.splitlines() if line.startswith("setup: passing over ")]
        self.assertEqual(len(passed_over), 1, result.stderr)
        self.assertTrue(passed_over[0].startswith(
            f"setup: passing over {first} for the package environment: refusing {shlex.quote(str(first))}: "
            f"{shlex.quote(f'{prefix}/lib/python3.11/json')} can be written by any user (mode 777), "), passed_over)

    def test_a_base_runs_without_its_site_packages(self):
        # Pyenv's interpreter of this test's version, the first that setup would take, has a
        # site-packages that any user may write, holding another user's .pth file, which the check
        # does not judge of a base (an environment made from it has a site-packages of its own).
        # Setup takes it, makes the environment with its venv for real and stops at pip, which is
        # given no index: the .pth never runs.
        major, minor = sys.version_info[:2]
        if (major, minor) not in ((3, 11), (3, 12)):
            self.skipTest(f"setup makes the package environment from a 3.11 or a 3.12 alone, not from {major}.{minor}")
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = dict(machine(folder, RELEASE, {}, python=VENV_FAILS), PIP_NO_INDEX="1", PIP_FIND_LINKS="")
            mark = folder / "the .pth ran"
            prefix = folder / "home" / ".pyenv" / "versions" / f"{major}.{minor}.9"
            bin_dir = python_environment(prefix, [f"python{major}.{minor}"], f"open({str(mark)!r}, 'w').close()\n")
            (prefix / sys.platlibdir / f"python{major}.{minor}" / "site-packages").chmod(0o777)
            environment = python_functions("tessel_package_env", env=env).stdout.strip()
            result = self.setup(env, "--environments")
            self.assertFalse(mark.exists(), result.stdout + result.stderr)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        base = bin_dir / f"python{major}.{minor}"
        self.assertIn(f"setup: building the package environment in {environment} (from {base};", result.stdout)
        self.assertIn("setup: installing the package environment failed at: ", result.stderr)
        self.assertNotIn("setup: passing over ", result.stderr)

    def test_a_module_interpreter_that_the_check_refuses_makes_no_tools_environment(self):
        # TESSEL_PYTHON names an interpreter in a folder that any user may write, whose venv would
        # leave a mark. The package environment is there already: setup judges the interpreter
        # before it makes the tools environment from it, and stops, in one line, having started
        # neither its venv nor pip.
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = machine(folder, RELEASE, {})
            mark = folder / "venv ran"
            python_environment(folder / "open", ["python3.12"], venv_running(f"touch {shlex.quote(str(mark))}\n"))
            python = python_relays(folder / "open", ["python3.12"]) / "python3.12"
            env["TESSEL_PYTHON"] = str(python)
            (folder / "open").chmod(0o777)
            package_environment_built(env)
            tools = pathlib.Path(python_functions("tessel_tools_env", env=env).stdout.strip())
            result = self.setup(env, "--environments")
            self.assertFalse(mark.exists(), result.stdout + result.stderr)
            self.assertFalse(os.path.lexists(tools), result.stdout + result.stderr)
        self.assertEqual((result.returncode, result.stdout), (1, ""), result.stderr)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertTrue(result.stderr.startswith(
            f"setup: cannot build the tools environment in {tools} from {python}: refusing {shlex.quote(str(python))}: "
            f"{shlex.quote(str(folder / 'open'))} can be written by any user (mode 777)"), result.stderr)

    def test_a_wrapper_refused_is_told_with_the_program_that_it_runs(self):
        # TESSEL_PYTHON names a #! wrapper that runs this test's interpreter: the check cannot tell what a script
        # runs, and its line names, for TESSEL_PYTHON, the program that the probe found behind it.
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = machine(folder, RELEASE, {})
            wrapper = folder / "wrapper" / "python3.12"
            wrapper.parent.mkdir()
            wrapper.write_text(f'#!/bin/bash\nexec {shlex.quote(sys.executable)} "$@"\n')
            wrapper.chmod(0o755)
            env["TESSEL_PYTHON"] = str(wrapper)
            package_environment_built(env)
            runs = subprocess.run([sys.executable, "-I", "-S", "-c", "import sys; print(sys.executable)"],
                                  capture_output=True, text=True, check=True).stdout.strip()
            result = self.setup(env, "--environments")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertTrue(result.stderr.endswith(
            f"{shlex.quote(str(wrapper))} is no ELF file (a #! script, say), so what it runs cannot be told; name the "
            f"interpreter that it runs with TESSEL_PYTHON (export TESSEL_PYTHON={shlex.quote(runs)})\n"), result.stderr)


if __name__ == "__main__":
    unittest.main()
