"""The commands of the README and of the other pages a user follows (docs/, bench/README.md,
media_package/README.md) as they stand: every interpreter a shell line names is one that
scripts/python names (a bare `python3.12` is missing where the machine's 3.12 is not on the path),
and the README's Python session runs from the checkout's root under the development mode's
warnings, a file it leaves open included, and its bytes decode with the protoc line that follows."""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
PAGES = [SOURCE / "README.md", SOURCE / "bench" / "README.md", SOURCE / "media_package" / "README.md",
         *sorted((SOURCE / "docs").glob("*.md"))]
# An interpreter named as a command: at a line's start or after a shell operator, not a path's end.
BARE_INTERPRETER = re.compile(r"(?:^|[;&|(]\s*|\s)(python3?(?:\.\d+)?)(?=\s|$)")


def indented_lines(page):
    """The lines of the page's indented blocks (the commands and sessions shown), outside fenced ones."""
    fenced = False
    for line in page.read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and line.startswith("    "):
            yield line.strip()


class DocCommandsTest(unittest.TestCase):
    def test_every_interpreter_of_a_shell_line_is_named_by_scripts_python(self):
        for page in PAGES:
            for line in indented_lines(page):
                if not line.startswith(">>>"):
                    with self.subTest(page=page.name, line=line):
                        self.assertIsNone(BARE_INTERPRETER.search(line))

    def test_the_readme_session_runs_and_its_room_decodes(self):
        session = [line[len(">>> "):] for line in indented_lines(SOURCE / "README.md") if line.startswith(">>> ")]
        self.assertIn("/tmp/room.bin", "\n".join(session))
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        program = "\n".join(session).replace("/tmp/room.bin", str(folder / "room.bin"))
        result = subprocess.run([sys.executable, "-X", "dev", "-W", "error", "-c", program], cwd=SOURCE,
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        with open(folder / "room.bin", "rb") as room:
            decoded = subprocess.run(["protoc", "--proto_path=proto", "--decode=data_room.DataRoom", "data_room.proto"],
                                     stdin=room, cwd=SOURCE, capture_output=True, text=True)
        self.assertEqual(decoded.returncode, 0, decoded.stderr)
        self.assertIn('id: "customers-per-city"', decoded.stdout)


if __name__ == "__main__":
    unittest.main()
