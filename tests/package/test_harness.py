"""The harness for package code: a room-style script run in a private mount namespace on
generated data, and the direct-path form that runs without a namespace."""

import functools
import importlib
import importlib.util
import json
import marshal
import os
import pathlib
import re
import struct
import sys
import tarfile
import subprocess
import tempfile
import time
import unittest
import zipfile
from unittest import mock

import datasets
from editions import EXTRACT, fixture_edition
from result_hash import RESULT_HASH_HASH, SEED
import runner
from runner import HARNESS, PYTHON, Sandbox, SparkHost


# What a room's generated script does with the package: unpack, import, call inside the error guard.
ROOM_SCRIPT = f'''
import os
import sys
import tarfile

from quarlex_util.error import catch_safe_error

os.makedirs("/tmp/lumq-fixture", exist_ok=True)
with tarfile.open("/input/lumq_fixture.tar.gz") as tar:
    tar.extractall("/tmp/lumq-fixture", **{EXTRACT!r})
sys.path.append("/tmp/lumq-fixture")
import lumq_fixture as lumq

with open("/scratch/used", "w") as f:
    f.write("scratch")
with catch_safe_error():
    lumq.count_users(input_path="/input/matching.csv", output_dir="/output")
'''


class NamespaceRunTest(unittest.TestCase):
    def run_room(self, matching_rows):
        sandbox = Sandbox()
        self.addCleanup(sandbox.__exit__)
        sandbox.add_input("lumq_fixture.tar.gz", fixture_edition("plain").archive.read_bytes())
        datasets.write_csv(sandbox.add_input("matching.csv", b""), matching_rows)
        return sandbox, sandbox.run(ROOM_SCRIPT)

    def test_script_sees_its_folders_at_their_fixed_paths(self):
        users = datasets.user_ids(40)
        rows = datasets.matching(users, seed=3)
        self.assertGreater(len(rows), len(users))
        sandbox, run = self.run_room(rows)
        self.assertEqual(run.returncode, 0, run.stderr)
        # The plain edition's overlay counts distinct users; the seed comes from RESULT_HASH_HASH.
        self.assertEqual(json.loads((sandbox.output / "users.json").read_text()), {"users": 40, "seed": SEED})
        self.assertEqual((sandbox.scratch / "used").read_text(), "scratch")
        self.assertTrue((sandbox.tmp / "lumq-fixture" / "lumq_fixture" / "count.py").is_file())
        self.assertFalse(os.path.exists("/output/users.json"), "the run wrote outside its namespace")

    def test_safe_error_is_reported_by_its_safe_text(self):
        _, run = self.run_room([])
        self.assertEqual(run.returncode, 1)
        self.assertIn("SafeError: No users", run.stderr)


# Reports the Python prefixes of the run and, on a Spark host, of a Spark worker it starts.
PREFIX_RUN = """
import json, os, sys
seen = {"run": sys.prefix}
if os.environ.get("WITH_SPARK") == "1":
    from pyspark.sql import SparkSession
    spark = SparkSession.builder.getOrCreate()
    seen["worker"] = spark.sparkContext.parallelize([0], 1).map(lambda _: __import__("sys").prefix).collect()[0]
    spark.stop()
with open("/output/seen.json", "w") as out:
    json.dump(seen, out)
"""


class EnvironmentBelowTmpTest(unittest.TestCase):
    """The package environment named by a path below /tmp (TESSEL_CACHE_DIR there), which the run's
    own /tmp would hide: here a link there to the environment, named with a space, which the paths
    handed to the interpreters and to Spark's JVM (its archive of classes) must keep whole."""

    def setUp(self):
        folder = tempfile.mkdtemp(prefix="tessel-cache-", dir=runner.MACHINE_TMP)
        self.addCleanup(os.rmdir, folder)
        self.environment = os.path.join(folder, "package env")
        os.symlink(os.path.dirname(os.path.dirname(PYTHON)), self.environment)
        self.addCleanup(os.unlink, self.environment)
        patch = mock.patch.object(runner, "PYTHON", os.path.join(self.environment, "bin", "python"))
        patch.start()
        self.addCleanup(patch.stop)

    def run_prefixes(self, host=None):
        with Sandbox() as sandbox:
            run = sandbox.run(PREFIX_RUN, env={"WITH_SPARK": "1" if host else "0"}, host=host)
            self.assertEqual(run.returncode, 0, run.stderr[-3000:])
            return json.loads((sandbox.output / "seen.json").read_text())

    def test_a_run_sees_the_environment_at_its_path(self):
        self.assertEqual(self.run_prefixes(), {"run": self.environment})

    def test_a_spark_host_and_its_workers_see_the_environment_at_its_path(self):
        with SparkHost() as host:
            self.assertEqual(self.run_prefixes(host), {"run": self.environment, "worker": self.environment})
            # The folder that spark-submit makes in "/tmp" as the JVM starts, which a JVM that is
            # killed leaves behind, lies in the host's own folder, not in the machine's "/tmp".
            made = [entry.name for entry in (pathlib.Path(host._tmp.name) / "tmp").glob("spark-*")]
            self.assertEqual(len(made), 1)
            self.assertFalse(os.path.exists(f"/tmp/{made[0]}"))


fork_server = runner._fork_server_module
# The owner of "another user's" files and links, which only root can make.
OTHER = 54321
# The user namespaces that a fork server may run in, as root can make them: in root's own, every
# other user's file shows the overflow uid; in one that maps no one, root's files show it too, as
# they do in the namespace that an ordinary user makes their own.
NAMESPACES = {"none": (), "root's own": ("unshare", "--user", "--map-root-user"),
              "mapping no one": ("unshare", "--user")}


def walked(folder):
    """A check (env_check's) that has walked the interpreter's folder `folder`, as a server's check of
    its interpreter has walked its folders: the tree taken as walked, what lies in it judged by the
    modules' own paths."""
    check = fork_server._env_check().Check()
    check.trees.append((os.path.realpath(folder), set(), None))
    return check


def others_files_need_root(case):
    """Skips `case` where the tests do not run as root, the only user that can make another's files."""
    if os.geteuid() != 0:
        case.skipTest("making another user's files and links needs root")


def give_away(path, uid=OTHER, gid=-1):
    os.chown(path, uid, gid, follow_symlinks=False)


def stub_interpreter(folder):
    """An interpreter's folder at `folder` (a venv of the package environment's interpreter) whose
    site-packages holds empty packages in place of the libraries that a fork server imports
    (fork_server.PRELOAD), so that a server on it is ready at once: returns its interpreter and
    its site-packages."""
    (version,) = (pathlib.Path(PYTHON).parent.parent / "lib").glob("python3*")
    real = os.path.realpath(PYTHON)
    (folder / "bin").mkdir(parents=True)
    (folder / "bin" / "python").symlink_to(real)
    (folder / "pyvenv.cfg").write_text(f"home = {os.path.dirname(real)}\n")
    site = folder / "lib" / version.name / "site-packages"
    for name in fork_server.PRELOAD:
        (site / name.replace(".", "/")).mkdir(parents=True)
        (site / name.replace(".", "/") / "__init__.py").touch()
    return folder / "bin" / "python", site


def plant_others_pandas(site, case, mark):
    """The stub pandas of `site` (stub_interpreter) replaced by a link to another user's file (others_file)
    that leaves the file `mark` when it runs: returns that file."""
    (site / "pandas" / "__init__.py").unlink()
    theirs = others_file(case, "pandas.py", marking(mark))
    (site / "pandas" / "__init__.py").symlink_to(theirs)
    return theirs


def plant_others_bytecode(site, mark, folder_mode):
    """Another user's cached bytecode of the stub pandas of `site` (stub_interpreter), which leaves the
    file `mark` when it runs, current for the empty source beside it (which stays the interpreter's), in
    a "__pycache__" of mode `folder_mode`: the loader runs it in place of the source."""
    source = site / "pandas" / "__init__.py"
    cached = pathlib.Path(importlib.util.cache_from_source(str(source)))
    cached.parent.mkdir()
    cached.parent.chmod(folder_mode)
    status = source.stat()
    header = importlib.util.MAGIC_NUMBER + struct.pack("<III", 0, int(status.st_mtime), status.st_size)
    cached.write_bytes(header + marshal.dumps(compile(marking(mark), str(source), "exec")))
    give_away(cached)
    return cached


def marking(mark):
    """A module's source that leaves the file `mark` when it runs."""
    return f"open({str(mark)!r}, 'w').close()\n"


def marking_library(path, mark, *options, functions=""):
    """A shared library made by cc at `path`, with `options`, whose constructor leaves the file `mark`
    when the loader loads it, and which defines the C `functions`."""
    source = ("#include <fcntl.h>\n#include <unistd.h>\n__attribute__((constructor)) static void mark(void) "
              f"{{ close(open({json.dumps(str(mark))}, O_CREAT | O_WRONLY, 0600)); }}\n{functions}")
    subprocess.run(["cc", "-shared", "-fPIC", "-o", str(path), "-x", "c", "-", *options], input=source, text=True,
                   check=True, timeout=120)


def running(pid):
    """Whether the process `pid` runs: a zombie, which has ended and which its parent (for an orphan, an
    init that may reap none) has yet to reap, does not, nor one that ends as its file is read."""
    try:
        return pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


def others_link_in_a_sticky_folder(folder, target):
    """Another user's link to `target` in a folder of `folder`'s that any user may write, sticky as /tmp is."""
    public = folder / "public"
    public.mkdir()
    public.chmod(0o1777)
    (public / "theirs").symlink_to(target)
    give_away(public / "theirs")
    return public / "theirs"


def others_file(case, name, text=""):
    """Another user's module `name` holding `text`, in their home (mode 755) below /home, as homes are:
    every folder above it is root's, so that only its and its home's owner tell it from a file of
    root's. Removed when the test `case` ends."""
    home = pathlib.Path(case.enterContext(tempfile.TemporaryDirectory(prefix="tessel-other-", dir="/home")))
    home.chmod(0o755)
    (home / name).write_text(text)
    give_away(home / name)
    give_away(home)
    return home / name


# Reports where a run is: its user namespace, its user, its working directory, its input, its home
# (where it writes a file) and, on a Spark host, the home of a Spark worker it starts.
WHERE_RUN = """
import json, os, pathlib
where = {"user namespace": os.readlink("/proc/self/ns/user"), "uid": os.getuid(), "cwd": os.getcwd(),
         "input": os.listdir("/input"), "home": str(pathlib.Path.home())}
(pathlib.Path.home() / "written").write_text("home")
if os.environ.get("WITH_SPARK") == "1":
    from pyspark.sql import SparkSession
    spark = SparkSession.builder.getOrCreate()
    where["worker home"] = spark.sparkContext.parallelize([0], 1).map(
        lambda _: __import__("os").path.expanduser("~")).collect()[0]
    spark.stop()
with open("/output/where.json", "w") as out:
    json.dump(where, out)
"""


@runner.needs_namespace
class UserNamespaceTest(unittest.TestCase):
    """The runs of a user other than root, who makes their namespaces in a user namespace of their
    own (runner.AS_ROOT): here root's runs, made the same way, after a run of this process made
    with root's own rights, whose fork server must not serve them."""

    def setUp(self):
        with Sandbox() as sandbox:
            self.assertEqual(sandbox.run("pass").returncode, 0)
        self.enterContext(mock.patch.object(runner, "AS_ROOT", ("--user", "--map-root-user")))

    def test_a_run_and_a_spark_host_run_are_root_of_a_user_namespace_of_their_own_with_their_own_home(self):
        with SparkHost() as host:
            for on in (None, host):
                with self.subTest(host=on is not None), Sandbox() as sandbox:
                    sandbox.add_input("given", "x")
                    run = sandbox.run(WHERE_RUN, env={"WITH_SPARK": "1"} if on else None, host=on)
                    self.assertEqual(run.returncode, 0, run.stderr[-3000:])
                    where = json.loads((sandbox.output / "where.json").read_text())
                    self.assertNotEqual(where.pop("user namespace"), os.readlink("/proc/self/ns/user"))
                    expected = {"uid": 0, "cwd": "/tmp", "input": ["given"], "home": "/tmp"}
                    self.assertEqual(where, dict(expected, **({"worker home": "/tmp"} if on else {})))
                    self.assertEqual((sandbox.tmp / "written").read_text(), "home")

    def test_a_spark_hosts_fork_server_is_judged_outside_its_user_namespace_before_it_imports(self):
        others_files_need_root(self)
        with tempfile.TemporaryDirectory() as tmp:
            mark = pathlib.Path(tmp) / "ran"
            python, site = stub_interpreter(pathlib.Path(tmp) / "planted")
            cached = plant_others_bytecode(site, mark, 0o755)
            with SparkHost() as host, self.assertRaises(fork_server.ForeignModules) as refused:
                host.run([], str(python), runner.SCRIPT, {}, timeout=60)
            self.assertFalse(mark.exists(), "the planted bytecode ran in the server")
        (refusal,) = refused.exception.foreign
        # The file is named as the shell reads it back (quoted where its path holds a space).
        self.assertIn(f" {fork_server._env_check().shown(str(cached))} belongs to uid {OTHER}", refusal)


# Scripts whose every effect a run shows: what the interpreter gives a script (its argv, module path,
# flags, __main__, environment, working directory, modules of the checkout loaded), how it ends (an
# exception, sys.exit, os._exit, a signal, a syntax error, the interpreter's shutdown), and whether
# a run sees what the one before it left (a module's attribute, a library's option, the state of
# the random generators). Of the flags, STARTED shows all but the UTF-8 mode, which a start in the C
# locale turns on: the server's start is one, while the fresh run's interpreter inherits the locale
# that the start of the one that starts it set.
STARTED = """
import os, sys
main = sys.modules["__main__"]
flags = {name: getattr(sys.flags, name) for name in sys.flags.__match_args__ if name != "utf8_mode"}
print(sys.argv, sys.orig_argv, sys.path, os.getcwd(), sorted(os.environ.items()), sys.dont_write_bytecode, flags)
print(__name__, __file__, __spec__, type(__loader__).__name__, __cached__, __builtins__ is __import__("builtins"))
print(sorted(k for k in globals()), main.__dict__ is globals(), sorted(os.listdir("/proc/self/fd")))
print(sorted(m for m in sys.modules if m.split(".")[0] in ("lumq_fixture", "quarlex_util", "runner", "fork_server")))
print(len(os.listdir("/proc/self/task")), os.getppid() != 1, file=sys.stderr)
"""
ENDINGS = {
    "exception": "def f():\n    raise ValueError('no')\nprint('before')\nf()\n",
    "chained": "try:\n    {}['x']\nexcept KeyError as e:\n    raise RuntimeError('wrapped') from e\n",
    "exit status": "import sys\nsys.exit(3)\n",
    "exit text": "import sys\nprint('out')\nsys.exit('bad input')\n",
    "exit none": "raise SystemExit\n",
    "os exit": "import os\nprint('lost in the buffer')\nos._exit(4)\n",
    "signal": "import os, signal\nos.kill(os.getpid(), signal.SIGKILL)\n",
    "syntax": "x = (\n",
    "libraries": "import pandas, pyarrow.parquet, pyspark.sql\nprint(pandas.get_option('display.width'))\n",
    "shutdown": ("import atexit, sys, threading, time\natexit.register(print, 'exit handler')\n"
                 "threading.Thread(target=lambda: (time.sleep(0.2), print('thread'))).start()\n"
                 "sys.stdout.write('unflushed')\n"),
}
LEAKS = ("import json, pandas, random, numpy\n"
         "print(hasattr(json, 'left'), pandas.get_option('display.width'), random.random(), numpy.random.rand())\n"
         "json.left = 1\npandas.set_option('display.width', 7)\n")


@runner.needs_namespace
class ForkServerTest(unittest.TestCase):
    """A run forked from the fork server against the same script started afresh in a mount
    namespace of its own with the run's /tmp."""

    maxDiff = None

    @staticmethod
    def fresh(sandbox, script):
        (sandbox.tmp / "script.py").write_text(script)
        # The run's /tmp, with the package environment bound back into it where the run has it.
        binds = [*sandbox.environment_binds(), (str(sandbox.tmp), "/tmp")]
        bind = ("import json, os, subprocess, sys\n"
                "for source, target in json.loads(sys.argv[1]):\n"
                "    os.makedirs(target, exist_ok=True)\n"
                "    subprocess.run(['mount', '--rbind', source, target], check=True)\n"
                "os.chdir('/tmp')\n"
                "os.execv(sys.argv[2], sys.argv[2:])")
        result = subprocess.run(runner.private_mounts([PYTHON, "-I", "-c", bind, json.dumps(binds), PYTHON, runner.SCRIPT]),
                                capture_output=True, text=True, env=runner.fixed_environment(), cwd="/")
        return result.returncode, result.stdout, result.stderr

    def test_a_forked_run_is_a_fresh_interpreter_run(self):
        cases = {"started": STARTED, **ENDINGS}
        for name, script in cases.items():
            with self.subTest(name), Sandbox() as sandbox:
                forked = sandbox.run(script)
                self.assertEqual((forked.returncode, forked.stdout, forked.stderr), self.fresh(sandbox, script))
        # What a run leaves in its process is gone in the next; the generators start anew.
        with Sandbox() as first, Sandbox() as second:
            runs = [first.run(LEAKS), second.run(LEAKS)]
        self.assertEqual([r.returncode for r in runs], [0, 0], runs[0].stderr)
        seen = [r.stdout.split() for r in runs]
        self.assertEqual([s[:2] for s in seen], [["False", "80"]] * 2)
        self.assertNotEqual(seen[0][2:], seen[1][2:])

    def test_a_run_leaves_no_process_and_one_past_its_time_is_killed(self):
        # Each script prints the pids of processes of its run: its own, or its children's. A run past its
        # time raises TimeoutExpired at its deadline, whatever it did with its output; one that ends
        # returns as it ends, long before its deadline, though what it left holds its output.
        holding = ("import subprocess\nchild = subprocess.Popen(['sleep', '60'])\nprint(child.pid, flush=True)\n"
                   "child.wait()\n")
        leaving = ("import subprocess\nprint(subprocess.Popen(['sleep', '60'], stdout=subprocess.DEVNULL, "
                   "stderr=subprocess.DEVNULL).pid)\n")
        # A child in a session of its own (setsid), out of the run's group, which holds its output, as
        # does the child that it leaves in turn.
        session = ("import subprocess, time\nchild = subprocess.Popen(['sleep', '60'], start_new_session=True)\n"
                   "print(child.pid, flush=True)\n")
        sessions = ("import subprocess\nchild = subprocess.Popen(['sh', '-c', 'sleep 60 & echo $!; wait'], "
                    "start_new_session=True, stdout=subprocess.PIPE)\n"
                    "print(child.pid, child.stdout.readline().decode(), flush=True)\n")
        # (the case, the script, whether it outlives its time)
        cases = [("sleeping", "import os, time\nprint(os.getpid(), flush=True)\ntime.sleep(60)\n", True),
                 ("its output closed, sleeping",
                  "import os, time\nprint(os.getpid(), flush=True)\nos.close(1)\nos.close(2)\ntime.sleep(60)\n", True),
                 ("waiting for a child that holds its output", holding, True),
                 ("sleeping, a child in a session of its own", session + "time.sleep(60)\n", True),
                 ("ended, a child left in the background", leaving, False),
                 ("ended, a child left in a session of its own", session, False),
                 ("ended, a child in a session of its own and the child it left", sessions, False)]
        with Sandbox() as sandbox:
            for case, script, outlives in cases:
                with self.subTest(case):
                    started = time.monotonic()
                    if outlives:
                        with self.assertRaises(subprocess.TimeoutExpired) as timed_out:
                            sandbox.run(script, timeout=2)
                        self.assertLess(time.monotonic() - started, 30)
                        printed = timed_out.exception.output.decode()
                    else:
                        run = sandbox.run(script, timeout=30)
                        self.assertEqual((run.returncode, run.stderr), (0, ""))
                        self.assertLess(time.monotonic() - started, 15)
                        printed = run.stdout
                    pids = [int(pid) for pid in printed.split()]
                    for _ in range(100):
                        if not any(map(running, pids)):
                            break
                        time.sleep(0.05)
                    self.assertEqual([pid for pid in pids if running(pid)], [], "a process of the run outlived it")
            # The server goes on serving.
            self.assertEqual(sandbox.run("print('next')").stdout, "next\n")


class ForeignModulesTest(unittest.TestCase):
    """The checks that a fork server runs nothing that another user could have put or changed: before
    it starts, its interpreter (scripts/env_check.py's check of its environment, or of its own folders)
    and PYTHONPATH's entries, which must pass env_check's rules and lie in what that check walked or
    hold nothing; once it is ready, the modules it holds, each of whose files must pass those rules and
    lie in what the check walked, outside the checkout. Whose a file is, the server's caller judges,
    outside the user namespace that the server may run in."""

    def test_the_interpreters_modules_and_the_others(self):
        source = pathlib.Path(os.environ["TESSEL_SOURCE_DIR"]).resolve()
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            lib = tmp / "prefix" / "lib" / "python3.11"
            # Below a folder that every user may write.
            shared = tmp / "open" / "shared"
            # Folders that any user may write: in the prefix, one sticky; above a link to the prefix,
            # one sticky as /tmp is.
            writable = {lib / "open-packages": 0o777, lib / "sticky-packages": 0o1777, tmp / "open": 0o777,
                        tmp / "public": 0o1777}
            for folder in (lib / "site-packages", lib / "__pycache__", tmp / "checkout", *writable,
                           shared / "lumq_shared"):
                folder.mkdir(parents=True)
            for file in (lib / "json.py", lib / "__pycache__" / "json.pyc", tmp / "checkout" / "lumq.py",
                         shared / "lumq_shared.py", shared / "lumq_shared" / "__init__.py",
                         lib / "site-packages" / "lumq_site.py", lib / "open-packages" / "lumq_open.py",
                         lib / "open-packages" / "lumq_cached.pyc", lib / "sticky-packages" / "lumq_sticky.py"):
                file.touch()
            for folder, mode in writable.items():
                folder.chmod(mode)
            links = {
                # As Debian's 3.11 finds its sitecustomize.py in /etc: a file of root's.
                lib / "sitecustomize.py": pathlib.Path("/etc/passwd"),
                lib / "etc": pathlib.Path("/etc"),
                lib / "lumq_checkout.py": source / "tests" / "package" / "runner.py",
                lib / "lumq_file.py": shared / "lumq_shared.py",
                lib / "site-packages" / "lumq_package": shared / "lumq_shared",
                tmp / "checkout" / "linked.py": lib / "json.py",
                tmp / "prefix link": tmp / "prefix",
                # One's own links to the prefix's site-packages, as PYTHONPATH may name them.
                tmp / "public" / "mine": lib / "site-packages",
                tmp / "open" / "packages": lib / "site-packages",
            }
            for link, target in links.items():
                link.symlink_to(target)
            files = {
                "sitecustomize": lib / "sitecustomize.py",
                "through_a_folder_link_to_etc": lib / "etc" / "passwd",
                "json": lib / "json.py",
                "json_through_the_prefix_link": tmp / "prefix link" / "lib" / "python3.11" / "json.py",
                "through_ones_own_link_in_a_sticky_folder": tmp / "public" / "mine" / "lumq_site.py",
                "linked": tmp / "checkout" / "linked.py",
                "lumq": tmp / "checkout" / "lumq.py",
                # Links in the prefix to the checkout and to a folder that others may write, the
                # last as a package or a .pth file would name it.
                "lumq_checkout": lib / "lumq_checkout.py",
                "lumq_file": lib / "lumq_file.py",
                "lumq_package": lib / "site-packages" / "lumq_package" / "__init__.py",
                # In the prefix, in a folder that others may write, sticky or not, or through a
                # link in one that is not sticky (others may put another there).
                "lumq_open": lib / "open-packages" / "lumq_open.py",
                "lumq_sticky": lib / "sticky-packages" / "lumq_sticky.py",
                "lumq_through_an_open_folder": tmp / "open" / "packages" / "lumq_site.py",
                "__main__": tmp / "checkout" / "lumq.py",
                # The interpreter's source, its bytecode in a folder that others may write; or no
                # bytecode where the module names it, which its loader did not read then.
                "lumq_cached_open": lib / "json.py",
                "lumq_cached_gone": lib / "json.py",
            }
            cached = {"json": lib / "__pycache__" / "json.pyc",
                      "lumq_cached_open": lib / "open-packages" / "lumq_cached.pyc",
                      "lumq_cached_gone": lib / "__pycache__" / "gone.pyc"}
            modules = {name: mock.Mock(__file__=str(path), __cached__=str(cached[name]) if name in cached else None)
                       for name, path in files.items()}
            modules["builtin"] = mock.Mock(__file__=None)
            self.assertEqual(fork_server.foreign_modules(walked(tmp / "prefix"), fork_server.loaded_files(modules),
                                                         str(source)),
                             ["lumq", "lumq_cached_open", "lumq_checkout", "lumq_file", "lumq_open", "lumq_package",
                              "lumq_sticky", "lumq_through_an_open_folder"])

    def test_another_users_files_and_links_and_a_group_of_others(self):
        others_files_need_root(self)
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            lib = tmp / "prefix" / "lib" / "python3.11"
            site = lib / "site-packages"
            for folder in (site, lib / "team-packages", lib / "own-group-packages"):
                folder.mkdir(parents=True)
                folder.chmod(0o775)
            give_away(lib / "team-packages", uid=0, gid=OTHER)
            for file in (site / "lumq_site.py", site / "lumq_planted.py", lib / "team-packages" / "lumq_team.py",
                         lib / "own-group-packages" / "lumq_own_group.py"):
                file.touch()
            give_away(site / "lumq_planted.py")
            (site / "__pycache__").mkdir()
            (site / "__pycache__" / "lumq_site.pyc").touch()
            give_away(site / "__pycache__" / "lumq_site.pyc")
            (lib / "lumq_theirs.py").symlink_to(others_file(self, "lumq_theirs.py"))
            files = {
                "lumq_theirs": [lib / "lumq_theirs.py"],
                "lumq_planted": [site / "lumq_planted.py"],
                "lumq_through_their_link": [others_link_in_a_sticky_folder(tmp, site) / "lumq_site.py"],
                "lumq_team": [lib / "team-packages" / "lumq_team.py"],
                # root's group, which holds root alone
                "lumq_own_group": [lib / "own-group-packages" / "lumq_own_group.py"],
                # the interpreter's source, another user's bytecode
                "lumq_cached_theirs": [site / "lumq_site.py", site / "__pycache__" / "lumq_site.pyc"],
            }
            self.assertEqual(fork_server.foreign_modules(walked(tmp / "prefix"),
                                                         {name: list(map(str, paths)) for name, paths in files.items()},
                                                         os.environ["TESSEL_SOURCE_DIR"]),
                             ["lumq_cached_theirs", "lumq_planted", "lumq_team", "lumq_theirs",
                              "lumq_through_their_link"])

    @runner.needs_namespace
    def test_a_server_is_refused_before_it_starts_and_judged_outside_its_user_namespace(self):
        # Each planted module leaves a mark where it runs: where the interpreter started afresh
        # imports it, and never in a server, which is refused before anything of its interpreter
        # runs, naming what is at fault.
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            marks = tmp / "marks"
            marks.mkdir()
            clean, site = stub_interpreter(tmp / "clean")
            anyones = tmp / "anyones"
            (anyones / "pandas").mkdir(parents=True)
            (anyones / "pandas" / "__init__.py").write_text(marking(marks / "pandas"))
            anyones.chmod(0o777)
            depending, depending_site = stub_interpreter(tmp / "depending")
            (depending_site / "pandas" / "__init__.py").write_text("import dateutil\n")
            own = tmp / "own"
            (own / "dateutil").mkdir(parents=True)
            (own / "dateutil" / "__init__.py").write_text(marking(marks / "dateutil"))
            # The interpreter's site-packages, which any user may write, holds a .pth file, which its
            # start runs.
            opened, opened_site = stub_interpreter(tmp / "opened")
            (opened_site / "lumq.pth").write_text(f"import os; {marking(marks / 'pth')}")
            opened_site.chmod(0o777)
            # A zip archive on PYTHONPATH, as a folder of it.
            archive = tmp / "lumq.zip"
            with zipfile.ZipFile(archive, "w") as zipped:
                zipped.writestr("sub/pandas/__init__.py", marking(marks / "zipped"))
            # (the case, its interpreter, the folder on PYTHONPATH, what its refusal names (None: it
            # passes), the planted module's mark)
            cases = [("the interpreter's own", clean, None, None, None),
                     ("a pandas on PYTHONPATH, in a folder that any user may write", clean, anyones, anyones,
                      marks / "pandas"),
                     ("a dependency of pandas on PYTHONPATH, in a folder of one's own", depending, own, own,
                      marks / "dateutil"),
                     ("a .pth file in a site-packages that any user may write",
                      opened, None, opened_site, marks / "pth"),
                     ("a zip archive on PYTHONPATH", clean, archive / "sub", archive, marks / "zipped")]
            if os.geteuid() == 0:
                linked, linked_site = stub_interpreter(tmp / "linked")
                theirs = plant_others_pandas(linked_site, self, marks / "linked")
                through = others_link_in_a_sticky_folder(tmp, site)
                open_cache, open_cache_site = stub_interpreter(tmp / "open cache")
                cached_open = plant_others_bytecode(open_cache_site, marks / "cached open", 0o777)
                closed_cache, closed_cache_site = stub_interpreter(tmp / "closed cache")
                cached_closed = plant_others_bytecode(closed_cache_site, marks / "cached", 0o755)
                cases += [("a link in site-packages to another user's file in their home", linked, None, theirs.parent,
                           marks / "linked"),
                          ("another user's link into site-packages, on PYTHONPATH", clean, through, through,
                           None),
                          ("another user's bytecode in a __pycache__ that any user may write", open_cache, None,
                           cached_open.parent, marks / "cached open"),
                          ("another user's bytecode in a __pycache__ of root's", closed_cache, None, cached_closed,
                           marks / "cached")]
            shown = fork_server._env_check().shown
            for case, python, path, named, mark in cases:
                env = {"PYTHONDONTWRITEBYTECODE": "1", **({"PYTHONPATH": str(path)} if path else {})}
                if mark is not None:
                    subprocess.run([python, "-P", "-c", "import pandas"], env=env, check=True)
                    self.assertTrue(mark.exists(), f"{case}: the planted module did not run where imported")
                    mark.unlink()
                for namespace, prefix in NAMESPACES.items():
                    with self.subTest(case, namespace=namespace):
                        if named is None:
                            fork_server.ForkServer(str(python), env, prefix=prefix).close()
                            continue
                        with self.assertRaises(fork_server.ForeignModules) as refused:
                            fork_server.ForkServer(str(python), env, prefix=prefix).close()
                        self.assertFalse(mark is not None and mark.exists(), "the planted module ran in the server")
                        (refusal,) = refused.exception.foreign
                        self.assertIn(f"{shown(str(named))} ", refusal)

    def test_the_folders_of_a_module_path_and_what_they_hold(self):
        # PYTHONPATH's entries, judged against a check that has walked the interpreter's folder.
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            prefix, anyones, public, mine = tmp / "prefix", tmp / "anyones", tmp / "public", tmp / "mine"
            for folder in (prefix / "lib", tmp / "empty", tmp / "full", anyones, public, mine):
                folder.mkdir(parents=True)
            for file in (prefix / "lib" / "mod.py", tmp / "full" / "mod.py", tmp / "lumq.zip", tmp / "sticky file"):
                file.touch()
            for path, mode in ((anyones, 0o777), (public, 0o1777), (tmp / "sticky file", 0o1666)):
                path.chmod(mode)
            (mine / "lib").symlink_to(prefix / "lib")
            (anyones / "lib").symlink_to(prefix / "lib")
            check = fork_server._env_check().Check()
            check.walk(str(prefix.resolve()))
            # Each entry, and what its refusal names (None: it passes).
            entries = {
                prefix / "lib": None,
                mine / "lib": None,
                anyones / "lib": anyones,
                # Outside the interpreter's folders: one that holds nothing, one that holds a module.
                tmp / "empty": None,
                tmp / "full": tmp / "full",
                # Missing: in a folder of one's own (TMPDIR's own folder, below /tmp or not), in one
                # that any user may write, and below a sticky one, as /tmp is, which lets any user
                # make the level.
                tmp / "missing": None,
                anyones / "missing": anyones,
                public / "missing" / "below": public,
                # A file, which an importer may read, and one that any user may write, sticky or not.
                tmp / "lumq.zip" / "sub": tmp / "lumq.zip",
                tmp / "sticky file" / "sub": tmp / "sticky file",
            }
            refusals = fork_server.foreign_folders(check, list(map(str, entries)))
            found = dict(refusal.split(": ", 1) for refusal in refusals)
            self.assertEqual(sorted(found), sorted(str(entry) for entry, named in entries.items() if named))
            shown = fork_server._env_check().shown
            for entry, named in entries.items():
                if named:
                    self.assertTrue(found[str(entry)].startswith(f"{shown(str(named))} "), found[str(entry)])
            self.assertIn("can be written by any user (mode 1666)", found[str(tmp / "sticky file" / "sub")])

    def test_an_interpreter_is_checked_as_named_and_a_bare_one_with_its_own_folders(self):
        # A server's interpreter is judged as it starts, without the test process's loader variables:
        # an empty entry of its LD_LIBRARY_PATH (the working folder) refuses no server.
        fork_server.interpreter_check.cache_clear()
        self.addCleanup(fork_server.interpreter_check.cache_clear)
        with mock.patch.dict(os.environ, {"LD_LIBRARY_PATH": ":/usr/lib"}):
            fork_server.ForkServer(PYTHON, {"PYTHONDONTWRITEBYTECODE": "1"}).close()
        # The package environment's base, which no environment holds: its standard library and its
        # site-packages are its own, and walked; one in a folder that any user may write is refused
        # before it starts.
        base = os.path.realpath(PYTHON)
        check, refused = fork_server.interpreter_check(base)
        self.assertIsNone(refused)
        standard_library = os.path.dirname(os.__file__)
        self.assertTrue(check.walked(standard_library))
        self.assertTrue(check.walked(os.path.join(standard_library, "site-packages")))
        with tempfile.TemporaryDirectory() as tmp:
            anyones = pathlib.Path(tmp) / "anyones"
            (anyones / "bin").mkdir(parents=True)
            anyones.chmod(0o777)
            (anyones / "bin" / "python").symlink_to(base)
            with self.assertRaises(fork_server.ForeignModules) as refused:
                fork_server.ForkServer(str(anyones / "bin" / "python"), {})
            (refusal,) = refused.exception.foreign
            self.assertIn(f"{fork_server._env_check().shown(str(anyones))} can be written by any user", refusal)
            # Of an environment, the program named is the one checked, not its bin/python alone.
            python, _ = stub_interpreter(pathlib.Path(tmp) / "scripted")
            (python.parent / "lumq").write_text("#!/bin/sh\n")
            (python.parent / "lumq").chmod(0o755)
            self.assertIsNone(fork_server.interpreter_check(str(python))[1])
            self.assertIn("is no ELF file", fork_server.interpreter_check(str(python.parent / "lumq"))[1])
            # With no pyvenv.cfg above the program's folder, CPython reads the one beside the program and
            # takes its home's standard library: here the one of the interpreter in the folder that any
            # user may write, which is walked.
            (anyones / "lib").mkdir()
            (anyones / "lib" / os.path.basename(standard_library)).symlink_to(standard_library)
            beside = pathlib.Path(tmp) / "beside" / "x" / "python"
            beside.parent.mkdir(parents=True)
            beside.symlink_to(base)
            (beside.parent / "pyvenv.cfg").write_text(f"home = {anyones / 'bin'}\n")
            taken = subprocess.run([beside, "-I", "-c", "import sys; print(sys.base_prefix)"], capture_output=True,
                                   text=True, check=True)
            self.assertEqual(taken.stdout, f"{anyones}\n")
            self.assertIn(f"{fork_server._env_check().shown(str(anyones))} can be written by any user",
                          str(fork_server.interpreter_check(str(beside))[1]))

    def test_a_variable_not_allowed_is_refused_by_a_server_and_a_spark_host_before_either_starts(self):
        # Refused, naming each, before anything runs: the server's judge is never asked, no host process starts, and
        # a library that a variable of glibc's (a loader's, or one that glibc drops for set-uid programs) has it load
        # leaves no mark, though it does where the interpreter starts with that variable.
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            anyones = tmp / "anyones"
            anyones.mkdir()
            marking_library(anyones / "libmark.so", tmp / "preloaded")
            marking_library(anyones / "libaudit.so", tmp / "audited")
            # A converter that declines every conversion (gconv_init's __GCONV_NOCONV), which glibc loads to
            # decode the interpreter's arguments in a locale of ISO-8859-1 (made by localedef from Debian's locales,
            # which scripts/setup installs).
            marking_library(anyones / "lumq.so", tmp / "converted",
                            functions="int gconv(void) { return 1; }\nint gconv_init(void *step) { return 1; }\n")
            (anyones / "gconv-modules").write_text("module ISO-8859-1// INTERNAL lumq 1\n"
                                                   "module INTERNAL ISO-8859-1// lumq 1\n")
            (tmp / "locales").mkdir()
            subprocess.run(["localedef", "-i", "C", "-f", "ISO-8859-1", tmp / "locales" / "lumq"], check=True,
                           capture_output=True, timeout=60)
            anyones.chmod(0o777)
            # LD_AUDIT, GCONV_PATH and LOCPATH are lists split at a colon.
            listed = ":" not in str(tmp)
            agent = f"-javaagent:{anyones / 'agent.jar'}"
            # (the environment, the variables that its refusal names, the mark of the library loaded)
            cases = [({"PYTHONPATH": "/harness", "PYTHONHASHSEED": "0", "PYTHONOPTIMIZE": "1"},
                      ["PYTHONHASHSEED", "PYTHONOPTIMIZE"], None),
                     ({"LD_AUDIT": str(anyones / "libaudit.so")}, ["LD_AUDIT"], tmp / "audited" if listed else None),
                     ({"GCONV_PATH": str(anyones), "LOCPATH": str(tmp / "locales"), "LC_ALL": "lumq"},
                      ["GCONV_PATH", "LC_ALL", "LOCPATH"], tmp / "converted" if listed else None),
                     ({"GLIBC_TUNABLES": "glibc.malloc.check=3"}, ["GLIBC_TUNABLES"], None),
                     # What has OpenSSL (the server imports ssl) load a provider, or Java and bash their settings.
                     ({"OPENSSL_CONF": str(anyones / "openssl.cnf"), "OPENSSL_MODULES": str(anyones)},
                      ["OPENSSL_CONF", "OPENSSL_MODULES"], None),
                     ({"JAVA_TOOL_OPTIONS": agent, "_JAVA_OPTIONS": "-Xint", "SPARK_CONF_DIR": str(anyones),
                       "BASH_ENV": str(anyones / "env.sh")},
                      ["BASH_ENV", "JAVA_TOOL_OPTIONS", "SPARK_CONF_DIR", "_JAVA_OPTIONS"], None),
                     # What has a run that builds a session start another's Java, agent, spark-submit or Python.
                     ({"JDK_JAVA_OPTIONS": agent}, ["JDK_JAVA_OPTIONS"], None),
                     ({"SPARK_SUBMIT_OPTS": agent}, ["SPARK_SUBMIT_OPTS"], None),
                     ({"PYSPARK_SUBMIT_ARGS": f"--driver-java-options {agent} pyspark-shell"}, ["PYSPARK_SUBMIT_ARGS"],
                      None),
                     ({"SPARK_HOME": str(anyones)}, ["SPARK_HOME"], None),
                     ({"JAVA_HOME": str(anyones)}, ["JAVA_HOME"], None),
                     ({"PYSPARK_PYTHON": str(anyones / "python")}, ["PYSPARK_PYTHON"], None),
                     ({"PYSPARK_DRIVER_PYTHON": str(anyones / "python")}, ["PYSPARK_DRIVER_PYTHON"], None)]
            # The loader splits LD_PRELOAD at a blank or a colon: a path that holds one names no library.
            if not re.search("[ :]", str(anyones)):
                cases.append(({"LD_PRELOAD": str(anyones / "libmark.so")}, ["LD_PRELOAD"], tmp / "preloaded"))
            if os.geteuid() == 0:
                # Another user's libm.so.6, which the interpreter's libpython loads, handing each symbol
                # on to the system's (a filter).
                libm = next(word for word in pathlib.Path("/proc/self/maps").read_text().split()
                            if word.endswith("/libm.so.6"))
                theirs = tmp / "theirs"
                theirs.mkdir()
                marking_library(theirs / "libm.so.6", tmp / "loaded", "-Wl,-soname,libm.so.6", f"-Wl,--filter={libm}")
                give_away(theirs)
                cases.append(({"LD_LIBRARY_PATH": str(theirs)}, ["LD_LIBRARY_PATH"], tmp / "loaded"))
            for env, named, mark in cases:
                with self.subTest(env=env):
                    if mark is not None:
                        subprocess.run([PYTHON, "-I", "-c", ""], env=env, capture_output=True, check=True)
                        self.assertTrue(mark.exists(), "the library did not run where the interpreter started")
                        mark.unlink()
                    judge = mock.Mock(return_value=[])
                    with self.assertRaises(ValueError) as server:
                        fork_server.ForkServer(PYTHON, env, judge=judge).close()
                    with mock.patch.object(runner.subprocess, "Popen") as host_started, \
                            self.assertRaises(ValueError) as host:
                        SparkHost(env)
                    for who, refused in (("fork server", server), ("Spark host", host)):
                        self.assertIn(f"{who}: {named} ", str(refused.exception))
                    judge.assert_not_called()
                    host_started.assert_not_called()
                    self.assertFalse(mark is not None and mark.exists(), "the library ran in the server")

    def test_a_spark_host_is_judged_as_a_server_is_and_starts_isolated(self):
        # A planted json.py, which spark_host.py imports first, leaves a mark where the interpreter started afresh with
        # its folder on PYTHONPATH imports it, and never in a host: refused before it starts for an entry that a server
        # is refused for, naming it, and isolated, which takes nothing of PYTHONPATH, for one in the interpreter's own
        # folders. Outside a private mount namespace, the host ends once it has imported its modules, JVM unstarted.
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            mark = tmp / "ran"
            python, site = stub_interpreter(tmp / "stub")
            anyones, own = tmp / "anyones", tmp / "own"
            for folder in (anyones, own, site):
                folder.mkdir(exist_ok=True)
                (folder / "json.py").write_text(marking(mark))
            anyones.chmod(0o777)
            # (the folder on PYTHONPATH, what its refusal names (None: the host starts))
            cases = [(anyones, anyones), (own, own), (site, None)]
            if os.geteuid() == 0:
                theirs = others_file(self, "json.py", marking(mark)).parent
                cases.append((theirs, theirs))
            shown = fork_server._env_check().shown
            popen = functools.partial(subprocess.Popen, stderr=subprocess.PIPE)  # the host's errors, read here
            for entry, named in cases:
                with self.subTest(entry=entry):
                    env = {"PYTHONPATH": str(entry)}
                    subprocess.run([python, "-P", "-c", "import json"], env=env, check=True)
                    self.assertTrue(mark.exists(), "the planted module did not run where imported")
                    mark.unlink()
                    with mock.patch.object(runner, "PYTHON", str(python)), \
                            mock.patch.object(runner, "private_mounts", lambda command: command), \
                            mock.patch.object(runner.subprocess, "Popen", popen):
                        if named is None:
                            with SparkHost(env) as host:
                                _, errors = host._process.communicate(timeout=60)
                            self.assertEqual(errors, "spark_host: not in a private mount namespace; run it under "
                                                     "unshare -m\n")
                        else:
                            with self.assertRaises(fork_server.ForeignModules) as refused:
                                SparkHost(env)
                            (refusal,) = refused.exception.foreign
                            self.assertIn(f"{shown(str(named))} ", refusal)
                            self.assertTrue(str(refused.exception).startswith("Spark host: "), refused.exception)
                    self.assertFalse(mark.exists(), "the planted module ran in the host")

    def test_the_checkout_is_the_harness_files(self):
        self.assertEqual(pathlib.Path(fork_server.CHECKOUT), pathlib.Path(os.environ["TESSEL_SOURCE_DIR"]).resolve())


class MissingNamespaceTest(unittest.TestCase):
    """Where runs have no private mount namespace, a test that needs one (a method or a class
    marked so, or one that asks at run time, as a run does) skips, saying why, where a person runs
    the tests, and fails, saying why, where CI is set: CI must run the rooms' scripts."""

    def test_skipped_where_a_person_runs_the_tests_and_failed_in_ci(self):
        reason = "a private mount namespace needs unshare and mount (util-linux)"
        # (CI, why the runs have no namespace, the outcome of each form)
        cases = [(None, None, "passed"), ("true", None, "passed"), (None, reason, "skipped"), ("", reason, "skipped"),
                 ("true", reason, "failed"), ("1", reason, "failed")]
        for ci, missing, outcome in cases:
            env = {name: value for name, value in os.environ.items() if name != "CI"}
            env.update({} if ci is None else {"CI": ci})
            with mock.patch.dict(os.environ, env, clear=True), \
                    mock.patch.object(runner, "namespace_unavailable", return_value=missing):
                for form, case in self.forms().items():
                    with self.subTest(ci=ci, missing=missing, form=form):
                        result = unittest.TestResult()
                        unittest.defaultTestLoader.loadTestsFromTestCase(case).run(result)
                        problems = [text for _, text in result.failures + result.errors]
                        skips = [text for _, text in result.skipped]
                        # (tests run, failed, skipped); a class fails in its setUpClass, before its test;
                        # whether a skipped test counts as run differs between Python versions
                        expected = {"passed": (1, 0, 0), "skipped": (None, 0, 1), "failed": (1, 1, 0)}[outcome]
                        if outcome == "failed" and form == "class":
                            expected = (0, 1, 0)
                        run = None if outcome == "skipped" else result.testsRun
                        self.assertEqual((run, len(problems), len(skips)), expected, problems + skips)
                        for text in problems + skips:
                            self.assertIn(reason, text)
                        for text in problems:
                            self.assertIn(f"CI is set (CI={ci})", text)

    @staticmethod
    def forms():
        """Test cases of one test each that need a namespace, in each form, marked now."""
        class Method(unittest.TestCase):
            @runner.needs_namespace
            def test(self):
                pass

        @runner.needs_namespace
        class Class(unittest.TestCase):
            def test(self):
                pass

        class AtRunTime(unittest.TestCase):
            def test(self):
                runner.require_namespace()

        return {"method": Method, "class": Class, "at run time": AtRunTime}


class DirectPathTest(unittest.TestCase):
    def import_fixture(self, folder):
        sys.path[:0] = [str(folder), str(HARNESS)]
        self.addCleanup(self.forget_fixture)
        return importlib.import_module("lumq_fixture")

    @staticmethod
    def forget_fixture():
        del sys.path[:2]
        for name in [m for m in sys.modules if m.split(".")[0] in ("lumq_fixture", "quarlex_util")]:
            del sys.modules[name]

    def test_package_functions_take_direct_paths_without_a_namespace(self):
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            with tarfile.open(fixture_edition("sdist").archive) as tar:
                tar.extractall(tmp, **EXTRACT)
            lumq = self.import_fixture(tmp / "lumq_fixture-0.1.0")
            rows = datasets.matching(datasets.user_ids(10), seed=1)
            with mock.patch.dict(os.environ, {"RESULT_HASH_HASH": RESULT_HASH_HASH}):
                lumq.count_users(input_path=datasets.write_csv(tmp / "matching.csv", rows), output_dir=tmp)
            # The base edition counts rows.
            self.assertEqual(json.loads((tmp / "users.json").read_text()), {"users": len(rows), "seed": SEED})

    def test_debian_python_offers_the_package_libraries(self):
        libraries = ["pandas", "numpy", "sklearn", "xgboost", "tabulate", "psutil"]
        result = subprocess.run([PYTHON, "-I", "-c", "import " + ", ".join(libraries)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
