"""The interpreter the module is built for (scripts/python's tessel_python): a CPython 3.12 or later,
python3.12 first, else a later one, each found taken as the program it runs (a shim's interpreter),
or the one that TESSEL_PYTHON names, as named. An older one is refused before anything compiles,
naming what was found and how to name another: by scripts/python, by scripts/example (the README's
first command) and by CMake's configure; a TESSEL_PYTHON that names none, in one line whose advice
works while it is set. No variable turns the probe off: only the record in which scripts/test hands
on what it probed spares it. PATH and HOME hold stand-ins alone: links, under the names they are
looked up by, to this test's interpreter (3.12 or later) and to an older CPython (OLD)."""

import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from project_scripts import python_environment, python_functions, python_saying, python_starting


def quoted(path):
    """PATH as a command in the scripts' lines gives it: quoted as bash's printf %q quotes it."""
    return subprocess.run(["bash", "-c", 'printf %q "$1"', "bash", str(path)], capture_output=True, text=True,
                          check=True).stdout


SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

# These tests spend their time in bash, CMake and interpreters' start-up, none of it in our native
# code: the sanitizer tree leaves them out.
SANITIZER_TREE = False

NEW = sys.executable
# An older CPython, which a machine need not have (Debian 13 has no 3.11), in a folder of the test's
# own, removed when the tests end.
OLD_FOLDER = pathlib.Path(tempfile.mkdtemp(prefix="older-python-"))
OLD = python_saying(OLD_FOLDER, "3.11.9")


def tearDownModule():
    shutil.rmtree(OLD_FOLDER)

# What scripts/python and scripts/example run besides the interpreters.
TOOLS = ("bash", "dirname", "grep", "readlink", "realpath", "sort", "stat", "timeout")

# (the case, links on the PATH, pyenv's versions with their interpreter's name (links to NEW),
# TESSEL_PYTHON (a path below the test's folder, or OLD), the interpreter chosen, below the folder).
CHOSEN = [
    ("python3.12 before a later one and python3", {"python3.12": NEW, "python3.13": NEW, "python3": OLD}, {}, None,
     "bin/python3.12"),
    ("pyenv's 3.12 where the PATH has none", {"python3.13": NEW, "python3": OLD}, {"3.12.9": "python3.12"}, None,
     "home/.pyenv/versions/3.12.9/bin/python3.12"),
    ("a later one where there is no 3.12", {"python3.13": NEW, "python3": OLD}, {}, None, "bin/python3.13"),
    ("python3 where it is later", {"python3.11": OLD, "python3": NEW}, {}, None, "bin/python3"),
    ("the one TESSEL_PYTHON names", {"python3.12": NEW}, {}, "chosen/python", "chosen/python"),
]
# Where the machine has no Python at all, the refusal names Debian's own python3 as one (from
# Debian 13 on a 3.12 or later), with what the module's build and the tools environment need of it.
DEBIAN = ("put a python3.12 (or later) on the PATH (on Debian 13 and later, Debian's own python3 is one: as root, "
          "apt-get install -y --no-install-recommends python3 python3-dev python3-venv), install one in ")
# (the case, links on the PATH, what the refusal names).
REFUSED = [
    ("only a 3.11", {"python3": OLD, "python3.11": OLD}, ["bin/python3 (CPython 3.11."]),
    ("no Python at all", {}, ["the machine has no python3\n", DEBIAN]),
]
# A TESSEL_PYTHON that names no interpreter that serves, and the scripts' own choice without it:
# (the case, TESSEL_PYTHON (OLD, or a path below the test's folder), links on the PATH, the end of
# the one line that says so (its folders named by the test's: "{folder}"), None where it advises to
# take the interpreter that the scripts find without it, a 3.12 in a folder whose name holds a space).
NAMED_ADVICE = [
    ("a 3.11, with a 3.12 on the PATH", OLD, {}, None),
    ("a path to nothing, with a 3.12 on the PATH", "missing/python3.12", {}, None),
    ("a path to nothing, with only a 3.11", "missing/python3.12", {"python3": OLD},
     ", and the machine has only {folder}/bin/python3 (CPython 3.11.9) besides: put a python3.12 (or later) on the "
     "PATH or install one in ~/.pyenv/versions/ (pyenv install 3.12), then unset TESSEL_PYTHON\n"),
    ("a path to nothing, with no Python at all", "missing/python3.12", {},
     ", and the machine has no python3 besides: " + DEBIAN.replace("), install one in ", ") or install one in ")
     + "~/.pyenv/versions/ (pyenv install 3.12), then unset TESSEL_PYTHON\n"),
]
# A shim first on the PATH: (the case, what the shim runs, TESSEL_PYTHON naming the shim, the
# interpreter chosen: "shim", "new" (NEW itself) or a path below the test's folder). A python3 on the
# PATH is a link to NEW. NEW started under another name (exec -a) takes its sys.executable from that
# name, and a relocatable build (whose compiled-in prefix need not exist) its prefix too, from which it
# may find no standard library beside the shim: where NEW does not start so, the shim is no Python, and
# bin/python3 is chosen.
SHIMS = [
    ("a shim", f'exec {shlex.quote(NEW)} "$@"', False, "new"),
    ("TESSEL_PYTHON naming the shim", f'exec {shlex.quote(NEW)} "$@"', True, "shim"),
    ("a shim whose interpreter names a program that is gone", f'exec -a "$0.gone" {shlex.quote(NEW)} "$@"', False,
     "bin/python3"),
    ("a shim whose interpreter names the shim", f'exec -a "$0" {shlex.quote(NEW)} "$@"', False, "shim"),
]
# (the case, what TESSEL_PYTHON names: a path below the test's folder, made as the case says, or a
# command, the reason the refusal gives). A 3.12 is on the PATH in each.
NAMED_REFUSED = [
    ("a path to nothing", "missing/python", None, "which does not exist"),
    ("a command that the PATH lacks", "python3.99", None, "which is no command on the PATH"),
    ("a folder", "folder", "folder", "which is a folder"),
    ("a file that may not run", "python", "not executable", "which is not executable"),
    ("a file that cannot run", "python", "no program", "which does not run as a Python"),
    ("a program that is no Python", "python", "no Python", "which does not run as a Python"),
    ("a program that prints a Python's version and fails", "python", "#!/bin/sh\necho CPython 3.12.1\nexit 1\n",
     "which does not run as a Python"),
    ("a program that reads its input", "python", "#!/bin/sh\nread -r line\n", "which does not run as a Python"),
    ("a program that never exits", "python", "#!/bin/sh\n/bin/sleep 600\n",
     "which did not exit within 5 seconds, so its probe was stopped"),
    ("a link loop", "python", "loop", "which is a link loop"),
    ("a link to nothing", "python", "dangling", "which is a link to nowhere, which does not exist"),
]

# TESSEL_PYTHON with the variables by which scripts/test hands on what it probed set alike, by hand
# or left over, each naming TESSEL_PYTHON too: (the case, TESSEL_PYTHON (below the test's folder,
# made as the case says, or a command), the refusal). A python3 on the PATH is a 3.11.
HAND_SET = [
    ("a 3.11", "old", "CPython 3.11.9"),
    ("a program that never exits", "sleeps", "which did not exit within 5 seconds, so its probe was stopped"),
    ("a command that the working folder holds too", "python3", "CPython 3.11.9"),
    ("a name ending in a newline, the name without it no Python", "python\n", "which does not run as a Python"),
]
# A record of scripts/test's hand-on: (the case, what is done to the record, its folder, the
# interpreter or TESSEL_PYTHON once it is written; None: nothing, and the interpreter is taken
# unprobed).
RECORDS = [
    ("as scripts/test writes it", None),
    ("the interpreter changed since", "changed"),
    ("another file in the interpreter's place", "replaced"),
    ("TESSEL_PYTHON naming the interpreter by another path", "other path"),
    ("TESSEL_PYTHON ending in a newline", "newline"),
    ("gone: scripts/test has ended", "removed"),
    ("a link to the record", "link"),
    ("a record that others may write", "writable"),
    ("in a folder that others may write", "writable folder"),
    *([("a record of another user's", "foreign")] if os.geteuid() == 0 else []),
]


def stand_ins(folder, links, pyenv=None):
    """The environment of a machine whose PATH holds `links` (and TOOLS) and whose pyenv has
    `pyenv`'s versions."""
    bin_dir = folder / "bin"
    bin_dir.mkdir()
    for name in TOOLS:
        (bin_dir / name).symlink_to(shutil.which(name))
    for name, target in links.items():
        (bin_dir / name).symlink_to(target)
    for version, name in (pyenv or {}).items():
        versions = folder / "home" / ".pyenv" / "versions" / version / "bin"
        versions.mkdir(parents=True)
        (versions / name).symlink_to(NEW)
    (folder / "home").mkdir(exist_ok=True)
    return {"PATH": str(bin_dir), "HOME": str(folder / "home")}


def tessel_python(env, cwd=None, stdin=None):
    return python_functions("tessel_python", env=env, cwd=cwd, stdin=stdin)


class TesselPythonTest(unittest.TestCase):
    def test_the_interpreter_chosen(self):
        for label, links, pyenv, named, chosen in CHOSEN:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                env = stand_ins(folder, links, pyenv)
                if named:
                    (folder / named).parent.mkdir()
                    (folder / named).symlink_to(NEW)
                    env["TESSEL_PYTHON"] = str(folder / named)
                result = tessel_python(env)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, f"{folder / chosen}\n", ""))

    def test_a_relative_name_is_handed_on_absolute(self):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = stand_ins(folder, {"python3": OLD})
            (folder / "py312").symlink_to(NEW)
            for named in ("./py312", "bin/../py312"):
                with self.subTest(named):
                    result = tessel_python(dict(env, TESSEL_PYTHON=named), cwd=folder)
                    self.assertEqual((result.returncode, result.stdout, result.stderr), (0, f"{folder}/py312\n", ""))

    def test_a_relative_entry_of_the_path_gives_an_absolute_interpreter(self):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = stand_ins(folder, {})
            (folder / "here").mkdir()
            (folder / "here" / "python3.12").symlink_to(NEW)
            for entry in (".", "../here"):
                with self.subTest(entry):
                    result = tessel_python(dict(env, PATH=f"{entry}:{env['PATH']}"), cwd=folder / "here")
                    self.assertEqual((result.returncode, result.stdout, result.stderr),
                                     (0, f"{folder}/here/python3.12\n", ""))

    def test_an_interpreter_whose_start_up_prints_is_taken(self):
        # Found, it is taken as the program that it runs, the environment's, probed by its path.
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            greeting = python_starting(folder / "greets", "print('CPython 2.7.18 and a greeting')\n")
            env = stand_ins(folder, {"python3.12": greeting})
            for named, chosen in ((None, "greets.env/bin/greets"),
                                  (str(folder / "bin" / "python3.12"), "bin/python3.12")):
                with self.subTest(named=named):
                    result = tessel_python(dict(env, TESSEL_PYTHON=named) if named else env)
                    self.assertEqual((result.returncode, result.stdout, result.stderr),
                                     (0, f"{folder}/{chosen}\n", ""))

    def test_a_shim_found_is_taken_as_the_program_it_runs(self):
        # A #! script that runs another program (pyenv's shims) is found first: the scripts take
        # the program that it runs, where that program is itself a CPython 3.12 or later by its
        # own path, else the next one found; one that TESSEL_PYTHON names stays as named.
        for label, body, named, chosen in SHIMS:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                env = stand_ins(folder, {"python3": NEW})
                shim = folder / "shims" / "python3.12"
                shim.parent.mkdir()
                shim.write_text(f"#!/bin/bash\n{body}\n")
                shim.chmod(0o755)
                env["PATH"] = f"{shim.parent}:{env['PATH']}"
                if named:
                    env["TESSEL_PYTHON"] = str(shim)
                started = subprocess.run([str(shim), "-I", "-S", "-c", ""], env=env, capture_output=True, timeout=60)
                if started.returncode != 0:
                    chosen = "bin/python3"
                result = tessel_python(env)
                expected = {"shim": str(shim), "new": NEW}.get(chosen, str(folder / chosen))
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, f"{expected}\n", ""))

    def test_a_pythonexecutable_set_names_no_program_for_the_scripts_to_run(self):
        # CPython takes sys.executable from PYTHONEXECUTABLE even under -I: the probes run without it,
        # so neither the interpreter found nor the tools environment's name is what it names.
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            env = stand_ins(folder, {"python3.12": NEW})
            planted = folder / "planted"
            planted.write_text(f"#!/bin/sh\ntouch {shlex.quote(str(folder / 'ran'))}\n")
            planted.chmod(0o755)
            given = dict(env, PYTHONEXECUTABLE=str(planted))
            result = tessel_python(given)
            self.assertEqual((result.returncode, result.stdout, result.stderr), (0, f"{folder}/bin/python3.12\n", ""))
            tools = [python_functions("tessel_tools_env", env=each).stdout for each in (env, given)]
            self.assertEqual(tools[0], tools[1])
            self.assertFalse((folder / "ran").exists())

    def test_a_probe_runs_nothing_of_a_site_packages(self):
        # The interpreter found, by each way of finding it, is this test's in an environment whose
        # site-packages leaves a mark at start-up, as another user's .pth could where others may
        # write it: the probe learns what it is without running it.
        for how in ("the PATH", "pyenv", "TESSEL_PYTHON"):
            with self.subTest(how), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                mark = folder / "the .pth ran"
                python = python_environment(folder / "open", ["python3.12"],
                                            f"open({str(mark)!r}, 'w').close()\n") / "python3.12"
                env = stand_ins(folder, {})
                if how == "the PATH":
                    env["PATH"] = f"{python.parent}:{env['PATH']}"
                elif how == "pyenv":
                    versions = folder / "home" / ".pyenv" / "versions"
                    versions.mkdir(parents=True)
                    (versions / "3.12.9").symlink_to(folder / "open")
                    python = versions / "3.12.9" / "bin" / "python3.12"
                elif how == "TESSEL_PYTHON":
                    env["TESSEL_PYTHON"] = str(python)
                result = tessel_python(env)
                self.assertFalse(mark.exists(), result.stderr)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, f"{python}\n", ""))

    def test_the_file_checked_is_the_file_run(self):
        # (the case, what "python" is, what "python" with a trailing newline is); TESSEL_PYTHON
        # names the latter. A program that is no Python leaves a mark when it runs.
        for label, plain, with_newline in (("the Python without the newline", "python", "program"),
                                           ("the Python with the newline", "program", "python")):
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                env = stand_ins(folder, {})
                for path, what in ((folder / "python", plain), (folder / "python\n", with_newline)):
                    if what == "python":
                        path.symlink_to(NEW)
                    else:
                        path.write_text(f"#!/bin/sh\ntouch '{folder}/ran'\n")
                        path.chmod(0o755)
                env["TESSEL_PYTHON"] = f"{folder}/python\n"
                result = python_functions('python=$(tessel_python) && "$python" -I -c "print(42)"', env=env)
                self.assertFalse((folder / "ran").exists(), "a file other than the one checked ran")
                if plain == "python":
                    self.assertEqual((result.returncode, result.stdout), (0, "42\n"))
                else:
                    self.assertEqual((result.returncode, result.stdout), (1, ""))
                    self.assertIn(f"TESSEL_PYTHON names {folder}/python, which does not run as a Python", result.stderr)

    def test_an_older_one_is_refused_saying_what_was_found_and_how_to_name_one(self):
        for label, links, found in REFUSED:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                env = stand_ins(folder, links)
                result = tessel_python(env)
                self.assertEqual((result.returncode, result.stdout), (1, ""))
                self.assertIn("the module _tessel_py needs CPython 3.12 or later", result.stderr)
                for text in found:
                    self.assertIn(text, result.stderr)
                self.assertEqual(DEBIAN in result.stderr, DEBIAN in found, result.stderr)
                self.assertIn("or name one with TESSEL_PYTHON=/path/to/python3.12\n", result.stderr)

    def test_a_name_that_is_no_interpreter_is_refused_saying_what_it_is(self):
        for label, named, made, reason in NAMED_REFUSED:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                env = stand_ins(folder, {"python3.12": NEW})
                path = folder / named
                if made == "folder":
                    path.mkdir()
                elif made == "loop":
                    (folder / "other").symlink_to(path)
                    path.symlink_to(folder / "other")
                elif made == "dangling":
                    path.symlink_to("nowhere")
                elif made is not None and made.startswith("#!"):
                    path.write_text(made)
                    path.chmod(0o755)
                elif made is not None:
                    path.write_bytes(b"\x7fELF\x01" if made == "no program" else b"#!/bin/bash\necho 3.12\n")
                    path.chmod(0o644 if made == "not executable" else 0o755)
                named = named if made is None and "/" not in named else str(path)  # a command, or a path
                # Its input a pipe that stays open: a probe that let the program read it would wait.
                reading, writing = os.pipe()
                try:
                    started = time.monotonic()
                    result = tessel_python(dict(env, TESSEL_PYTHON=named), stdin=reading)
                    self.assertLess(time.monotonic() - started, 15)
                finally:
                    os.close(reading)
                    os.close(writing)
                self.assertEqual((result.returncode, result.stdout), (1, ""))
                python = folder / "bin" / "python3.12"
                self.assertEqual(result.stderr, f"scripts/python: TESSEL_PYTHON names {named}, {reason}; the module "
                                 f"_tessel_py needs CPython 3.12 or later: unset TESSEL_PYTHON for the scripts to take "
                                 f"{quoted(python)} (or export TESSEL_PYTHON={quoted(python)})\n")

    def test_a_name_that_serves_not_is_told_in_one_line_whose_advice_works_while_it_is_set(self):
        # The line's command, run while TESSEL_PYTHON is still set, has the scripts take the
        # interpreter that they find without it; where they find none, it says how to get one.
        for label, named, links, end in NAMED_ADVICE:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                env = stand_ins(folder, links)
                if end is None:
                    (folder / "a b").mkdir()
                    (folder / "a b" / "python3.12").symlink_to(NEW)
                    env["PATH"] = f"{folder / 'a b'}:{env['PATH']}"
                env["TESSEL_PYTHON"] = named if named == OLD else str(folder / named)
                result = tessel_python(env)
                self.assertEqual((result.returncode, result.stdout), (1, ""))
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                what = "CPython 3.11.9" if named == OLD else "which does not exist"
                self.assertTrue(result.stderr.startswith(
                    f"scripts/python: TESSEL_PYTHON names {env['TESSEL_PYTHON']}, {what}; the module "), result.stderr)
                self.assertNotIn("/path/to", result.stderr)
                if end is not None:
                    self.assertTrue(result.stderr.endswith(f"CPython 3.12 or later{end.format(folder=folder)}"),
                                    result.stderr)
                    continue
                taken = f"{quoted(folder)}/a\\ b/python3.12"
                self.assertTrue(result.stderr.endswith(f": unset TESSEL_PYTHON for the scripts to take {taken} (or "
                                                       f"export TESSEL_PYTHON={taken})\n"), result.stderr)
                export = result.stderr[result.stderr.rindex("(or ") + 4:-2]
                for command in ("unset TESSEL_PYTHON", export):
                    with self.subTest(command=command):
                        taken = python_functions(f"{command} && tessel_python", env=env)
                        self.assertEqual((taken.returncode, taken.stdout, taken.stderr),
                                         (0, f"{folder}/a b/python3.12\n", ""))


class HandedOnTest(unittest.TestCase):
    """scripts/test probes the interpreter once and hands it on to its phases' scripts in a record
    of its own (tessel_python_record): only a record that the running user alone could have
    written, naming TESSEL_PYTHON and the identity that its file still has, spares the probe."""

    def test_variables_set_by_hand_turn_no_check_off(self):
        for label, named, reason in HAND_SET:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                env = stand_ins(folder, {"python3": OLD})
                if named == "old":
                    named = OLD
                elif named == "sleeps":
                    named = str(folder / "sleeps")
                    pathlib.Path(named).write_text("#!/bin/sh\n/bin/sleep 600\n")
                    pathlib.Path(named).chmod(0o755)
                elif named == "python3":
                    (folder / "python3").symlink_to(NEW)  # not what TESSEL_PYTHON=python3 names
                else:
                    (folder / named).symlink_to(NEW)
                    (folder / "python").write_text("#!/bin/sh\necho 'not a Python'\n")
                    (folder / "python").chmod(0o755)
                    named = str(folder / named)
                env.update(TESSEL_PYTHON=named, TESSEL_PYTHON_PROBED=named, TESSEL_PYTHON_RECORD=named)
                result = tessel_python(env, cwd=folder)
                self.assertEqual((result.returncode, result.stdout), (1, ""))
                self.assertIn(f"TESSEL_PYTHON names {named.rstrip()}, ", result.stderr)
                self.assertIn(reason, result.stderr)

    def test_only_a_record_of_the_running_user_for_the_file_as_it_was_spares_the_probe(self):
        for label, spoiled in RECORDS:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                env = stand_ins(folder, {})
                # The interpreter leaves a mark each time it runs: a probe runs it.
                python = folder / "python"
                python.write_text(f"#!/bin/sh\necho >>'{folder}/runs'\nexec '{NEW}' \"$@\"\n")
                python.chmod(0o755)
                state = folder / "state"
                state.mkdir(mode=0o700)
                record = state / "python"
                made = python_functions(f"tessel_python_record '{python}' '{record}'", env=env)
                self.assertEqual((made.returncode, made.stderr), (0, ""))
                named = str(python)
                if spoiled == "changed":
                    with python.open("a") as file:
                        file.write("# changed\n")
                elif spoiled == "replaced":
                    (folder / "new").write_text(python.read_text())
                    (folder / "new").chmod(0o755)
                    os.replace(folder / "new", python)
                elif spoiled == "other path":
                    (folder / "alias").symlink_to(python)
                    named = str(folder / "alias")
                elif spoiled == "newline":
                    named += "\n"
                elif spoiled == "removed":
                    record.unlink()
                elif spoiled == "link":
                    (state / "link").symlink_to(record)
                    record = state / "link"
                elif spoiled == "writable":
                    record.chmod(0o666)
                elif spoiled == "writable folder":
                    state.chmod(0o1777)
                elif spoiled == "foreign":
                    os.chown(record, 12345, 12345)
                result = tessel_python(dict(env, TESSEL_PYTHON=named, TESSEL_PYTHON_RECORD=str(record)))
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, f"{named.rstrip()}\n", ""))
                self.assertEqual((folder / "runs").exists(), spoiled is not None)


class RefusedBeforeCompilingTest(unittest.TestCase):
    def test_the_example_stops_before_it_sets_up_or_builds(self):
        with tempfile.TemporaryDirectory() as name:
            env = stand_ins(pathlib.Path(name), {"python3": OLD})
            result = subprocess.run([str(SOURCE / "scripts" / "example")], env=env, capture_output=True, text=True,
                                    timeout=60)
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertIn("needs CPython 3.12 or later, and the machine has only", result.stderr)

    def test_the_configure_refuses_an_older_one(self):
        with tempfile.TemporaryDirectory() as name:
            tree = pathlib.Path(name) / "build"
            result = subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(tree), "-G", "Ninja",
                                     f"-DPython3_EXECUTABLE={OLD}", f"-DTESSEL_PACKAGE_PYTHON={OLD}"],
                                    capture_output=True, text=True, timeout=120)
            self.assertFalse((tree / "build.ninja").exists())
        self.assertNotEqual(result.returncode, 0)
        message = " ".join(result.stderr.split())
        self.assertIn("The module _tessel_py needs CPython 3.12 or later with its headers; found: "
                      f"{OLD}, version 3.11.", message)


if __name__ == "__main__":
    unittest.main()
