"""What the tests of the checkout's scripts share: the functions of scripts/python run in a shell,
a checkout that holds the scripts alone, and stand-in interpreters of other versions or with a
start-up of their own, which the scripts' isolated interpreters (-I) run as well: this test's
interpreter in an environment of its own, which scripts/env_check.py judges as it judges any."""

import hashlib
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile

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


def machine(folder, scripts, links, python=None):
    """The environment of a machine whose PATH (`folder`/bin) holds the programs `scripts` ({name:
    the bash text it runs}) and `links` ({name: the program it leads to}) and the machine's tools
    but no Python, pip or sudo, then, where `python` is given (names and a start-up), the relays of
    python_environment's environment of those, `folder`/python (python_relays: setup runs them with
    -S too), and whose home and cache folder are the test's (`folder`/home, `folder`/cache)."""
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
    path = [bin_dir]
    if python:
        python_environment(folder / "python", *python)
        path.append(python_relays(folder / "python", python[0]))
    (folder / "home").mkdir()
    return {"PATH": os.pathsep.join(map(str, path)), "HOME": str(folder / "home"),
            "TESSEL_CACHE_DIR": str(folder / "cache")}


def package_environment_built(env):
    """The package environment of the machine `env` (its variables) made as scripts/setup leaves it:
    its stamp of the pins, its bin/python (this test's interpreter, which the check can judge) and a
    bin/java of the version recorded for its archive of Spark's classes, so that setup goes on to
    the tools environment. Its folder."""
    package = pathlib.Path(python_functions("tessel_package_env", env=env).stdout.strip())
    (package / "bin").mkdir(parents=True)
    (package / "bin" / "python").symlink_to(os.path.realpath(sys.executable))
    version = 'openjdk version "17.0.0" 2021-09-14'
    (package / "bin" / "java").write_text(f"#!/bin/sh\necho '{version}' >&2\n")
    (package / "bin" / "java").chmod(0o755)
    (package / "spark-classes.java").write_text(version + "\n")
    requirements = (SCRIPTS / "package-requirements.txt").read_bytes()
    (package / ".tessel-stamp").write_text(hashlib.sha256(requirements).hexdigest() + "\n")
    return package


def python_environment(env, names, start_up):
    """An environment at `env` (a path) of this test's interpreter, whose programs bin/NAME, one for
    each of `names`, are links to it: an ELF program, run by a name that finds the environment's
    pyvenv.cfg (CPython looks above the folder of the name it is run by, then in it). Its
    site-packages runs `start_up` at the interpreter's start whatever its options say, isolated (-I)
    too: a .pth file of the environment's imports it under a name that no interpreter's own module
    has (a sitecustomize would not do: Debian's interpreters have one in their standard library,
    which comes first). The environment's bin/."""
    env = pathlib.Path(env)
    executable = pathlib.Path(os.path.realpath(sys.executable))
    site = env / sys.platlibdir / f"python{sys.version_info.major}.{sys.version_info.minor}" / "site-packages"
    site.mkdir(parents=True)
    (site / "tessel_stand_in_start.py").write_text(start_up)
    (site / "tessel_stand_in_start.pth").write_text("import tessel_stand_in_start\n")
    (env / "pyvenv.cfg").write_text(f"home = {executable.parent}\ninclude-system-site-packages = false\n")
    (env / "bin").mkdir()
    for name in names:
        (env / "bin" / name).symlink_to(executable)
    return env / "bin"


def without_s(program, name=None):
    """A bash script that runs `program` (a path) with the options it is given but -S, then the rest
    of its arguments; by the path `name` where given (its argv[0], which CPython takes for its
    sys.executable and looks for its pyvenv.cfg from)."""
    run_as = f"-a {shlex.quote(str(name))} " if name else ""
    return ("#!/bin/bash\noptions=()\n"
            'while (($#)) && [[ $1 == -?* && $1 != -[cm] ]]; do [[ $1 == -S ]] || options+=("$1"); shift; done\n'
            f'exec {run_as}{shlex.quote(str(program))} "${{options[@]}}" "$@"\n')


def python_relays(env, names):
    """Programs `env`/relay/NAME, one for each of `names`, each of which runs python_environment's
    `env`/bin/NAME with the options it is given but -S, so that the environment's start-up runs
    under -S too: setup runs an interpreter that it makes an environment from with -I -S. Each is an
    ELF program (TRIPWIRE, of this test's interpreter's version) below the environment, whose
    pyvenv.cfg is above its folder, and scripts/env_check.py judges it as it judges the environment's
    own programs. The interpreter runs by the relay's path, which it names as the program it runs
    (sys.executable), as an interpreter of its own would: the scripts take it as it is, not the
    environment's bin/NAME behind it. The folder `env`/relay."""
    relay = pathlib.Path(env) / "relay"
    relay.mkdir()
    relaying = compiled(TRIPWIRE, "-rdynamic", f"-DPY_VERSION={sys.hexversion:#x}")
    for name in names:
        (relay / name).write_bytes(relaying)
        (relay / f"{name}.sh").write_text(without_s(pathlib.Path(env) / "bin" / name, relay / name))
        for program in (relay / name, relay / f"{name}.sh"):
            program.chmod(0o755)
    return relay


def python_starting(program, start_up):
    """A program at `program` (a path) that runs python_environment's interpreter of `start_up`, in
    the environment `program` with ".env" added, with the options it is given but -S, so that the
    start-up runs under the scripts' probe (-I -S) too: a #! script, so that a link to it of any
    name, in any folder, still starts the interpreter in that environment."""
    program = pathlib.Path(program)
    bin_dir = python_environment(program.with_name(program.name + ".env"), [program.name], start_up)
    program.write_text(without_s(bin_dir / program.name))
    program.chmod(0o755)
    return str(program)


def saying(version):
    """A start-up by which this test's interpreter says it is CPython `version` ("3.11.9": sys.version
    and sys.version_info, which the scripts' probes and CMake read), which a machine need not have.
    Its paths (sysconfig's: its headers, its library) stay the interpreter's own."""
    major, minor, micro = map(int, version.split("."))
    return ("import collections, sys, sysconfig\n"
            "sys.version_info = collections.namedtuple('version_info', 'major minor micro releaselevel serial')"
            f"({major}, {minor}, {micro}, 'final', 0)\n"
            f"sys.version = '{version}' + sys.version[sys.version.index(' '):]\n")


def python_saying(folder, version):
    """A program `folder`/pythonX.Y (python_starting's) that says it is CPython `version` (`saying`)."""
    major, minor, _ = version.split(".")
    return python_starting(folder / f"python{major}.{minor}", saying(version))


def venv_running(body):
    """A start-up by which the interpreter, run with "-m venv", runs the bash text `body` in its
    place, given the interpreter's arguments (the environment's folder last)."""
    return ("import os, sys\n"
            "if ' -m venv ' in ' %s ' % ' '.join(sys.orig_argv[1:]):\n"
            f"    os.execv('/bin/bash', ['bash', '-c', {body!r}, *sys.orig_argv])\n")


# A program that tells CPython 3.11's version (another where compiled with -DPY_VERSION=HEX) and runs
# the script beside it, bin/python.sh, in its place: the interpreter that another user would plant.
TRIPWIRE = """#include <string.h>
#include <unistd.h>
#ifndef PY_VERSION
#define PY_VERSION 0x030b00f0
#endif
const unsigned long Py_Version = PY_VERSION;
int main(int argc, char **argv) {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 4);
    if (argc < 1 || length < 0) return 1;
    strcpy(path + length, ".sh");
    argv[0] = path;
    return execv(path, argv);
}
"""
# The name of the stand-in libpython that `compiled` links with.
LIBRARY_NAME = "libpython3.12.so.1.0"


def compiled(source, *options, library=None):
    """The bytes of what cc makes of the C SOURCE with OPTIONS, linked with LIBRARY (the bytes of a
    libpython named LIBRARY_NAME) where given."""
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        (folder / "source.c").write_text(source)
        if library:
            (folder / LIBRARY_NAME).write_bytes(library)
            options += ("-Wl,--no-as-needed", "-L", name, f"-l:{LIBRARY_NAME}")
        subprocess.run(["cc", "-o", str(folder / "made"), str(folder / "source.c"), *options], check=True,
                       capture_output=True, timeout=120)
        return (folder / "made").read_bytes()
