"""Starts room scripts by forking them from one interpreter that has the package environment's
libraries imported already, instead of starting an interpreter for each: importing pandas,
pyarrow and pyspark takes most of a second, and a room runs dozens of scripts.

The server imports the third-party libraries of PRELOAD alone (nothing of the checkout, the
harness or a package under test: its caller checks that every module it holds comes from the
interpreter's own folders) and forks only while it runs no thread but its own. Each forked run
gets what `python SCRIPT` started afresh would have: its own environment, working directory (the
run's own "/tmp", where the runner starts its runs, so that a library writing into it, as XGBoost
writes its external-memory pages, writes into the run and not into the machine's root folder),
standard streams, `sys.argv` and module path (the script's folder first, then PYTHONPATH's), a
fresh `__main__`, an uncaught exception printed as the interpreter prints it and exit status 1,
`sys.exit`'s status, the interpreter's own shutdown (threads joined, exit handlers run, streams
flushed), and the generators of `random` and of numpy seeded anew. What it does not have afresh:
the string hash seed, which every run of one server shares, and the exit by SIGINT after an
uncaught KeyboardInterrupt (status 1 instead). With
`binds`, the run first enters a mount namespace of its own (private propagation) and binds each
SOURCE over its TARGET, with the mounts below SOURCE; without, it runs in the server's.

The server's environment is the runs' own: a library reads some of it when it is imported (the
thread limits of the numeric libraries), so a server serves the runs of one environment. Only
pyarrow's allocator is told not to start its background thread (JE_ARROW_MALLOC_CONF): the runs'
environment does not show it, their allocator purges without that thread.

`ForkServer` starts a server, returns once the server is ready and its modules are found the
interpreter's, and runs scripts on it, from any thread. Between the two a socket of packets: the
server's first packet says that it is ready, its libraries imported (it reads no file of its own
after that, so that a caller may bind a folder over the server's script or interpreter then, as
the Spark host binds a run's "/tmp"), and reports the files of the modules it holds, which the
caller judges (foreign_modules): the server may run in a user namespace, where every file of an
owner outside the namespace's map shows the same overflow uid, root's and another user's alike,
so whose a file is can be told only outside it. Each request is a JSON object {"script", "binds",
"outer"} with the descriptors [reply socket, stdin, stdout, stderr] of the run; the server answers
on the reply socket with {"returncode": N} (negative: the signal that ended the run) when the run
ends, and kills the run when the reply socket is closed first.
Usage (the server): fork_server.py CONTROL_FD"""

import ctypes
import functools
import gc
import importlib
import importlib.util
import json
import locale
import os
import selectors
import signal
import socket
import subprocess
import sys
import threading
import time
import zlib

PRELOAD = ("numpy", "pandas", "pyarrow", "pyarrow.parquet", "pyspark", "pyspark.sql", "pyspark.sql.functions")
_ALLOCATOR = {"JE_ARROW_MALLOC_CONF": "background_thread:false"}
_MESSAGE = 1 << 20
# The working directory of every run.
WORKING_DIRECTORY = "/tmp"
# The checkout that holds this file (tests/package/harness/): none of its modules is the interpreter's.
CHECKOUT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__)))))
_CLONE_NEWNS = 0x00020000
_MS_BIND, _MS_REC, _MS_PRIVATE = 0x1000, 0x4000, 0x40000


class ForeignModules(RuntimeError):
    """A fork server refused for the modules from outside the environment that it holds."""

    def __init__(self, names):
        super().__init__(f"fork server: modules from outside the environment loaded: {names}")


class ForkServer:
    """A server on the interpreter `python`, for runs whose environment is `env`, started under the
    command `prefix` (for example one that gives it a user namespace of its own). `judge` names the
    foreign modules of the server's report (foreign_in: as this process sees their files; the Spark
    host, in a namespace of its own, asks the test process); with any, the server is closed and
    refused."""

    def __init__(self, python, env, prefix=(), judge=None):
        ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        with theirs:
            self._process = subprocess.Popen([*prefix, python, os.path.abspath(__file__), str(theirs.fileno())],
                                             pass_fds=[theirs.fileno()], env=dict(env, **_ALLOCATOR), cwd="/",
                                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self._control = ours
        self._lock = threading.Lock()
        ready = ours.recv(_MESSAGE)
        if not ready:
            ours.close()
            raise RuntimeError(f"the fork server ended (exit {self._process.wait()}) before it was ready")
        foreign = (judge or foreign_in)(json.loads(zlib.decompress(ready)))
        if foreign:
            self.close()
            raise ForeignModules(foreign)

    def close(self):
        self._control.close()
        self._process.wait(timeout=60)

    def run(self, script, binds=None, outer=None, timeout=None):
        """Runs the script file `script` (a path as the run sees it) with this server's
        environment, its standard input this process's; returns (returncode, stdout, stderr) as
        text. Raises subprocess.TimeoutExpired, the run killed, after `timeout` seconds."""
        deadline = None if timeout is None else time.monotonic() + timeout
        reply, reply_there = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
        out, out_there = os.pipe()
        err, err_there = os.pipe()
        request = {"script": script, "binds": binds, "outer": outer}
        try:
            with self._lock:
                socket.send_fds(self._control, [json.dumps(request).encode()],
                                [reply_there.fileno(), 0, out_there, err_there])
        except OSError as error:
            raise RuntimeError(f"the fork server ended (exit {self._process.poll()})") from error
        finally:
            reply_there.close()
            os.close(out_there)
            os.close(err_there)
        with reply:
            try:
                stdout, stderr = _read_to_end((out, err), deadline)
            except subprocess.TimeoutExpired as expired:
                reply.close()  # the server kills the run
                raise subprocess.TimeoutExpired([sys.executable, script], timeout, expired.output,
                                                expired.stderr) from None
            reply.settimeout(None if deadline is None else max(deadline - time.monotonic(), 0))
            answer = b"".join(iter(lambda: reply.recv(4096), b""))
        if not answer:
            raise RuntimeError(f"the fork server ended (exit {self._process.poll()}) during a run")
        return json.loads(answer)["returncode"], _text(stdout), _text(stderr)


def _read_to_end(fds, deadline):
    """The bytes of each pipe in `fds` up to its end, each closed then."""
    chunks = {fd: [] for fd in fds}
    with selectors.DefaultSelector() as selector:
        for fd in fds:
            selector.register(fd, selectors.EVENT_READ)
        try:
            while selector.get_map():
                remaining = None if deadline is None else deadline - time.monotonic()
                if remaining is not None and remaining <= 0:
                    raise subprocess.TimeoutExpired(None, None, b"".join(chunks[fds[0]]), b"".join(chunks[fds[1]]))
                for key, _ in selector.select(remaining):
                    data = os.read(key.fd, 1 << 16)
                    if data:
                        chunks[key.fd].append(data)
                    else:
                        selector.unregister(key.fd)
        finally:
            for fd in fds:
                os.close(fd)
    return [b"".join(chunks[fd]) for fd in fds]


def _text(data):
    """The output as subprocess.run(text=True) gives it."""
    return data.decode(locale.getpreferredencoding(False)).replace("\r\n", "\n").replace("\r", "\n")


# The server.

def _serve(control):
    """Answers the requests on `control` until the client closes it; returns the request, with
    its descriptors, in each forked run."""
    selector = selectors.DefaultSelector()
    selector.register(control, selectors.EVENT_READ, "control")
    while True:
        for key, _ in selector.select():
            if key.data == "control":
                message, fds, _, _ = socket.recv_fds(control, _MESSAGE, 4)
                if not message:
                    return None
                pid = _fork()
                if pid == 0:
                    selector.close()
                    control.close()
                    return json.loads(message), fds
                for fd in fds[1:]:
                    os.close(fd)
                reply = socket.socket(fileno=fds[0])
                pidfd = os.pidfd_open(pid)
                selector.register(pidfd, selectors.EVENT_READ, ("ended", pid, reply))
                selector.register(reply, selectors.EVENT_READ, ("abandoned", pid))
                continue
            if selector.get_map().get(key.fd) is not key:
                continue  # its run's other event, handled in this round
            if key.data[0] == "ended":
                _, pid, reply = key.data
                selector.unregister(key.fd)
                os.close(key.fd)
                status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
                if reply.fileno() >= 0:
                    selector.unregister(reply)
                    try:
                        reply.sendall(json.dumps({"returncode": status}).encode())
                    except OSError:
                        pass  # the client gave the run up as it ended
                    reply.close()
            else:
                _, pid = key.data
                selector.unregister(key.fileobj)
                key.fileobj.close()
                os.kill(pid, signal.SIGKILL)


def _fork():
    tasks = os.listdir("/proc/self/task")
    if len(tasks) != 1 or threading.active_count() != 1:
        names = sorted(open(f"/proc/self/task/{task}/comm").read().strip() for task in tasks)
        raise RuntimeError(f"fork server: it forks with one thread only, it runs {names} (a numeric library's "
                           "pool started when it was imported: the harness limits them to one thread, see "
                           "THREAD_LIMITS in tests/package/runner.py)")
    sys.stdout.flush()
    sys.stderr.flush()
    return os.fork()


def loaded_files(modules):
    """The files of `modules` (a name: module mapping), by name, each by its absolute path as the
    module was found: what a server reports of the modules it holds (foreign_in)."""
    return {name: os.path.abspath(module.__file__) for name, module in modules.items()
            if getattr(module, "__file__", None) and name != "__main__"}


def foreign_in(report):
    """The foreign modules of a server's report (foreign_modules), as this process sees their files."""
    return foreign_modules(report["files"], report["prefixes"], CHECKOUT)


def foreign_modules(files, prefixes, checkout):
    """The names of the modules of `files` (a name: path mapping, each path absolute, as the module
    was found) that are not the interpreter's, whose folders are `prefixes`, as this process sees
    the files. A file is the interpreter's where no one but this user and root could have changed
    what its path leads to (_safe_real_path), and its real path (its links resolved) lies in one of
    those folders, as named or resolved; or its path as found does and it is reached through a link
    to a file that only root can change: the file and every folder above it are root's and writable
    by no one else, and it lies outside the checkout `checkout` (Debian's 3.11 finds its
    sitecustomize.py through a link to /etc). So a link in a prefix to the checkout, or to a folder
    that another user may write, makes its module foreign, and so does a module found in a folder
    that others may write, or through another user's link, its real path in a prefix or not."""
    own = tuple({folder + os.sep for prefix in prefixes
                 for folder in (os.path.abspath(prefix), os.path.realpath(prefix))})
    checkout = os.path.realpath(checkout) + os.sep

    def interpreters(file):
        real = _safe_real_path(file)
        if real is None:
            return False
        if real.startswith(own):
            return True
        return file.startswith(own) and not real.startswith(checkout) and _root_only(real)

    return sorted(name for name, file in files.items() if not interpreters(file))


def _safe_real_path(path):
    """The real path of `path` (absolute), its links resolved, where no user but this one and root
    could have changed what it leads to, else None: the walk of scripts/env_check.py, each level of
    it from the root down, and of what each link on the way names in turn, checked as it opens it; a
    sticky folder excuses the others' write to it, but not the folder in which the file's own name
    (or the last link's) is looked up. A level that is missing or cannot be read counts as changed."""
    env_check = _env_check()
    check = env_check.Check()
    try:
        root = check.root()
        try:
            found, _, real = check.reach([name for name in path.split("/") if name not in ("", ".")] or ["."], root)
        finally:
            os.close(root[0])
        os.close(found)
        return real
    except (env_check.Refused, env_check.Missing, OSError):
        return None


@functools.cache
def _env_check():
    """The checkout's scripts/env_check.py, loaded by the process that judges a server's modules (never
    by a server: it is none of the interpreter's)."""
    spec = importlib.util.spec_from_file_location("env_check", os.path.join(CHECKOUT, "scripts", "env_check.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def _root_only(path):
    """Whether `path` (a real path) and every folder above it are root's and writable by no one else."""
    while True:
        status = os.stat(path)
        if status.st_uid != 0 or status.st_mode & 0o022:
            return False
        if path == os.path.dirname(path):
            return True
        path = os.path.dirname(path)


def _preload():
    """Imports the libraries of PRELOAD; returns the report of the modules held then (foreign_in)."""
    for name in PRELOAD:
        importlib.import_module(name)
    # What the libraries hold is out of the collector's way: a run's collections, the last one at
    # its exit above all, would otherwise walk it all and write to every page of it (copied then).
    gc.freeze()
    return {"files": loaded_files(sys.modules), "prefixes": [sys.prefix, sys.base_prefix, sys.exec_prefix]}


def _private_namespace(outer, binds):
    """Enters a mount namespace of its own, nothing propagating out, and binds each pair."""
    libc = ctypes.CDLL(None, use_errno=True)

    def check(result, what):
        if result != 0:
            raise OSError(ctypes.get_errno(), f"{what}: {os.strerror(ctypes.get_errno())}")

    check(libc.unshare(_CLONE_NEWNS), "unshare")
    if os.readlink("/proc/self/ns/mnt") == outer:
        raise RuntimeError("fork server: not in a private mount namespace")
    check(libc.mount(b"none", b"/", None, _MS_REC | _MS_PRIVATE, None), "mount --make-rprivate /")
    for source, target in binds:
        os.makedirs(target, exist_ok=True)
        check(libc.mount(os.fsencode(source), os.fsencode(target), None, _MS_BIND | _MS_REC, None),
              f"mount --rbind {source} {target}")


def _become(request, fds):
    """Turns this forked process into the run of `request`: returns the script's path and the
    fresh `__main__` module to run it in."""
    import builtins
    import importlib.machinery
    import types

    for stream, fd in zip((0, 1, 2), fds[1:]):
        os.dup2(fd, stream)
    # Nothing of the server's stays open: the other runs' sockets, the descriptors just moved.
    os.closerange(3, os.sysconf("SC_OPEN_MAX"))
    try:
        if request["binds"] is not None:
            _private_namespace(request["outer"], request["binds"])
        os.chdir(WORKING_DIRECTORY)
    except BaseException:
        os._exit(_report_setup_failure())
    os.environ.clear()
    os.environ.update(_ENVIRONMENT)
    path = request["script"]
    sys.argv = [path]
    sys.orig_argv = [sys.executable, path]
    sys.path[0] = os.path.dirname(path)
    sys.path_importer_cache.clear()
    importlib.invalidate_caches()
    if "numpy" in sys.modules:
        sys.modules["numpy"].random.seed()  # its global generator, seeded when the server imported it
    main = types.ModuleType("__main__")
    main.__file__ = path
    main.__builtins__ = builtins
    main.__loader__ = importlib.machinery.SourceFileLoader("__main__", path)
    main.__cached__ = None
    main.__annotations__ = {}
    sys.modules["__main__"] = main
    return path, main


def _report_setup_failure():
    import traceback

    traceback.print_exc()
    sys.stderr.flush()
    return 1


def _run(path, main):
    try:
        with open(path, "rb") as source:
            text = source.read()
        exec(compile(text, path, "exec", dont_inherit=True), main.__dict__)
    except SystemExit:
        raise
    except BaseException:
        kind, value, trace = sys.exc_info()
        # As the interpreter shows an uncaught exception: from the script's own frame on (none
        # for an error in compiling it).
        sys.excepthook(kind, value, value.with_traceback(trace.tb_next).__traceback__)
        raise SystemExit(1) from None


if __name__ == "__main__":
    # The environment as the interpreter made it at its start (with the locale it may have set).
    _ENVIRONMENT = {k: v for k, v in os.environ.items() if k not in _ALLOCATOR}
    # Compressed, the report of several hundred modules fits one packet, whose size the socket's
    # buffer bounds, many times over.
    _ready = zlib.compress(json.dumps(_preload()).encode())
    _control = socket.socket(fileno=int(sys.argv[1]))
    _control.send(_ready)
    _forked = _serve(_control)
    if _forked is not None:
        _run(*_become(*_forked))
