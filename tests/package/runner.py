"""Runs a room's script the way the enclave's Python worker does: under the package environment's Python, with
the stand-in utility package on the module path, "RESULT_HASH_HASH" set, and temporary folders
bound over "/input", "/output", "/scratch" and "/tmp" in a private mount namespace, so that the
script's fixed paths work. What a run writes below those paths and to its home (HOME is its own
"/tmp") stays in the run's folders and goes with them. It is a test harness, not a sandbox: the
run has the rights of the user that runs the tests (root of a user namespace of its own, for an
ordinary user), so what it writes anywhere else, the user's home by its path, "/var/tmp" and
"/dev/shm" among them, reaches the machine's folders and stays there, and a process that a run
leaves behind outlives the test.

The fresh "/tmp" hides everything below the machine's /tmp, the checkout too when it lies there:
so the run sees nothing of the checkout. The package environment alone, when it lies there
(TESSEL_CACHE_DIR below /tmp), is bound back at its own path. The stand-in utility package is
copied into the sandbox and bound over "/harness", which is the script's module path.

Each run is forked from a fork server of the test process (harness/fork_server.py), which has the
environment's third-party libraries imported already: a run starts in a fraction of the second
that a fresh interpreter takes to import them, and is otherwise that interpreter's run of the
script. Whether the server's interpreter and the folders it imports from are the environment's
alone (before anything of it runs), and then the modules that it holds, the test process judges by
their files as it sees them: in the user's own user namespace, a server sees every owner but the
user, root among them, as the same overflow uid. The server forks only while it runs a single
thread, so the numeric libraries' pools must not start threads when imported: the thread limits of THREAD_LIMITS, which every interpreter that
the harness starts gets, see to it.

Root makes the namespace as it is; another user makes it inside a user namespace of its own, in
which it is root and its files are its own (an unprivileged user namespace, which most kernels
allow). Where neither works, `Sandbox.run` skips the test, saying why, and tests call the
package's functions with direct path arguments instead; where CI is set (not empty), such a test
fails instead, saying why: CI must run the rooms' scripts. The mount points "/input", "/output",
"/scratch" and "/harness" must exist on the machine: root's runs create them empty when missing,
scripts/setup creates them for other users."""

import atexit
import dataclasses
import functools
import importlib.util
import io
import json
import os
import pathlib
import shutil
import subprocess
import tarfile
import tempfile
import threading
import unittest

from result_hash import RESULT_HASH_HASH

from package_python import PACKAGE_PYTHON as PYTHON
HARNESS = pathlib.Path(__file__).resolve().parent / "harness"
# The script of a run, as the run sees it.
SCRIPT = "/tmp/script.py"
# "/tmp" last: the other folders lie below the machine's /tmp, which the last bind hides.
FOLDERS = ("input", "output", "scratch", "tmp")
MACHINE_TMP = "/tmp"
# The home of a run, as the run sees it: its own /tmp.
RUN_HOME = "/tmp"
# The stand-in utility package, as the run sees it.
HARNESS_MOUNT = "/harness"
# The mount points of a run at the machine's root, which must exist for a user other than root.
MOUNT_POINTS = ("/input", "/output", "/scratch", HARNESS_MOUNT)
# The flags of unshare(1) that give a process the rights to make mount namespaces and bind folders:
# none for root; for another user, a user namespace of its own in which it is root.
AS_ROOT = () if os.geteuid() == 0 else ("--user", "--map-root-user")
# The limits on numeric libraries' thread pools (one thread each: CTest runs tests side by side)
# of every interpreter the harness starts, whether CTest or a shell started the test. A run must
# not raise them: two OpenMP pools of two threads on two cores spin against each other and take
# six times as long.
THREAD_LIMITS = {"OMP_NUM_THREADS": "1", "OPENBLAS_NUM_THREADS": "1"}

_spec = importlib.util.spec_from_file_location("fork_server", HARNESS / "fork_server.py")
_fork_server_module = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_fork_server_module)
_servers = {}
_servers_lock = threading.Lock()


def private_mounts(command):
    """`command` in a mount namespace of its own (nothing propagating out), with the rights to bind
    folders there."""
    return ["unshare", *AS_ROOT, "--mount", "--propagation", "private", *command]


@functools.cache
def namespace_unavailable():
    """Why a run cannot have a private mount namespace on this machine, or None where it can."""
    if shutil.which("unshare") is None or shutil.which("mount") is None:
        return "a private mount namespace needs unshare and mount (util-linux)"
    if AS_ROOT:
        missing = [point for point in MOUNT_POINTS if not os.path.isdir(point)]
        if missing:
            return (f"the runs' mount points {', '.join(missing)} are missing, which only root can make: run "
                    f"scripts/setup, or as root: mkdir -p {' '.join(missing)}")
    probe = private_mounts(["true"])
    result = subprocess.run(probe, capture_output=True, text=True)
    if result.returncode != 0:
        return (f"a private mount namespace needs root or an unprivileged user namespace, and `{' '.join(probe)}` "
                f"failed: {result.stderr.strip()}")
    return None


def without_namespace():
    """What a test that needs a private mount namespace for its runs meets where there is none: a
    skip, saying why, or where CI is set (not empty) a failure, saying why; None where runs have one."""
    reason = namespace_unavailable()
    if reason is None:
        return None
    if os.environ.get("CI"):
        return AssertionError(f"{reason}; CI is set (CI={os.environ['CI']}), where the runs in a private mount "
                              "namespace must not be skipped")
    return unittest.SkipTest(reason)


def require_namespace():
    """Skips or fails the running test (without_namespace) where runs have no private mount namespace."""
    if problem := without_namespace():
        raise problem


def needs_namespace(test):
    """`test` (a test method or class) skipped or failed (without_namespace) where runs have no
    private mount namespace."""
    problem = without_namespace()
    if problem is None:
        return test
    if isinstance(problem, unittest.SkipTest):
        return unittest.skip(str(problem))(test)
    if isinstance(test, type):
        test.setUpClass = classmethod(lambda cls: require_namespace())
        return test

    @functools.wraps(test)
    def failing(*args, **kwargs):
        require_namespace()
    return failing


@dataclasses.dataclass
class Run:
    returncode: int
    stdout: str
    stderr: str


class Sandbox:
    """The folders of one run. Put inputs into `input` (seen as /input) and read results from
    `output` (written as /output) after `run`."""

    def __init__(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="tessel-package-")
        root = pathlib.Path(self._tmp.name)
        for name in FOLDERS:
            (root / name).mkdir()
            setattr(self, name, root / name)
        self._harness = root / "harness"
        self._binds = []
        shutil.copytree(HARNESS / "quarlex_util", self._harness / "quarlex_util",
                        ignore=shutil.ignore_patterns("__pycache__"))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._tmp.cleanup()

    def add_input(self, name, content):
        path = self.input / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content if isinstance(content, bytes) else content.encode("utf-8"))
        return path

    def add_module(self, path):
        """Puts the Python module file at `path` on the run's module path (the checkout is hidden)."""
        shutil.copy(path, self._harness)

    def limit_memory(self, limit):
        """Shows the run a container memory limit of `limit` bytes ("/sys/fs/cgroup/memory.max"),
        whatever control groups the machine has."""
        cgroup = self.scratch.parent / "cgroup"
        cgroup.mkdir()
        (cgroup / "memory.max").write_text(f"{limit}\n")
        self._binds.append((str(cgroup), "/sys/fs/cgroup"))

    def run(self, script, env=None, timeout=300, host=None):
        """Runs the script text as /tmp/script.py; `env` adds to the fixed environment. With a
        `host` (SparkHost) the run is one of the host's, on its JVM."""
        require_namespace()
        (self.tmp / "script.py").write_text(script, encoding="utf-8")
        binds = [(str(self._harness), HARNESS_MOUNT), *self._binds, *self.environment_binds(),
                 *((str(getattr(self, name)), "/" + name) for name in FOLDERS)]
        environment = dict(fixed_environment(), **(env or {}))
        if host is not None:
            return host.run(binds, PYTHON, SCRIPT, environment, timeout)
        return Run(*fork_server(PYTHON, environment).run(SCRIPT, binds=binds, outer=os.readlink("/proc/self/ns/mnt"),
                                                         timeout=timeout))

    def environment_binds(self):
        return environment_binds(self.tmp)


def environment_binds(tmp):
    """The package environment, where it lies below the machine's /tmp (by its name or its real
    path), bound at that path inside the folder `tmp` before that is bound over "/tmp", which
    carries the bind along (the binds are recursive)."""
    environment = os.path.dirname(os.path.dirname(os.path.abspath(PYTHON)))
    binds = []
    for path in dict.fromkeys((environment, os.path.realpath(environment))):
        below = os.path.relpath(path, MACHINE_TMP)
        if not below.startswith(".."):
            binds.append((path, str(tmp / below)))
    return binds


def fork_server(python, env):
    """The fork server of this process for runs of `python` with `env` under the rights that AS_ROOT
    names now, started on first use and closed when the process ends: a server is found by all it
    is started with."""
    prefix = ("unshare", *AS_ROOT) if AS_ROOT else ()
    key = (python, prefix, tuple(sorted(env.items())))
    with _servers_lock:
        if key not in _servers:
            if not _servers:
                atexit.register(_close_servers)
            _servers[key] = _fork_server_module.ForkServer(python, env, prefix=prefix)
        return _servers[key]


def _close_servers():
    for server in _servers.values():
        server.close()


def fixed_environment():
    """What every run's environment holds. "python3" is the environment's interpreter, as in the
    enclave: Spark starts its Python workers by that name. The home is the run's own /tmp: without
    one, a library that reads its settings from "~" (the model engine does) takes the home of the
    run's user, root's "/root" in a user namespace, which the machine's other users cannot read."""
    path = os.pathsep.join([os.path.dirname(PYTHON), os.environ.get("PATH", "/usr/bin:/bin")])
    return {"PATH": path, "HOME": RUN_HOME, "PYTHONPATH": HARNESS_MOUNT, "PYTHONDONTWRITEBYTECODE": "1",
            "RESULT_HASH_HASH": RESULT_HASH_HASH,
            **THREAD_LIMITS}


class SparkHost:
    """One private mount namespace and one Spark JVM for many runs, the runs of a room: a run's
    sessions connect to the host's JVM instead of starting one each, which would cost seconds of
    start-up and warm-up per run. Each run still gets a process of its own (forked from a fork
    server of the host's namespace) and only its own folders; the JVM starts from the local
    settings of the harness's `quarlex_util.spark`, and a run's settings of the JVM itself (its
    heap, its Java options) do not apply.
    `env` adds to the fixed environment of the JVM, which its Python workers inherit; a variable that
    fork_server.ALLOWED does not hold is refused (ValueError) before anything starts, and so is
    (ForeignModules) an interpreter or a PYTHONPATH entry that a fork server would be refused for, as
    this process sees the files: the host starts isolated (python -I), as a fork server does."""

    def __init__(self, env=None):
        environment = dict(fixed_environment(), **(env or {}))
        _fork_server_module.check_environment(environment, "Spark host")
        start = _fork_server_module.isolated_start(PYTHON, environment, _fork_server_module.foreign_in,
                                                   "Spark host")
        require_namespace()
        self._tmp = tempfile.TemporaryDirectory(prefix="tessel-spark-host-")
        self._log = pathlib.Path(self._tmp.name) / "jvm.log"
        # What the JVM makes in "/tmp" as it starts stays in this folder, removed with it.
        jvm_tmp = pathlib.Path(self._tmp.name) / "tmp"
        jvm_tmp.mkdir()
        command = private_mounts([*start, str(HARNESS / "spark_host.py"), os.readlink("/proc/self/ns/mnt"),
                                  str(self._log), str(jvm_tmp), json.dumps(environment_binds(jvm_tmp))])
        self._process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                         env=environment, cwd="/")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._process.stdin.close()
        self._process.wait(timeout=60)
        self._process.stdout.close()
        self._tmp.cleanup()

    def run(self, binds, python, script, env, timeout):
        """Runs `script` on `python` with `env`, each (source, target) of `binds` bound first, in order:
        a source must not lie below a target bound before it ("/tmp" comes last)."""
        request = {"binds": [list(bind) for bind in binds], "python": python, "script": script, "env": env,
                   "timeout": timeout}
        self._send(request)
        while True:
            line = self._process.stdout.readline()
            if not line:
                raise RuntimeError(f"the Spark host ended (exit {self._process.wait()}); its JVM's log:\n"
                                   + self.jvm_log()[-4000:])
            answer = json.loads(line)
            if "report" not in answer:
                return Run(**answer)
            # A report of a fork server of the host's, whose files only this side of the host's
            # user namespace shows by their owners.
            foreign = _fork_server_module.foreign_in(answer["report"])
            self._send({"foreign": foreign})
            if foreign:
                raise _fork_server_module.ForeignModules(foreign, answer["report"], "the Spark host's fork server")

    def _send(self, message):
        self._process.stdin.write(json.dumps(message) + "\n")
        self._process.stdin.flush()

    def jvm_log(self):
        return self._log.read_text(errors="replace") if self._log.exists() else ""


def run_computation(case, script, results, inputs=(), files=None, env=None, fails=False, keep=None):
    """Runs one computation of a room: `script` over the outputs of the computations `inputs` (their
    folders in `results`, each mounted under its name) and the input `files` ({path: content}).
    Checks that it fails, or that it succeeds and then copies its output to `keep`; returns the run."""
    with Sandbox() as sandbox:
        for source in inputs:
            shutil.copytree(results[source], sandbox.input / source)
        for path, content in (files or {}).items():
            sandbox.add_input(path, content)
        run = sandbox.run(script, env=env)
        if fails:
            case.assertNotEqual(run.returncode, 0)
            return run
        case.assertEqual(run.returncode, 0, run.stderr[-3000:])
        if keep is not None:
            shutil.copytree(sandbox.output, keep)
        return run


def stand_in_package_archive(source, package="lumq_media_dcr"):
    """A package archive whose only module is `package`/__init__.py holding `source` (bytes)."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w:gz") as archive:
        member = tarfile.TarInfo(package + "/__init__.py")
        member.size = len(source)
        archive.addfile(member, io.BytesIO(source))
    return buffer.getvalue()
