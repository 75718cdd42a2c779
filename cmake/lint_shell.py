"""Runs shellcheck over the project's bash: lint_shell.py SHELLCHECK SOURCE_DIR

Checks .ci/run and the bash files of scripts/: those whose first line runs bash and those that the
scripts source (a file with neither a "#!" line nor a suffix). Every check of shellcheck applies
(all severities, as bash) but two, which misfire on these scripts. One takes a function that only
a trap or a command's arguments ("$@") call for code that nothing reaches: shellcheck 0.10 and
older name it SC2317, 0.11 SC2329, and both codes are left out (a shellcheck passes over a code it
does not know). The other, SC1091, notes that it does not follow a file sourced by a path that the
script computes (each sourced file is checked on its own). Prints each finding as
"path:line:column: severity: message [code]" and exits with 1 when there is one."""

import pathlib
import subprocess
import sys

EXCLUDED = ("SC2317", "SC2329", "SC1091")


def is_bash(path):
    with path.open("rb") as file:
        first = file.readline()
    if first.startswith(b"#!"):
        return b"bash" in first
    return path.suffix == ""


def files_to_check(source):
    return [source / ".ci" / "run"] + [path for path in sorted((source / "scripts").iterdir())
                                       if path.is_file() and is_bash(path)]


def main(shellcheck, source):
    if not shellcheck or shellcheck.endswith("-NOTFOUND"):
        print("shellcheck not found (scripts/setup installs it)")
        return 1
    files = files_to_check(source)
    result = subprocess.run([shellcheck, "--shell=bash", "--severity=style", "--format=gcc",
                             f"--exclude={','.join(EXCLUDED)}", *map(str, files)],
                            capture_output=True, text=True)
    if result.returncode not in (0, 1) or result.stderr:
        print(f"shellcheck failed ({result.returncode}): {result.stderr.strip()}")
        return 1
    print(result.stdout.strip() if result.stdout else f"{len(files)} files checked")
    return 1 if result.stdout else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], pathlib.Path(sys.argv[2])))
