"""scripts/ctest_summary.py over a JUnit file as CTest writes it: a test binary that the build did not
make fails, named with CTest's words for it, while the tests that skip themselves stay skipped with
their reasons. Every Python test, subtest and class that skipped counts once, as a single test or a
subtest, whatever quotes unittest wrote its reason in, and a class that skipped in setUpClass is a
skipped CTest test, not a passed one. A failed test's output is shown by its last lines, for the
first ten failed tests, each line cut at 500 characters. And over the JUnit file of a real ctest
that scripts/test runs in a checkout of stand-in phases: the skips past the first 1,024 bytes of a
passed test's output, which CTest keeps alone by default, count too, and the run's own output ends
each failed test's output (a timed-out one's too), not a passed one's."""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

from project_scripts import SCRIPTS, scripts_checkout

# Nothing of our native code runs here: the sanitizer tree leaves the file out.
SANITIZER_TREE = False

# One test of each outcome. gtest_discover_tests stands a test NAME_NOT_BUILT, whose command is that
# name, in for the cases of a binary that is missing; a Python class whose tests all skip exits with
# the SKIP_RETURN_CODE; a GoogleTest case that calls GTEST_SKIP matches its SKIP_REGULAR_EXPRESSION.
# The output of the Python classes of test_roots is cmake/run_unittest.py's, as Python 3.11, 3.12
# and 3.13 print it (3.12.1 ends a class that skipped in setUpClass with "NO TESTS RAN"): a class
# that passed, with skipped tests and subtests, one of them after its docstring, and reasons in
# single and double quotes after what the tests printed, two classes that skipped in setUpClass, which
# run_unittest.py ends with the SKIP_RETURN_CODE, and a class of one test that passed and one that
# skipped, which 3.12.1 counts as "Ran 1 test" (a passed CTest test). A line's trailing space is
# written \x20.
JUNIT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="build" tests="10" failures="1" disabled="1" skipped="5">
  <testcase name="util.Hash.Stable" classname="util.Hash.Stable" time="0.01" status="run">
    <system-out>[  PASSED  ] 1 test.</system-out>
  </testcase>
  <testcase name="util.Hash.Wrong" classname="util.Hash.Wrong" time="0.01" status="fail">
    <failure message=""/>
    <system-out>[  FAILED  ] Hash.Wrong</system-out>
  </testcase>
  <testcase name="test_media_NOT_BUILT" classname="test_media_NOT_BUILT" time="0" status="notrun">
    <skipped message="Unable to find executable"/>
    <properties/>
    <system-out>Unable to find executable: test_media_NOT_BUILT</system-out>
  </testcase>
  <testcase name="python.test_wire.WireTest" classname="python.test_wire.WireTest" time="0.1" status="notrun">
    <skipped message="SKIP_RETURN_CODE=5"/>
    <system-out>test_round_trip (test_wire.WireTest.test_round_trip) ... skipped 'no protoc'

Ran 1 test in 0.001s

OK (skipped=1)
</system-out>
  </testcase>
  <testcase name="python.test_roots.MountTest" classname="python.test_roots.MountTest" time="0.1" status="run">
    <system-out>test_each_mount_point (test_roots.MountTest.test_each_mount_point) ...\x20
  test_each_mount_point (test_roots.MountTest.test_each_mount_point) (point='/input') ... skipped "isn't root"
  test_each_mount_point (test_roots.MountTest.test_each_mount_point) (point='/output') ... skipped "isn't root"
test_needs_root (test_roots.MountTest.test_needs_root) ... mount: only root can do that
skipped "can't mount /input as uid 1000"
test_private_namespace (test_roots.MountTest.test_private_namespace)
A run sees its own mounts alone. ... unshare: unshare failed: Operation not permitted

  test_private_namespace (test_roots.MountTest.test_private_namespace) [unshare] (user='nobody')
A run sees its own mounts alone. ... skipped 'no "unshare --user" here'
test_reads_the_input (test_roots.MountTest.test_reads_the_input) ... ok
test_writes_the_output (test_roots.MountTest.test_writes_the_output) ... ok

----------------------------------------------------------------------
Ran 5 tests in 0.001s

OK (skipped=4)
</system-out>
  </testcase>
  <testcase name="python.test_roots.NamespaceTest" classname="python.test_roots.NamespaceTest" time="0.1"
            status="notrun">
    <skipped message="SKIP_RETURN_CODE=5"/>
    <system-out>setUpClass (test_roots.NamespaceTest) ... skipped "can't make a user namespace"

----------------------------------------------------------------------
Ran 0 tests in 0.000s

OK (skipped=1)
</system-out>
  </testcase>
  <testcase name="python.test_roots.MountPointsTest" classname="python.test_roots.MountPointsTest" time="0.1"
            status="notrun">
    <skipped message="SKIP_RETURN_CODE=5"/>
    <system-out>setUpClass (test_roots.MountPointsTest) ... skipped '/input is missing: scripts/setup makes it'

----------------------------------------------------------------------
Ran 0 tests in 0.000s

NO TESTS RAN (skipped=1)
</system-out>
  </testcase>
  <testcase name="python.test_roots.OwnerTest" classname="python.test_roots.OwnerTest" time="0.1" status="run">
    <system-out>test_other_user (test_roots.OwnerTest.test_other_user) ... skipped 'needs root'
test_own_user (test_roots.OwnerTest.test_own_user) ... ok

----------------------------------------------------------------------
Ran 1 test in 0.001s

OK (skipped=1)
</system-out>
  </testcase>
  <testcase name="util.Clock.Drift" classname="util.Clock.Drift" time="0.01" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>[ RUN      ] Clock.Drift
tests/util/clock_test.cpp:12: Skipped
no second clock

[  SKIPPED ] Clock.Drift (0 ms)</system-out>
  </testcase>
  <testcase name="util.Clock.DISABLED_Slow" classname="util.Clock.DISABLED_Slow" time="0" status="disabled">
    <system-out>Disabled</system-out>
  </testcase>
</testsuite>
"""


# A Python test class whose output (4 kB) runs past 1,024 bytes before its last skip: 40 subtests
# skip, then a single test.
LONG_OUTPUT = """import unittest


class MountTest(unittest.TestCase):
    def test_each_mount_point(self):
        for point in range(40):
            with self.subTest(point=point):
                self.skipTest("isn't root")

    def test_needs_root(self):
        self.skipTest("isn't root")


unittest.main(verbosity=2)
"""
# A Python test class that prints 60 lines, then fails with a traceback.
FAILING_OUTPUT = """import unittest


class ParseTest(unittest.TestCase):
    def test_parse(self):
        for line in range(1, 61):
            print(f"parsed line {line}")
        self.assertEqual("read", "written")


unittest.main(verbosity=2)
"""


def junit(cases):
    """A JUnit file's text as CTest writes it, of the failed tests `cases` ({name: output})."""
    return ("<testsuite>" + "".join(f'<testcase name="{name}" status="fail"><failure message=""/>'
                                    f"<system-out>{output}</system-out></testcase>" for name, output in cases.items())
            + "</testsuite>")


def summary(text):
    """scripts/ctest_summary.py's result over the JUnit file `text`."""
    with tempfile.NamedTemporaryFile("w", suffix=".xml") as junit:
        junit.write(text)
        junit.flush()
        return subprocess.run([sys.executable, str(SCRIPTS / "ctest_summary.py"), junit.name, "ctest in build/"],
                              capture_output=True, text=True, timeout=60)


def run_tests(folder, tests):
    """scripts/test normal-tests run in a checkout of stand-in phases in `folder`, whose tree build/
    holds the CTest tests `tests` (a CTestTestfile.cmake's text)."""
    root = scripts_checkout(folder / "tessel")
    for script in ("setup", "build", "wheel", "fuzz"):
        (root / "scripts" / script).write_text("#!/bin/bash\n")
    (root / "build").mkdir()
    (root / "build" / "CTestTestfile.cmake").write_text(tests)
    (folder / "tmp").mkdir()
    env = {k: v for k, v in os.environ.items() if k not in ("TESSEL_TEST_REAPER", "TESSEL_PYTHON_RECORD")}
    env.update(TMPDIR=str(folder / "tmp"))
    return subprocess.run(["bash", "--", str(root / "scripts" / "test"), "normal-tests"], env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)


class CtestSummaryTest(unittest.TestCase):
    def test_a_missing_binary_fails_and_the_tests_that_skip_stay_skipped(self):
        result = summary(JUNIT)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(result.stdout.splitlines(), [
            "ctest in build/: 3 passed, 2 failed, 5 skipped "
            "(CTest tests; 7 single tests and 3 subtests skipped in all)",
            "  FAILED util.Hash.Wrong",
            "    [  FAILED  ] Hash.Wrong",
            "  FAILED test_media_NOT_BUILT (Unable to find executable: test_media_NOT_BUILT)",
            "  skipped 2 subtests: isn't root  [test_roots.MountTest.test_each_mount_point]",
            "  skipped 1 single test: (no reason given)  [util.Clock.DISABLED_Slow]",
            "  skipped 1 single test: /input is missing: scripts/setup makes it  [python.test_roots.MountPointsTest]",
            "  skipped 1 single test: can't make a user namespace  [python.test_roots.NamespaceTest]",
            "  skipped 1 single test: can't mount /input as uid 1000  [test_roots.MountTest.test_needs_root]",
            "  skipped 1 single test: needs root  [test_roots.OwnerTest.test_other_user]",
            '  skipped 1 subtest: no "unshare --user" here  [test_roots.MountTest.test_private_namespace]',
            "  skipped 1 single test: no protoc  [python.test_wire.WireTest]",
            "  skipped 1 single test: no second clock  [util.Clock.Drift]",
            "counts: 3 2 5",
        ])

    def test_the_output_of_the_first_failed_tests_is_shown_by_its_last_lines(self):
        cases = {f"util.Case.T{i}": f"T{i} began\nT{i} ended\n" for i in range(1, 13)}
        cases["util.Case.T1"] = f"T1 began\n{'x' * 600}\nT1 ended\n"
        result = summary(junit(cases))
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(result.stdout.splitlines(), [
            "ctest in build/: 0 passed, 12 failed, 0 skipped (CTest tests; 0 single tests skipped in all)",
            "  FAILED util.Case.T1", "    T1 began", f"    {'x' * 500} [...]", "    T1 ended",
            *(line for i in range(2, 11) for line in (f"  FAILED util.Case.T{i}", f"    T{i} began", f"    T{i} ended")),
            "  FAILED util.Case.T11", "  FAILED util.Case.T12",
            "  (the output of the first 10 failed tests alone: the ctest log holds all)",
            "counts: 0 12 0"])

    def test_the_skips_past_the_first_kilobyte_of_a_passed_tests_output_count(self):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            (folder / "long_output.py").write_text(LONG_OUTPUT)
            result = run_tests(folder, f"add_test(python.long_output.MountTest [=[{sys.executable}]=] -I "
                                       f"[=[{folder / 'long_output.py'}]=])\n")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("ctest in build/: 1 passed, 0 failed, 0 skipped (CTest tests; 1 single test and 40 subtests "
                      "skipped in all)\n  skipped 1 single test and 40 subtests: isn't root  "
                      "[__main__.MountTest.test_each_mount_point, __main__.MountTest.test_needs_root]\n", result.stdout)

    def test_the_run_shows_the_end_of_each_failed_tests_output_alone(self):
        python = f"[=[{sys.executable}]=] -I -u"
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            (folder / "failing.py").write_text(FAILING_OUTPUT)
            result = run_tests(folder, f"add_test(python.failing.ParseTest {python} [=[{folder / 'failing.py'}]=])\n"
                                       f"add_test(python.passing {python} -c [=[print('a passed test says so')]=])\n"
                                       f"add_test(python.waiting {python} -c [=[print('waits for a lock')\n"
                                       "import time\ntime.sleep(60)]=])\n"
                                       "set_tests_properties(python.waiting PROPERTIES TIMEOUT 2)\n")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertNotIn("a passed test says so", result.stdout)
        lines = result.stdout.splitlines()
        # The failed test's lines below its name: a line that counts them, then its last 40 lines,
        # which end with its traceback and unittest's verdict, not its first lines.
        failed = lines.index("  FAILED python.failing.ParseTest")
        shown = lines[failed + 1:failed + 42]
        self.assertRegex(shown[0], r"^    \(the last 40 of its \d+ lines\)$")
        self.assertIn("    Traceback (most recent call last):", shown)
        self.assertIn("    AssertionError: 'read' != 'written'", shown)
        self.assertEqual(shown[-1], "    FAILED (failures=1)")
        self.assertNotIn("    parsed line 1", lines)
        self.assertEqual(lines[lines.index("  FAILED python.waiting") + 1], "    waits for a lock", result.stdout)


if __name__ == "__main__":
    unittest.main()
