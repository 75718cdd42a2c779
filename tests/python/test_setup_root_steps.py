"""scripts/setup's step that makes the room runs' mount points (scripts/root), run with a PATH of
stand-ins alone: an `id` that says who runs it and a `sudo` that works, asks for a password or
refuses, or none. Where the points cannot be made, the step says why and what root must run, and
succeeds, so that setup goes on to the package environment; it never waits for a password where
no one can type one (in CI, or without a terminal)."""

import contextlib
import os
import pathlib
import shlex
import shutil
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

# These tests spend their time in bash, none of it in our native code: the sanitizer tree leaves
# them out.
SANITIZER_TREE = False

# The stand-ins for sudo, each logging its arguments first: one that runs the command, one that
# asks for a password unless given -n (and then waits for it on its standard input), one that
# refuses the user.
SUDO = {
    "works": '[ "$1" = -n ] && shift\nexec "$@"\n',
    "asks": 'if [ "$1" = -n ]; then echo "sudo: a password is required" >&2; exit 1; fi\n'
            'echo "[sudo] password for tester: " >&2\nread -r -t 30 _\nexit 1\n',
    "refuses": 'echo "tester is not in the sudoers file." >&2\nexit 1\n',
}

# (what runs the step, its uid, its sudo, CI set, a terminal on its standard input, the points
# missing, blocked (below a file) or there already, whether they are there after it, sudo's
# arguments before mkdir's, the reason it says it could not make them).
CASES = [
    ("root", 0, "works", False, False, "missing", True, None, None),
    ("root, where they cannot be made", 0, "works", False, False, "blocked", False, None, "Not a directory"),
    ("a user without sudo", 1000, None, False, False, "missing", False, None, "no sudo on the PATH"),
    ("a user at a terminal", 1000, "works", False, True, "missing", True, "", None),
    ("a user whose sudo wants a password, without a terminal", 1000, "asks", False, False, "missing", False, "-n",
     "a password is required"),
    ("a user whose sudo wants a password, in CI at a terminal", 1000, "asks", True, True, "missing", False, "-n",
     "a password is required"),
    ("a user whom sudo refuses", 1000, "refuses", False, True, "missing", False, "", "not in the sudoers file"),
    ("a user, where they are there already", 1000, "asks", False, False, "there", True, None, None),
]


class MountPointsTest(unittest.TestCase):
    def run_step(self, folder, uid, sudo, ci, terminal, points):
        """The step run on `points` with a PATH holding only mkdir and the stand-ins; sudo's log."""
        bin_dir = folder / "bin"
        bin_dir.mkdir()
        (bin_dir / "mkdir").symlink_to(shutil.which("mkdir"))
        sudo_log = folder / "sudo.log"
        stand_ins = {"id": f"echo {uid}\n"}
        if sudo:
            stand_ins["sudo"] = f'echo "$*" >>{shlex.quote(str(sudo_log))}\n{SUDO[sudo]}'
        for name, body in stand_ins.items():
            (bin_dir / name).write_text("#!/bin/bash\n" + body)
            (bin_dir / name).chmod(0o755)
        env = {"PATH": str(bin_dir), **({"CI": "true"} if ci else {})}
        with contextlib.ExitStack() as stack:
            if terminal:
                master, stdin = os.openpty()
                stack.callback(os.close, master)
                stack.callback(os.close, stdin)
            else:
                stdin = subprocess.PIPE  # open, never written: a password read from it waits
            result = subprocess.run(
                ["/bin/bash", "-c", 'set -euo pipefail; source "$0"; make_mount_points "$@"',
                 str(SOURCE / "scripts" / "root"), *map(str, points)],
                env=env, stdin=stdin, capture_output=True, text=True, timeout=10)
        return result, sudo_log.read_text().splitlines() if sudo_log.exists() else []

    def test_the_step_makes_them_or_names_the_command_for_root_and_goes_on(self):
        for label, uid, sudo, ci, terminal, state, made, sudo_flags, reason in CASES:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                (folder / "file").touch()
                base = folder / "file" if state == "blocked" else folder / "root"
                points = [base / "input", base / "harness"]
                if state == "there":
                    for point in points:
                        point.mkdir(parents=True)
                result, sudo_calls = self.run_step(folder, uid, sudo, ci, terminal, points)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual([point.is_dir() for point in points], [made] * len(points))
                mkdir = f"mkdir -p {' '.join(map(str, points))}"
                self.assertEqual(sudo_calls, [] if sudo_flags is None else [f"{sudo_flags} {mkdir}".strip()])
                if reason is None:
                    self.assertEqual(result.stderr, "")
                else:
                    self.assertIn(reason, result.stderr)
                    self.assertIn(f"setup: as root, run: {mkdir}\n", result.stderr)
                    self.assertIn("tests that run rooms' scripts in a private mount namespace skip", result.stderr)
                self.assertEqual(result.stdout == "", state == "there")


if __name__ == "__main__":
    unittest.main()
