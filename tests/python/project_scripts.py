"""What the tests of the checkout's scripts share: the functions of scripts/python run in a shell,
a checkout that holds the scripts alone, and stand-in interpreters of other versions."""

import os
import pathlib
import shlex
import shutil
import subprocess
import sys

SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
SCRIPTS = SOURCE / "scripts"


def python_functions(commands, env=None, cwd=None, stdin=None):
    """`commands` (a shell text) run by bash after it sources scripts/python."""
    return subprocess.run(["/bin/bash", "-c", f'source "$1" && {commands}', "bash", str(SCRIPTS / "python")],
                          env=env, cwd=cwd, stdin=stdin, capture_output=True, text=True, timeout=60)


def scripts_checkout(root):
    """A checkout at `root` of the scripts and .ci/ alone."""
    shutil.copytree(SCRIPTS, root / "scripts")
    shutil.copytree(SOURCE / ".ci", root / ".ci")
    return root


def python_saying(folder, version):
    """A program `folder`/pythonX.Y, made with its own folder of start-up code: this test's
    interpreter started so that it says it is CPython `version` ("3.11.9": sys.version and
    sys.version_info, which the scripts' probes and CMake read), which a machine need not have.
    Its paths (sysconfig's: its headers, its library) stay the interpreter's own."""
    site = folder / f"site-{version}"
    site.mkdir()
    major, minor, micro = map(int, version.split("."))
    (site / "sitecustomize.py").write_text(
        "import collections, sys, sysconfig\n"
        "sys.version_info = collections.namedtuple('version_info', 'major minor micro releaselevel serial')"
        f"({major}, {minor}, {micro}, 'final', 0)\n"
        f"sys.version = '{version}' + sys.version[sys.version.index(' '):]\n")
    program = folder / f"python{major}.{minor}"
    program.write_text(f'#!/bin/sh\nPYTHONPATH={shlex.quote(str(site))} exec {shlex.quote(sys.executable)} "$@"\n')
    program.chmod(0o755)
    return str(program)
