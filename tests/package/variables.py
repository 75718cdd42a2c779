"""The variables that CTest gives every package test (`tessel_package_tests` in cmake/tessel.cmake).
A test file run alone needs them too: the README's "A package test file also runs alone" shows them
set, and `ctest --test-dir build -N -V -R NAME` prints them."""

import os

NAMES = ("TESSEL_SOURCE_DIR", "TESSEL_BUILD_DIR", "TESSEL_PACK_PYTHON", "TESSEL_PACKAGE_PYTHON")


def required(name):
    """The value of the variable `name`, which must be set and not empty."""
    value = os.environ.get(name, "")
    if not value:
        raise RuntimeError(f"{name} is not set: a package test run outside CTest needs {', '.join(NAMES)} "
                           "(the README's \"A package test file also runs alone\" sets them)")
    return value
