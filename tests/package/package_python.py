"""The interpreter of the analytics package's pinned environment (scripts/setup builds it, the build
names it in TESSEL_PACKAGE_PYTHON): the package code and every generated room script run under it.
A test that needs it fails when it is missing: a skip would hide a broken set-up."""

import os

PACKAGE_PYTHON = os.environ.get("TESSEL_PACKAGE_PYTHON", "")
if not PACKAGE_PYTHON or not os.access(PACKAGE_PYTHON, os.X_OK):
    raise RuntimeError(f"the package environment's interpreter {PACKAGE_PYTHON!r} (TESSEL_PACKAGE_PYTHON) "
                       "is missing: run scripts/setup, then configure with scripts/build")
