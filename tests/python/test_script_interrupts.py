"""One SIGINT or SIGTERM stops scripts/test: the phases that run end with all they started (a build's
or the tests' progress watcher too, which leaves no pause of its own behind), each is reported
"interrupted", the later ones "not run", the table and the total follow (with the counts of the
tests that ctest's log shows ended), the tests' temporary directory is gone and the status is 128 +
the signal's number. A phase that had ended before, in the foreground or beside others, keeps its
outcome. A ^C at a terminal, which reaches the phase that holds the terminal, stops it as well,
though the tests' runner goes on after one (as ctest does), and so does a ^C while the script waits
for a phase beside the others, once the phase before has handed the terminal back. A phase's CPU
seconds include those of its processes that the interruption ended, and those of a phase beside
others are its own, not the phase's that runs meanwhile. The phases run stand-ins in a checkout of
the scripts: a stand-in sleeps or fails where the case names it, by an argv[0] in the case's folder
that shows what is left, and every process that the run starts holds the case's folder in its
environment, which finds what is left of the rest. As on a minimal system, there is no ps
(procps)."""

import collections
import fcntl
import os
import pathlib
import pty
import re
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

# A phase's script: fails where STANDIN_FAIL names it ("NAME" or "NAME ARGUMENT", comma-separated),
# sleeps where STANDIN_SLEEP does, else succeeds. scripts/setup is both the setup phase ("setup
# --system") and the environments ("setup --environments"). At a terminal it first reads a line
# there, as sudo reads a password. Where STANDIN_BUSY names it ("NAME=WHEN", comma-separated), it
# leaves a process behind, whose parent has ended, that spends 1.5 processor seconds: WHEN "after"
# once signalled, before it ends; WHEN "before" before the stand-in sleeps, and the signal ends it.
STANDIN = """#!/bin/bash
key="${0##*/}${1:+ $1}"
[[ ",$STANDIN_FAIL," == *",$key,"* ]] && exit 1
[[ ",$STANDIN_SLEEP," == *",$key,"* ]] || exit 0
[[ -t 0 ]] && read -r _
[[ ",$STANDIN_BUSY," =~ ,"$key"=(before|after), ]] && "$STANDIN_PYTHON" -I -c "$STANDIN_SPIN" "$STANDIN_DIR/sleep" \
  "${BASH_REMATCH[1]}"
touch "$STANDIN_DIR/started $key"
exec -a "$STANDIN_DIR/sleep" sleep 600
"""
SPIN = """import os, signal, sys, time
def spin():
    while time.process_time() < 1.5:
        pass
ready, done = os.pipe()
if os.fork():
    os.read(ready, 1)
    sys.exit(0)
signal.signal(signal.SIGINT, signal.SIG_IGN)
if sys.argv[2] == "before":
    spin()
else:
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(spin()))
os.write(done, b"ready")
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

# A case: its name, the signal, how it is sent ("kill"; "terminal", a ^C typed there; "kill after a
# failure": once the sleeping stand-in's sleep is ended, which fails its phase, and that phase's
# leader has ended, while scripts/test is stopped, so that the phase ends just before the signal
# comes), the stand-ins that sleep, what has started before it is sent (a stand-in, a text that
# scripts/test has printed, or "ended PHASE": a phase beside others whose command has ended), the
# outcome of each phase that ran (the others are not run), the
# total; the stand-ins that fail at once, those that leave a busy process behind (STANDIN_BUSY), and
# the phases whose CPU seconds are then 2, or 3 on a loaded machine: that process's 1.5 and the
# little that the rest of the phase spends, neither less nor another phase's too.
Case = collections.namedtuple("Case", "name signum how sleeping started outcomes total failing busy busy_phases",
                              defaults=("", "", ()))
CASES = [
    Case("SIGTERM in the normal build, the environments beside it", signal.SIGTERM, "kill",
         "setup --environments,build normal", ("setup --environments", "build normal"),
         {"setup": "ok", "environments": "interrupted", "normal build": "interrupted"}, NONE,
         busy="build normal=after,setup --environments=before", busy_phases=("normal build", "environments")),
    Case("SIGINT in the normal tests, the wheel beside them", signal.SIGINT, "kill", "wheel", ("wheel", "ctest"),
         {"setup": "ok", "environments": "ok", "normal build": "ok", "normal tests": "interrupted",
          "wheel": "interrupted"}, COUNTED),
    Case("SIGTERM in the normal build, the environments beside it failed before", signal.SIGTERM, "kill",
         "build normal", ("build normal", "ended environments"),
         {"setup": "ok", "environments": "FAILED", "normal build": "interrupted"}, NONE,
         failing="setup --environments"),
    Case("SIGTERM just after the normal build failed, the environments beside it ended before", signal.SIGTERM,
         "kill after a failure", "build normal", ("build normal", "ended environments"),
         {"setup": "ok", "environments": "ok", "normal build": "FAILED"}, NONE),
    Case("^C at the terminal in the normal tests", signal.SIGINT, "terminal", "", ("ctest", "ended wheel"),
         {"setup": "ok", "environments": "ok", "normal build": "ok", "normal tests": "interrupted", "wheel": "ok"},
         COUNTED),
    Case("^C at the terminal in the setup, once it has read there", signal.SIGINT, "terminal", "setup --system",
         ("setup --system",), {"setup": "interrupted"}, NONE),
    Case("^C at the terminal while the script waits for the environments", signal.SIGINT, "terminal",
         "setup --environments", ("setup --environments", "): waiting for it to end"),
         {"setup": "ok", "environments": "interrupted", "normal build": "ok"}, NONE),
]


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


def has_ended_child(pid):
    """Whether a process that the process `pid` started has ended and waits to be reaped."""
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            state, parent = stat.read_text().rsplit(")", 1)[1].split()[:2]
        except OSError:  # ended since
            continue
        if state == "Z" and int(parent) == pid:
            return True
    return False


def end_left_running(marker):
    """The command lines of the processes whose command line names `marker`, or whose environment
    holds STANDIN_DIR=`marker` (all that a case's run started), which it ends."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        try:
            line = (entry / "cmdline").read_bytes() if entry.name.isdigit() else b""
            environment = (entry / "environ").read_bytes().split(b"\0") if line else []
            if marker.encode() in line or f"STANDIN_DIR={marker}".encode() in environment:
                os.kill(int(entry.name), signal.SIGKILL)
                found.append(line.replace(b"\0", b" ").decode().strip())
        except OSError:
            pass
    return found


class InterruptTest(unittest.TestCase):
    maxDiff = None

    def test_an_interruption_stops_the_run_and_reports_it(self):
        for case in CASES:
            with self.subTest(case.name), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                root = checkout(folder)
                tmp = folder / "tmp"
                tmp.mkdir()
                env = {k: v for k, v in os.environ.items() if k != "TESSEL_TEST_REAPER"}
                env.update(STANDIN_SLEEP=case.sleeping, STANDIN_FAIL=case.failing, STANDIN_DIR=name,
                           TMPDIR=str(tmp), STANDIN_BUSY=case.busy, STANDIN_PYTHON=sys.executable, STANDIN_SPIN=SPIN,
                           PATH=f"{folder / 'bin'}{os.pathsep}{env['PATH']}")
                command = ["bash", "--", str(root / "scripts" / "test")]
                try:
                    if case.how == "terminal":
                        status, output = self.interrupt_at_terminal(command, env, folder, case.started)
                    else:
                        status, output = self.interrupt(command, env, folder, case.started, case.signum,
                                                        case.how == "kill after a failure")
                finally:
                    left = end_left_running(name)
                self.assertEqual(left, [], output)
                self.assertIsNotNone(output, "scripts/test, or what it started, still runs after the signal")
                self.assertEqual(status, 128 + case.signum, output)
                self.assertEqual(sorted(p.name for p in tmp.iterdir()), [], output)
                self.assertNotIn("Traceback", output)
                self.assertFalse((folder / "ps ran").exists(), output)
                table = output[output.index("== outcome\n"):].splitlines()[1:]
                rows = dict(line.split(":", 1) for line in table[:len(PHASES)])
                self.assertEqual({phase: outcome.strip() if "not run" in outcome else outcome.split()[0]
                                  for phase, outcome in rows.items()},
                                 {phase: case.outcomes.get(phase, NOT_RUN) for phase in PHASES}, output)
                self.assertEqual(table[-1], case.total, output)
                # Each busy phase counts its own 1.5 processor seconds and its scripts' start-up (more
                # on a loaded machine), and none of the other's.
                for phase in case.busy_phases:
                    self.assertIn(re.search(r" (\d+) CPU-s", rows[phase]).group(1), ("2", "3"), output)

    def interrupt(self, command, env, folder, started, signum, after_failure):
        """`command`'s status and output, sent `signum` once the stand-ins `started` sleep; after a
        failure, once their sleep has been ended and the leader of their phase has ended with it,
        with `command` stopped meanwhile."""
        with subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True) as process:
            try:
                self.wait_for(folder, started, process, None, [])
                if after_failure:
                    process.send_signal(signal.SIGSTOP)
                    self.assertNotEqual(end_left_running(f"{folder}/sleep"), [])
                    deadline = time.monotonic() + 60
                    while not has_ended_child(process.pid):
                        self.assertLess(time.monotonic(), deadline, "the failed phase's leader did not end")
                        time.sleep(0.1)
                process.send_signal(signum)
                if after_failure:
                    process.send_signal(signal.SIGCONT)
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
            if name.startswith("ended "):
                # A phase beside others whose command has ended: its leader has written so in the
                # script's own folder (made in the TMPDIR that it is given).
                return any((folder / "tmp").glob(f"tmp.*/{name.removeprefix('ended ')}/end"))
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
