"""Run inside a fresh mount namespace: binds each SOURCE over its TARGET, with the mounts below
SOURCE, then replaces itself with the command. OUTER is the caller's mount namespace (the link
/proc/self/ns/mnt); the launcher refuses to bind anything when it still runs there.
Usage: namespace_launcher.py OUTER SOURCE TARGET [SOURCE TARGET ...] -- COMMAND..."""

import os
import subprocess
import sys


def main(argv):
    if os.readlink("/proc/self/ns/mnt") == argv[1]:
        sys.exit("namespace_launcher: not in a private mount namespace; run it under unshare -m")
    split = argv.index("--")
    pairs, command = argv[2:split], argv[split + 1:]
    for source, target in zip(pairs[0::2], pairs[1::2]):
        os.makedirs(target, exist_ok=True)
        subprocess.run(["mount", "--rbind", source, target], check=True)
    os.execvp(command[0], command)


if __name__ == "__main__":
    main(sys.argv)
