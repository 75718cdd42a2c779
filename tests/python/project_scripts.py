"""What the tests of the checkout's scripts share: the functions of scripts/python run in a shell,
and a checkout that holds the scripts alone."""

import os
import pathlib
import shutil
import subprocess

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
