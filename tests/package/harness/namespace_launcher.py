"""Run inside a fresh mount namespace: binds each SOURCE over its TARGET, then replaces itself
with the command. Usage: namespace_launcher.py SOURCE TARGET [SOURCE TARGET ...] -- COMMAND..."""

import os
import subprocess
import sys


def main(argv):
    split = argv.index("--")
    pairs, command = argv[1:split], argv[split + 1:]
    for source, target in zip(pairs[0::2], pairs[1::2]):
        os.makedirs(target, exist_ok=True)
        subprocess.run(["mount", "--bind", source, target], check=True)
    os.execvp(command[0], command)


if __name__ == "__main__":
    main(sys.argv)
