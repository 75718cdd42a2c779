"""One SIGINT or SIGTERM stops scripts/test: the phases that run end with all they started, each is
reported "interrupted", the later ones "not run", the table and the total follow (with the counts
of the tests that ctest's log shows ended), the tests' temporary directory is gone and the status is
128 + the signal's number. A ^C at a terminal, which reaches the phase that holds the terminal, stops
it as well, though the tests' runner goes on after one (as ctest does), and so does a ^C while the
script waits for a phase beside the others, once the phase before has handed the terminal back. A
phase's CPU seconds include those of its processes that the interruption ended. The phases run
stand-ins in a checkout of the scripts: a stand-in sleeps where the case names it, by an argv[0] in
the case's folder that shows what is left. As on a minimal system, there is no ps (procps)."""

import fcntl
import os
import pathlib
import pty
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from project_scripts import scripts_checkout

# These tests spend their time in bash, none of it in our native code: the sanitizer tree leaves
# them out.
SANITIZER_TREE = False

# A phase's script: sleeps where STANDIN_SLEEP names it ("NAME" or "NAME ARGUMENT", comma-separated),
# else succeeds. scripts/setup is both the setup phase ("setup --system") and the environments
# ("setup --environments"). At a terminal it first reads a line there, as sudo reads a password.
# Where STANDIN_BUSY names it, it leaves a process behind that, once signalled, spends 1.5 processor
# seconds before it ends.
STANDIN = """#!/bin/bash
key="${0##*/}${1:+ $1}"
[[ ",$STANDIN_SLEEP," == *",$key,"* ]] || exit 0
[[ -t 0 ]] && read -r _
[[ $STANDIN_BUSY == "$key" ]] && "$STANDIN_PYTHON" -c "$STANDIN_SPIN" "$STANDIN_DIR/sleep" &
touch "$STANDIN_DIR/started $key"
exec -a "$STANDIN_DIR/sleep" sleep 600
"""
SPIN = """import signal, sys, time
def spin(*_):
    while time.process_time() < 1.5:
        pass
    sys.exit(0)
signal.signal(signal.SIGTERM, spin)
signal.signal(signal.SIGINT, signal.SIG_IGN)
time.sleep(600)
"""
# The tests' runner: leaves an entry in its temporary directory, writes the lines of three tests that
# ended to its log, and goes on after a SIGINT.
CTEST = """#!/bin/bash
trap '' INT
touch "$TMPDIR/left"
echo "    Start 1: a.passes"
echo "1/9 Test #1: a.passes .........................   Passed    0.10 sec"
echo "  2/9 Test #3: a.fails .......................***Failed    0.20 sec"
echo "Output of a.fails: 7/9 Test #4: not.a.result ... Passed 0.1 sec"
echo "  3/9 Test #2: a.skips .......................***Skipped   0.01 sec"
touch "$STANDIN_DIR/started ctest"
exec -a "$STANDIN_DIR/sleep" sleep 600
"""
# ps, which a minimal system lacks until setup installs procps.
NO_PS = """#!/bin/bash
touch "$STANDIN_DIR/ps ran"
echo "ps: command not found" >&2
exit 127
"""
PHASES = ("setup", "environments", "normal build", "normal tests", "wheel", "sanitizer build", "sanitizer tests",
          "fuzz")
NOT_RUN = "not run (the run was interrupted)"

# The counts of the tests that the stand-in's log shows ended, and the total where none ran.
COUNTED = "total: 1 passed, 1 failed, 1 skipped (of the tests that ended before the interruption)"
NONE = "total: 0 passed, 0 failed, 0 skipped (of the tests that ended before the interruption)"

# (case, signal, how it is sent, the stand-ins that sleep, what has started before it is sent (a
#  stand-in, or a text that scripts/test has printed), the outcome of each phase that ran (the
#  others are not run), the total)
CASES = [
    ("SIGTERM in the normal build, the environments beside it", signal.SIGTERM, "kill",
     "setup --environments,build normal", ("setup --environments", "build normal"),
     {"setup": "ok", "environments": "interrupted", "normal build": "interrupted"}, NONE),
    ("SIGINT in the normal tests, the wheel beside them", signal.SIGINT, "kill", "wheel", ("wheel", "ctest"),
     {"setup": "ok", "environments": "ok", "normal build": "ok", "normal tests": "interrupted", "wheel": "interrupted"},
     COUNTED),
    ("^C at the terminal in the normal tests", signal.SIGINT, "terminal", "", ("ctest",),
     {"setup": "ok", "environments": "ok", "normal build": "ok", "normal tests": "interrupted", "wheel": "ok"},
     COUNTED),
    ("^C at the terminal in the setup, once it has read there", signal.SIGINT, "terminal", "setup --system",
     ("setup --system",), {"setup": "interrupted"}, NONE),
    ("^C at the terminal while the script waits for the environments", signal.SIGINT, "terminal",
     "setup --environments", ("setup --environments", "): waiting for it to end"),
     {"setup": "ok", "environments": "interrupted", "normal build": "ok"}, NONE),
]
# The case whose interrupted phase leaves a busy process behind, and that phase.
BUSY = ("SIGTERM in the normal build, the environments beside it", "build normal", "normal build")


def checkout(folder):
    root = scripts_checkout(folder / "tessel")
    for name in ("setup", "build", "wheel", "fuzz"):
        (root / "scripts" / name).write_text(STANDIN)
    bin_folder = folder / "bin"
    bin_folder.mkdir()
    for name, text in (("ctest", CTEST), ("ps", NO_PS)):
        (bin_folder / name).write_text(text)
        (bin_folder / name).chmod(0o755)
    return root


def read_all(fd, seconds):
    """All that the terminal's other end `fd` gives until the process's side is closed, or None
    where it is still open after `seconds`."""
    chunks = []
    deadline = time.monotonic() + seconds
    while select.select([fd], [], [], max(0, deadline - time.monotonic()))[0]:
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # EIO: the process and all it started closed the terminal
            return b"".join(chunks).decode().replace("\r\n", "\n")
        chunks.append(chunk)
    return None


def end_left_running(marker):
    """The command lines of the processes whose command line names `marker`, which it ends."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        try:
            line = (entry / "cmdline").read_bytes() if entry.name.isdigit() else b""
            if marker.encode() in line:
                os.kill(int(entry.name), signal.SIGKILL)
                found.append(line.replace(b"\0", b" ").decode().strip())
        except OSError:
            pass
    return found


class InterruptTest(unittest.TestCase):
    maxDiff = None

    def test_an_interruption_stops_the_run_and_reports_it(self):
        for case, signum, how, sleeping, started, outcomes, total in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                root = checkout(folder)
                tmp = folder / "tmp"
                tmp.mkdir()
                env = {k: v for k, v in os.environ.items() if k != "TESSEL_TEST_REAPER"}
                env.update(STANDIN_SLEEP=sleeping, STANDIN_DIR=name, TMPDIR=str(tmp),
                           STANDIN_BUSY=BUSY[1] if case == BUSY[0] else "", STANDIN_PYTHON=sys.executable,
                           STANDIN_SPIN=SPIN, PATH=f"{folder / 'bin'}{os.pathsep}{env['PATH']}")
                command = ["bash", "--", str(root / "scripts" / "test")]
                try:
                    if how == "terminal":
                        status, output = self.interrupt_at_terminal(command, env, folder, started)
                    else:
                        status, output = self.interrupt(command, env, folder, started, signum)
                finally:
                    left = end_left_running(name)
                self.assertEqual(left, [], output)
                self.assertIsNotNone(output, "scripts/test, or what it started, still runs after the signal")
                self.assertEqual(status, 128 + signum, output)
                self.assertEqual(sorted(p.name for p in tmp.iterdir()), [], output)
                self.assertNotIn("Traceback", output)
                self.assertFalse((folder / "ps ran").exists(), output)
                table = output[output.index("== outcome\n"):].splitlines()[1:]
                rows = dict(line.split(":", 1) for line in table[:len(PHASES)])
                self.assertEqual({phase: outcome.strip() if "not run" in outcome else outcome.split()[0]
                                  for phase, outcome in rows.items()},
                                 {phase: outcomes.get(phase, NOT_RUN) for phase in PHASES}, output)
                self.assertEqual(table[-1], total, output)
                if case == BUSY[0]:
                    self.assertGreaterEqual(int(rows[BUSY[2]].split()[-2]), 1, output)

    def interrupt(self, command, env, folder, started, signum):
        """`command`'s status and output, sent `signum` once the stand-ins `started` sleep."""
        with subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True) as process:
            try:
                self.wait_for(folder, started, process, None, [])
                process.send_signal(signum)
                output = process.communicate(timeout=60)[0]
            except subprocess.TimeoutExpired:
                output = None
            finally:
                process.kill()
            return process.wait(), output

    def interrupt_at_terminal(self, command, env, folder, started):
        """`command`'s status and output, run at a terminal of its own where a line is typed at once
        and ^C once the stand-ins `started` sleep."""
        leader, follower = pty.openpty()

        def take_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        try:
            with subprocess.Popen(command, env=env, stdin=follower, stdout=follower, stderr=follower,
                                  start_new_session=True, preexec_fn=take_terminal) as process:
                os.close(follower)
                try:
                    os.write(leader, b"a password\n")
                    shown = []
                    self.wait_for(folder, started, process, leader, shown)
                    os.write(leader, b"\x03")
                    output = read_all(leader, 60)
                    output = None if output is None else b"".join(shown).decode().replace("\r\n", "\n") + output
                finally:
                    if process.poll() is None:
                        os.killpg(process.pid, signal.SIGKILL)
                return process.wait(), output
        finally:
            os.close(leader)

    def wait_for(self, folder, started, process, terminal, shown):
        """Until the stand-ins `started` sleep and the terminal (if any) has shown the texts among
        them, its output read into `shown` on the way, lest it fill up."""
        deadline = time.monotonic() + 60

        def done(name):
            return (folder / f"started {name}").exists() or b"".join(shown).decode().find(name) >= 0

        while not all(map(done, started)):
            self.assertIsNone(process.poll(), "scripts/test ended before it was interrupted")
            self.assertLess(time.monotonic(), deadline, "the stand-ins did not start")
            if terminal is not None and select.select([terminal], [], [], 0)[0]:
                shown.append(os.read(terminal, 65536))
            time.sleep(0.1)
        time.sleep(0.5)  # each sleeping stand-in's phase is waited for by now


if __name__ == "__main__":
    unittest.main()
