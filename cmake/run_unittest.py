"""Runs one unittest target verbosely: run_unittest.py TARGET (a module, class or test name).

Exits with 1 when a test failed, or an error came outside a test (in setUpClass or an import:
some Pythons exit with 5 for it, as if every test had been skipped); else with 0 when a test or a
subtest passed (an expected failure too), and with 5 (CTest's skip code here) when none did, each
skipped by its decorator or skipTest, by its class's decorator or by a skipTest in setUpClass. The
runner counts the passes itself: the releases count skips differently in testsRun (3.12.1 counts
no skipped test, 3.11 and 3.13 no test of a class that setUpClass skipped).

Warnings show once per place, as unittest shows them, except that a warning raised by the
project's own code (a module of the checkout: the tests and their helpers, the examples, the
analytics package and the stand-in packages) is an error, which fails its test. A test module's
own filters (for a warning of another's code that it cannot mend) go before these."""

import os
import pathlib
import re
import sys
import unittest
import warnings

CHECKOUT = pathlib.Path(__file__).resolve().parents[1]


def project_modules():
    """A pattern of the names under which a test process imports the checkout's modules: the
    files beside the tests (the working directory) and in examples/, and every top-level package
    below tests/, examples/ and media_package/."""
    names = {path.stem for folder in (pathlib.Path.cwd(), CHECKOUT / "examples") for path in folder.glob("*.py")}
    for top in ("tests", "examples", "media_package"):
        for marker in (CHECKOUT / top).rglob("__init__.py"):
            if not (marker.parent.parent / "__init__.py").exists():
                names.add(marker.parent.name)
    return r"^(" + "|".join(sorted(map(re.escape, names))) + r")(\.|$)"


class PassCountingResult(unittest.TextTestResult):
    """unittest's verbose result that also counts the tests and subtests that passed, an expected
    failure among them."""

    passes = 0

    def addSuccess(self, test):
        super().addSuccess(test)
        self.passes += 1

    def addExpectedFailure(self, test, err):
        super().addExpectedFailure(test, err)
        self.passes += 1

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is None:
            self.passes += 1


# Set before the tests' modules are loaded, so that a filter of their own goes before these.
warnings.simplefilter("default")
warnings.filterwarnings("error", module=project_modules())
# A warning that the filter above makes an error where no exception can leave (a finalizer: an
# unclosed file of the project's code, for one) is reported as unraisable: it fails the run too.
unraisable_warnings = []


def record_unraisable(unraisable):
    if isinstance(unraisable.exc_value, Warning):
        unraisable_warnings.append(unraisable.exc_value)
    sys.__unraisablehook__(unraisable)


sys.unraisablehook = record_unraisable
# As `python -m unittest` would: the tests import their neighbours from the working directory.
sys.path[0] = os.getcwd()
# warnings=None: the runner leaves the filters in place.
runner = unittest.TextTestRunner(verbosity=2, warnings=None, resultclass=PassCountingResult)
result = unittest.main(module=None, argv=[sys.argv[0], *sys.argv[1:]], testRunner=runner, exit=False).result
if unraisable_warnings:
    print("FAILED: warnings of the project's code, raised where no test could fail on them: "
          + "; ".join(map(str, unraisable_warnings)))
if not result.wasSuccessful() or unraisable_warnings:
    sys.exit(1)
sys.exit(0 if result.passes else 5)
