"""The leader of a phase of scripts/test that runs beside others: scripts/beside_leader.py DIR COMMAND...

It runs COMMAND, its input /dev/null and its output to DIR/output, writes DIR/end when it ends and,
where it ended before a signal (an interruption) reached the leader, its exit status to DIR/status.
It is the reaper of all that the phase leaves behind (the subreaper of prctl(2)) and lives, reaping
what ends, until scripts/test opens its gate (makes DIR/gate) or has ended without: scripts/test
reaps it, and counts the phase's CPU seconds, then and only then, those too of the processes that
ended while another phase ran (an interruption ends them all at once) and whose parents had ended
before them."""

import ctypes
import os
import signal
import sys
import time

folder, command, script = sys.argv[1], sys.argv[2:], os.getppid()
ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER, which scripts/test has too
stopped = []
for signum in signal.SIGINT, signal.SIGTERM:
    signal.signal(signum, lambda *_: stopped.append(True))
pid = os.posix_spawn(command[0], command, os.environ, file_actions=[
    (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
    (os.POSIX_SPAWN_OPEN, 1, f"{folder}/output", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666),
    (os.POSIX_SPAWN_DUP2, 1, 2)])
while True:
    gate = os.path.exists(f"{folder}/gate")
    try:
        ended, wait_status = os.waitpid(-1, os.WNOHANG)
    except ChildProcessError:
        ended = 0
    if ended == pid:
        if not stopped:
            with open(f"{folder}/status", "w") as status:
                print(os.waitstatus_to_exitcode(wait_status), file=status)
        with open(f"{folder}/end", "w") as end:
            print(int(time.time()), file=end)
    elif not ended:
        if gate or os.getppid() != script:
            break
        time.sleep(0.1)
