"""cmake/run_unittest.py's exit status, which CTest reads: 5 (skipped) where no test nor subtest of
the target passed, however it was skipped, which the releases count differently among the tests run
(3.12.1 counts no skipped test, 3.11 and 3.13 no class that setUpClass skipped); 0 where one passed,
a skipped one beside it; 1 where one failed or an error came outside a test."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

from project_scripts import SOURCE

# Nothing of our native code runs here: the sanitizer tree leaves the file out.
SANITIZER_TREE = False

OUTCOMES = '''import unittest


@unittest.skip("off")
class SkippedClass(unittest.TestCase):
    def test_one(self):
        pass

    def test_two(self):
        pass


@unittest.skipUnless(False, "off")
class SkippedUnlessClass(unittest.TestCase):
    def test_one(self):
        pass


class SkippedMethods(unittest.TestCase):
    @unittest.skip("off")
    def test_one(self):
        pass

    def test_two(self):
        self.skipTest("off")


class SkippedInSetUpClass(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        raise unittest.SkipTest("off")

    def test_one(self):
        pass


class SkippedSubtests(unittest.TestCase):
    def test_one(self):
        for row in range(2):
            with self.subTest(row):
                self.skipTest("off")


class PassedBesideSkipped(unittest.TestCase):
    @unittest.skip("off")
    def test_one(self):
        pass

    def test_two(self):
        pass


class PassedSubtestBesideSkipped(unittest.TestCase):
    def test_one(self):
        for row in range(2):
            with self.subTest(row):
                if row == 0:
                    self.skipTest("off")


class ExpectedFailure(unittest.TestCase):
    @unittest.expectedFailure
    def test_one(self):
        self.fail("expected")


class Failed(unittest.TestCase):
    @unittest.skip("off")
    def test_one(self):
        pass

    def test_two(self):
        self.fail("failed")


class ErrorInSetUpClass(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        raise RuntimeError("set-up")

    def test_one(self):
        pass
'''
# (the class of OUTCOMES, the runner's exit status).
STATUSES = [
    ("SkippedClass", 5),
    ("SkippedUnlessClass", 5),
    ("SkippedMethods", 5),
    ("SkippedInSetUpClass", 5),
    ("SkippedSubtests", 5),
    ("PassedBesideSkipped", 0),
    ("PassedSubtestBesideSkipped", 0),
    ("ExpectedFailure", 0),
    ("Failed", 1),
    ("ErrorInSetUpClass", 1),
]


class ExitStatusTest(unittest.TestCase):
    """The runner's exit status under the tests' interpreter, for each way a class skips, passes or
    fails."""

    def test_each_outcome_exits_with_its_status(self):
        with tempfile.TemporaryDirectory() as name:
            pathlib.Path(name, "test_outcomes.py").write_text(OUTCOMES)
            for target, status in STATUSES:
                with self.subTest(target):
                    result = subprocess.run([sys.executable, "-I", str(SOURCE / "cmake" / "run_unittest.py"),
                                             f"test_outcomes.{target}"], cwd=name, capture_output=True, text=True,
                                            timeout=60)
                    self.assertEqual(result.returncode, status, result.stderr)


if __name__ == "__main__":
    unittest.main()
