"""Runs room scripts forked from one interpreter that imported the package environment's libraries (PRELOAD, third-party
alone), not one for each: importing pandas, pyarrow and pyspark takes most of a second; a room runs dozens of scripts.
Each forked run gets what `python SCRIPT` started afresh would have, as docs/analytics-package.md lists it; with
`binds`, it first enters a private mount namespace and binds each SOURCE, with the mounts below it, over its TARGET.

`ForkServer` starts a server and runs scripts on it from any thread. Between the two, a socket of packets: each request
{"script", "binds", "outer"} with the run's descriptors [reply socket, stdin, stdout, stderr], answered there with
{"returncode": N} (negative: the ending signal) when the run ends. A run is a process group of its own and its orphans'
reaper (then the server's), all killed as it ends (`_serve`) and before, once the client shuts down its socket. Usage
(the server): python -I fork_server.py CONTROL_FD"""

import builtins
import contextlib
import ctypes
import functools
import gc
import importlib
import importlib.machinery
import importlib.util
import json
import locale
import os
import selectors
import signal
import socket
import stat
import subprocess
import sys
import threading
import time
import traceback
import types
import zlib

PRELOAD = ("numpy", "pandas", "pyarrow", "pyarrow.parquet", "pyspark", "pyspark.sql", "pyspark.sql.functions")
_ALLOCATOR = {"JE_ARROW_MALLOC_CONF": "background_thread:false"}
# The interpreter's own variables whose effect the runs get: the server starts isolated from them all and gives its
# runs what these ask for (_pythonpath; -B for PYTHONDONTWRITEBYTECODE); any other would be ignored, unlike afresh.
_HONOURED = ("PYTHONPATH", "PYTHONDONTWRITEBYTECODE")
# What a server's runs and a Spark host's JVM may be given (runner.py's, spark_host.py's, the tests'); another may name
# code that the loader, OpenSSL, Java or Spark loads.
ALLOWED = frozenset((*_HONOURED, "PATH", "HOME", "RESULT_HASH_HASH", "OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS",
                     "PYSPARK_GATEWAY_PORT", "PYSPARK_GATEWAY_SECRET", "SPARK_MEMORY", "LOG_LEVEL", "PDS_CONFIG_PATH",
                     "PDS_RESULT_PATH", "STOP", "WITH_SPARK"))
# The flags the server's isolated start sets and a start without -I, with only the variables of _HONOURED, does not.
_ISOLATED_FLAGS = ("isolated", "ignore_environment", "no_user_site", "safe_path")
_MESSAGE = 1 << 20
_JUDGING = threading.Lock()  # one report judged at a time: a check keeps the level it looks at, for its message
WORKING_DIRECTORY = "/tmp"  # of every run
# The checkout that holds this file (tests/package/harness/): none of its modules is the interpreter's.
CHECKOUT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__)))))
_CLONE_NEWNS, _MS_BIND, _MS_REC, _MS_PRIVATE, _PR_SET_CHILD_SUBREAPER = 0x00020000, 0x1000, 0x4000, 0x40000, 36
_LIBC = ctypes.CDLL(None, use_errno=True)


class ForeignModules(RuntimeError):
    """A fork server (`who`: or a Spark host) refused for what outside the environment it could run, in `foreign`: its
    interpreter's refusal or PYTHONPATH's folders, before it starts (foreign_folders), or the modules it holds."""

    def __init__(self, foreign, report, who="fork server"):
        self.foreign = foreign
        what = ("modules from outside the environment loaded" if "files" in report
                else "its interpreter, or folders of its module path, not the interpreter's alone")
        super().__init__(f"{who}: {what}: {foreign}")


class ForkServer:
    """A server on the interpreter `python`, for runs whose environment is `env`, started under the command `prefix`
    (a user namespace's, say). `judge` finds what is foreign in each report, before it starts and once it is ready
    (foreign_in; the Spark host, in a namespace of its own, asks the test process): then it is closed and refused."""

    def __init__(self, python, env, prefix=(), judge=None):
        check_environment(env, "fork server")
        judge = judge or foreign_in
        start = isolated_start(python, env, judge)  # before anything of it runs
        ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        with theirs:
            self._process = subprocess.Popen([*prefix, *start, os.path.abspath(__file__), str(theirs.fileno())],
                                             pass_fds=[theirs.fileno()], env=dict(env, **_ALLOCATOR), cwd="/",
                                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self._control = ours
        self._lock = threading.Lock()
        if not (packet := ours.recv(_MESSAGE)):
            ours.close()
            raise RuntimeError(f"the fork server ended (exit {self._process.wait()}) before it was ready")
        _judged(judge, dict(json.loads(zlib.decompress(packet)), python=python), self)  # the modules it holds

    def close(self):
        self._control.close()
        self._process.wait(timeout=60)

    def run(self, script, binds=None, outer=None, timeout=None):
        """Runs the script file `script` (a path as the run sees it) with this server's environment, its standard
        input this process's; returns (returncode, stdout, stderr) as text, every process of the run killed. Raises
        subprocess.TimeoutExpired after `timeout` seconds, once the server has killed them all."""
        deadline = None if timeout is None else time.monotonic() + timeout
        reply, reply_there = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
        (out, out_there), (err, err_there) = os.pipe(), os.pipe()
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
        with reply, os.fdopen(out, "rb", 0), os.fdopen(err, "rb", 0):
            try:
                stdout, stderr, answer = _read_to_end((out, err, reply.fileno()), deadline)
            except subprocess.TimeoutExpired as expired:
                reply.shutdown(socket.SHUT_WR)
                reply.recv(1)  # the server kills the run's processes, then answers (or ends)
                raise subprocess.TimeoutExpired([sys.executable, script], timeout, expired.output,
                                                expired.stderr) from None
        if not answer:
            raise RuntimeError(f"the fork server ended (exit {self._process.poll()}) during a run")
        return json.loads(answer)["returncode"], _text(stdout), _text(stderr)


def check_environment(env, who):
    """Refuses `env`, given to `who`, with a ValueError that names each of its variables not in ALLOWED, sorted."""
    if refused := sorted(set(env) - ALLOWED):
        raise ValueError(f"{who}: {refused} not among the variables that it may be given (fork_server.ALLOWED)")


def isolated_start(python, env, judge, who="fork server"):
    """The command that starts `python` isolated with `env` (-B for PYTHONDONTWRITEBYTECODE), a server or (`who`) a
    Spark host, once `judge` finds nothing foreign in its interpreter or PYTHONPATH's entries: before anything runs."""
    _judged(judge, {"python": python, "path": _pythonpath(env)}, who=who)
    return [python, "-I", *(["-B"] if env.get("PYTHONDONTWRITEBYTECODE") else [])]


def _judged(judge, report, server=None, who="fork server"):
    """Refuses (ForeignModules) what `judge` finds foreign in `who`'s `report`, the `server` closed where it runs."""
    if foreign := judge(report):
        if server is not None:
            server.close()
        raise ForeignModules(foreign, report, who)


def _read_to_end(fds, deadline):
    """The bytes of each descriptor of `fds` up to its end; at the deadline, TimeoutExpired with the first two's."""
    chunks = {fd: [] for fd in fds}
    with selectors.DefaultSelector() as selector:
        for fd in fds:
            selector.register(fd, selectors.EVENT_READ)
        while selector.get_map():
            remaining = None if deadline is None else deadline - time.monotonic()
            if remaining is not None and remaining <= 0:
                raise subprocess.TimeoutExpired(None, None, b"".join(chunks[fds[0]]), b"".join(chunks[fds[1]]))
            for key, _ in selector.select(remaining):
                chunks[key.fd].append(os.read(key.fd, 1 << 16))
                if not chunks[key.fd][-1]:
                    selector.unregister(key.fd)
    return [b"".join(chunks[fd]) for fd in fds]


def _text(data):
    """The output as subprocess.run(text=True) gives it."""
    return data.decode(locale.getpreferredencoding(False)).replace("\r\n", "\n").replace("\r", "\n")


def _serve(control):
    """Answers the requests on `control` until it is closed; in each forked run, returns its request and descriptors."""
    selector = selectors.DefaultSelector()
    selector.register(control, selectors.EVENT_READ, "control")
    while True:
        for key, _ in selector.select():
            if key.data == "control":
                message, fds, _, _ = socket.recv_fds(control, _MESSAGE, 4)
                if not message:
                    return None
                if (pid := _fork()) == 0:
                    selector.close()
                    control.close()
                    return json.loads(message), fds
                for fd in fds[1:]:
                    os.close(fd)
                reply = socket.socket(fileno=fds[0])
                selector.register(os.pidfd_open(pid), selectors.EVENT_READ, ("ended", pid, reply))
                selector.register(reply, selectors.EVENT_READ, ("abandoned", pid))
                continue
            if selector.get_map().get(key.fd) is not key:
                continue  # its run's other event, handled in this round
            if key.data[0] == "ended":
                _, pid, reply = key.data
                selector.unregister(key.fd)
                os.close(key.fd)
                with contextlib.suppress(ProcessLookupError):  # none is left of its group (_become's)
                    os.killpg(pid, signal.SIGKILL)  # what the run left: the group's id is its own until it is reaped
                status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
                with contextlib.suppress(KeyError):
                    selector.unregister(reply)  # unless the client has given the run up
                # All it left, come here as it ended, killed and reaped a generation at a time: all but the live runs.
                runs = {k.data[1] for k in selector.get_map().values() if k.data != "control"}
                while left := {int(p) for p in open(f"/proc/self/task/{os.getpid()}/children").read().split()} - runs:
                    for orphan in left:
                        os.kill(orphan, signal.SIGKILL)
                        os.waitpid(orphan, 0)
                with contextlib.suppress(OSError):  # the client ended as the run did
                    reply.sendall(json.dumps({"returncode": status}).encode())
                reply.close()
            else:  # given up (the reply socket's end): killed, and answered as it ends
                _, pid = key.data
                selector.unregister(key.fileobj)
                os.kill(pid, signal.SIGKILL)  # unreaped, its own; the rest of the run as it ends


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
    """The files that the loaders of `modules` (name: module) read, by name, each absolute as the module was found: its
    file and its cached bytecode where it exists, read in place of a current source (a server's report, foreign_in)."""
    files = {}
    for name, module in modules.items():
        if (file := getattr(module, "__file__", None)) and name != "__main__":
            cached = getattr(module, "__cached__", None)
            read = [file, *([cached] if cached and os.path.exists(cached) else [])]
            files[name] = [os.path.abspath(path) for path in read]
    return files


def foreign_in(report):
    """What is foreign in a server's report, as this process sees the files, against the check of its
    interpreter: PYTHONPATH before it starts (foreign_folders), or the modules it holds after."""
    with _JUDGING:
        check, refused = interpreter_check(report["python"])
        if refused is not None:  # "" too: a refusal whose causes a line told already
            return [refused]
        if "path" in report:
            return foreign_folders(check, report["path"])
        return foreign_modules(check, report["files"], CHECKOUT)


@functools.cache
def interpreter_check(python):
    """The check of `python` by scripts/env_check.py ("program": of its environment, else of itself) and its refusal or
    None, as the server starts it (no loader's variable), once per process (what passed stays so against others)."""
    check = _env_check().Check({})
    return check, _env_check().verdict(check, "program", os.path.abspath(python))


def foreign_folders(check, path):
    """The entries of PYTHONPATH `path` (each absolute) that could hand a server a module not the interpreter's, as
    "ENTRY: WHY", against its `check`: an entry passes where env_check's rules pass its path (sealed: a missing level is
    one no one else could make) and it lies in a tree the check walked, or is a folder that holds nothing (PYTHONPATH's
    "/harness", the runs' mount point, where the server runs). A zip archive on the way is refused, not judged."""
    env_check = _env_check()

    def inside(fd, status, real):  # in a tree the check walked, or an empty folder
        if check.walked(real) or stat.S_ISDIR(status.st_mode) and not os.listdir(f"/proc/self/fd/{fd}"):
            return None
        return f"{env_check.shown(real)} lies outside the interpreter's folders"

    def fault(entry):
        try:
            return check.reach(entry, inside, sealed=True)
        except env_check.NotFolder as file:
            return f"{env_check.shown(file.args[0])} is a file, which an importer may read, not a folder"
        except env_check.Missing:
            return None
        except env_check.Refused as refused:
            return refused.args[0][0][1]
        except OSError as error:
            return f"{env_check.shown(check.at)}: {error.strerror}"

    return [f"{entry}: {why}" for entry in path if (why := fault(entry)) is not None]


def foreign_modules(check, files, checkout):
    """The modules of `files` (loaded_files) not the interpreter's, by name, against its `check`: each file of one must
    pass env_check's rules by its path, its path as found or real lie in a tree the check walked, outside `checkout`."""
    env_check = _env_check()
    checkout = os.path.realpath(checkout)

    def interpreters(file):
        try:
            real = check.reach(file, lambda fd, status, real: real)
        except (env_check.Refused, env_check.Missing, OSError):
            return False
        return (check.walked(file) or check.walked(real)) and not env_check.within(real, checkout)

    return sorted(name for name, paths in files.items() if not all(map(interpreters, paths)))


@functools.cache
def _env_check():
    """The checkout's scripts/env_check.py, loaded by the judging process (never by a server: not the interpreter's)."""
    spec = importlib.util.spec_from_file_location("env_check", os.path.join(CHECKOUT, "scripts", "env_check.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def _pythonpath(environment):
    """PYTHONPATH's entries in `environment`, each absolute, as a run's working directory resolves them: what a fresh
    `python SCRIPT` has on its module path after the script's folder, before the interpreter's own."""
    entries = given.split(os.pathsep) if (given := environment.get("PYTHONPATH")) else []
    return [os.path.normpath(os.path.join(WORKING_DIRECTORY, entry)) for entry in entries]


def _unisolated():
    """Shows sys.flags as a start without -I would, to the runs and their libraries (subprocess passes them on)."""
    set_item = ctypes.pythonapi.PyStructSequence_SetItem
    set_item.argtypes = (ctypes.py_object, ctypes.c_ssize_t, ctypes.py_object)
    set_item.restype = None
    for name in _ISOLATED_FLAGS:
        value = type(getattr(sys.flags, name))(0)
        ctypes.pythonapi.Py_IncRef(ctypes.py_object(value))  # the item takes a reference
        set_item(sys.flags, sys.flags.__match_args__.index(name), value)


def _preload():
    """Imports the libraries of PRELOAD; returns the report of the modules then held (foreign_in) as one packet:
    compressed, that of several hundred modules fits one, whose size the socket's buffer bounds, many times over."""
    for name in PRELOAD:
        importlib.import_module(name)
    # What the libraries hold, out of the collector's way: a run's collections, at its exit above all, copy its pages.
    gc.freeze()
    return zlib.compress(json.dumps({"files": loaded_files(sys.modules)}).encode())


def _private_namespace(outer, binds):
    """Enters a mount namespace of its own, nothing propagating out, and binds each pair."""
    _checked(_LIBC.unshare(_CLONE_NEWNS), "unshare")
    if os.readlink("/proc/self/ns/mnt") == outer:
        raise RuntimeError("fork server: not in a private mount namespace")
    _checked(_LIBC.mount(b"none", b"/", None, _MS_REC | _MS_PRIVATE, None), "mount --make-rprivate /")
    for source, target in binds:
        os.makedirs(target, exist_ok=True)
        _checked(_LIBC.mount(os.fsencode(source), os.fsencode(target), None, _MS_BIND | _MS_REC, None),
                 f"mount --rbind {source} {target}")


def _checked(result, what):
    if result != 0:
        raise OSError(ctypes.get_errno(), f"{what}: {os.strerror(ctypes.get_errno())}")


def _become(request, fds):
    """Turns this forked process into the run of `request`: returns the script's path and a fresh `__main__` for it."""
    os.setpgid(0, 0)  # a group of its own, which the server kills whole: before anything of the run can fork
    _checked(_LIBC.prctl(_PR_SET_CHILD_SUBREAPER, 1), "prctl")  # its orphans its own while it runs, not the server's
    for stream, fd in zip((0, 1, 2), fds[1:]):
        os.dup2(fd, stream)
    # Nothing of the server's stays open: the other runs' sockets, the descriptors just moved.
    os.closerange(3, os.sysconf("SC_OPEN_MAX"))
    try:
        if request["binds"] is not None:
            _private_namespace(request["outer"], request["binds"])
        os.chdir(WORKING_DIRECTORY)
    except BaseException:
        traceback.print_exc()
        sys.stderr.flush()
        os._exit(1)
    os.environ.clear()
    os.environ.update(_ENVIRONMENT)
    path = request["script"]
    sys.argv, sys.orig_argv = [path], [sys.executable, path]
    sys.path.insert(0, os.path.dirname(path))
    sys.path_importer_cache.clear()
    importlib.invalidate_caches()
    if "numpy" in sys.modules:
        sys.modules["numpy"].random.seed()  # its global generator, seeded when the server imported it
    main = types.ModuleType("__main__")
    loader = importlib.machinery.SourceFileLoader("__main__", path)
    vars(main).update(__file__=path, __builtins__=builtins, __loader__=loader, __cached__=None, __annotations__={})
    sys.modules["__main__"] = main
    return path, main


def _run(path, main):
    try:
        with open(path, "rb") as source:
            text = source.read()
        exec(compile(text, path, "exec", dont_inherit=True), main.__dict__)
    except SystemExit:
        raise
    except BaseException as error:
        # As the interpreter shows an uncaught exception: from the script's frame on (none if compiling it failed).
        sys.excepthook(type(error), error, error.with_traceback(error.__traceback__.tb_next).__traceback__)
        raise SystemExit(1) from None


if __name__ == "__main__":
    # The environment as the interpreter made it at its start (with the locale it may have set).
    _ENVIRONMENT = {k: v for k, v in os.environ.items() if k not in _ALLOCATOR}
    _control = socket.socket(fileno=int(sys.argv[1]))
    _checked(_LIBC.prctl(_PR_SET_CHILD_SUBREAPER, 1), "prctl")  # the orphans of a run that ended come here
    sys.path[:] = dict.fromkeys(_pythonpath(_ENVIRONMENT) + sys.path)
    _unisolated()
    _control.send(_preload())
    if (_forked := _serve(_control)) is not None:
        _run(*_become(*_forked))
