"""Runs one unittest target verbosely: run_unittest.py TARGET (a module, class or test name).

Exits with 0 when it passed, with 5 (CTest's skip code here) when every test it ran was skipped,
and with 1 otherwise. An error outside a test, in setUpClass or an import, is a failure: some
Pythons exit with 5 for it, as if every test had been skipped.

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


# A plain ctest runs with the user's LD_LIBRARY_PATH: what the tests start gets it without an empty or
# relative entry, which would have the loader look in the working folder, as what the scripts start
# does (scripts/python).
entries = re.split("[:;]", os.environ.get("LD_LIBRARY_PATH", ""))
kept = [entry for entry in entries if entry.startswith(("/", "$"))]
if os.environ.get("LD_LIBRARY_PATH") and kept != entries:
    print(f"run_unittest.py: the tests get LD_LIBRARY_PATH without {', '.join(map(repr, set(entries) - set(kept)))}, "
          "which would have the loader look in the working folder", file=sys.stderr)
    os.environ["LD_LIBRARY_PATH"] = ":".join(kept)
    if not kept:
        del os.environ["LD_LIBRARY_PATH"]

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
runner = unittest.TextTestRunner(verbosity=2, warnings=None)
result = unittest.main(module=None, argv=[sys.argv[0], *sys.argv[1:]], testRunner=runner, exit=False).result
if unraisable_warnings:
    print("FAILED: warnings of the project's code, raised where no test could fail on them: "
          + "; ".join(map(str, unraisable_warnings)))
if not result.wasSuccessful() or unraisable_warnings:
    sys.exit(1)
sys.exit(5 if result.testsRun == len(result.skipped) else 0)
