"""What the tests of the checkout's scripts share: the functions of scripts/python run in a shell,
a checkout that holds the scripts alone, and stand-in interpreters of other versions or with a
start-up of their own, which the scripts' isolated interpreters (-I) run as well."""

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


def machine(folder, scripts, links):
    """The environment of a machine whose PATH (`folder`/bin) holds the programs `scripts` ({name:
    the bash text it runs}) and `links` ({name: the program it leads to}) and the machine's tools
    but no Python, pip or sudo, and whose home and cache folder are the test's (`folder`/home,
    `folder`/cache)."""
    bin_dir = folder / "bin"
    bin_dir.mkdir()
    for name, body in scripts.items():
        (bin_dir / name).write_text("#!/bin/bash\n" + body)
        (bin_dir / name).chmod(0o755)
    for name, program in links.items():
        (bin_dir / name).symlink_to(program)
    for tools in ("/usr/bin", "/bin"):
        for tool in pathlib.Path(tools).iterdir():
            if not (tool.name.startswith(("python", "pydoc", "pip", "sudo")) or (bin_dir / tool.name).exists()
                    or (bin_dir / tool.name).is_symlink()):
                (bin_dir / tool.name).symlink_to(tool)
    (folder / "home").mkdir()
    return {"PATH": str(bin_dir), "HOME": str(folder / "home"), "TESSEL_CACHE_DIR": str(folder / "cache")}


def python_starting(program, start_up):
    """A program at `program` (a path): this test's interpreter, started in an environment of its
    own (a pyvenv.cfg beside a link to it) whose site-packages runs `start_up` at the interpreter's
    start whatever its options say, isolated (-I) too: a .pth file of the environment's imports it
    under a name that no interpreter's own module has (a sitecustomize would not do: Debian's
    interpreters have one in their standard library, which comes first). The environment's folder
    is `program` with ".env" added."""
    program = pathlib.Path(program)
    env = program.with_name(program.name + ".env")
    executable = pathlib.Path(os.path.realpath(sys.executable))
    site = env / sys.platlibdir / f"python{sys.version_info.major}.{sys.version_info.minor}" / "site-packages"
    site.mkdir(parents=True)
    (site / "tessel_stand_in_start.py").write_text(start_up)
    (site / "tessel_stand_in_start.pth").write_text("import tessel_stand_in_start\n")
    (env / "pyvenv.cfg").write_text(f"home = {executable.parent}\ninclude-system-site-packages = false\n")
    (env / "bin").mkdir()
    (env / "bin" / program.name).symlink_to(executable)
    program.write_text(f'#!/bin/sh\nexec {shlex.quote(str(env / "bin" / program.name))} "$@"\n')
    program.chmod(0o755)
    return str(program)


def python_saying(folder, version):
    """A program `folder`/pythonX.Y: this test's interpreter started so that it says it is CPython
    `version` ("3.11.9": sys.version and sys.version_info, which the scripts' probes and CMake read),
    which a machine need not have (python_starting). Its paths (sysconfig's: its headers, its
    library) stay the interpreter's own."""
    major, minor, micro = map(int, version.split("."))
    return python_starting(
        folder / f"python{major}.{minor}",
        "import collections, sys, sysconfig\n"
        "sys.version_info = collections.namedtuple('version_info', 'major minor micro releaselevel serial')"
        f"({major}, {minor}, {micro}, 'final', 0)\n"
        f"sys.version = '{version}' + sys.version[sys.version.index(' '):]\n")
