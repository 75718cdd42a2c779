"""The commands of the README and of the other pages a user follows (docs/, bench/README.md,
media_package/README.md) as they stand: every interpreter a shell line names is one that
scripts/python names (a bare `python3.12` is missing where the machine's 3.12 is not on the path),
and the README's Python session runs from the checkout's root under the development mode's
warnings, a file it leaves open included, and its bytes decode with the protoc line that follows;
no line names a fixed path in the machine's shared /tmp."""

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

    def test_no_line_names_a_fixed_path_of_the_shared_temporary_folder(self):
        # A second user of the machine who follows the page after a first cannot write there.
        for page in PAGES:
            for line in indented_lines(page):
                with self.subTest(page=page.name, line=line):
                    self.assertNotRegex(line, r"(?<![\w.$])/tmp/")

    def test_the_readme_session_runs_and_its_room_decodes_with_the_protoc_line(self):
        # Both as written, in a home of the test's own.
        lines = list(indented_lines(SOURCE / "README.md"))
        session = "\n".join(line[len(">>> "):] for line in lines if line.startswith(">>> "))
        (decode,) = [line for line in lines if line.startswith("protoc ") and "data_room.DataRoom" in line]
        home = self.enterContext(tempfile.TemporaryDirectory())
        environment = dict(os.environ, HOME=home)
        result = subprocess.run([sys.executable, "-P", "-X", "dev", "-W", "error", "-c", session], cwd=SOURCE,
                                env=environment, capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(os.listdir(home), ["room.bin"])
        decoded = subprocess.run(["bash", "-c", decode], cwd=SOURCE, env=environment, capture_output=True, text=True)
        self.assertEqual(decoded.returncode, 0, decoded.stderr)
        self.assertIn('id: "customers-per-city"', decoded.stdout)


if __name__ == "__main__":
    unittest.main()
