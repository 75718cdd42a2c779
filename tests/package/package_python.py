"""The interpreter of the analytics package's pinned environment (scripts/setup builds it, the build
names it in TESSEL_PACKAGE_PYTHON): the package code and every generated room script run under it.
A test that needs it fails when it is missing: a skip would hide a broken set-up."""

import os
import warnings

from variables import required

PACKAGE_PYTHON = required("TESSEL_PACKAGE_PYTHON")
if not os.access(PACKAGE_PYTHON, os.X_OK):
    raise RuntimeError(f"the package environment's interpreter {PACKAGE_PYTHON!r} (TESSEL_PACKAGE_PYTHON) "
                       "is missing: run scripts/setup, then configure with scripts/build")
# Spark's Java is the environment's (scripts/setup links its pinned runtime there as java/), whatever
# java the machine has: CTest names it, and a test file run alone gets it here.
os.environ.setdefault("JAVA_HOME", os.path.join(os.path.dirname(os.path.dirname(PACKAGE_PYTHON)), "java"))

# Warnings of the pinned libraries that the tests cannot mend (a test module's filters go before the
# test runner's): pyspark's collect drops its socket to the JVM unclosed once it has read the
# socket's file; pyspark's pandas version check uses distutils' deprecated Version classes;
# scikit-learn's logistic regression passes the L-BFGS-B solver options that this SciPy deprecates.
warnings.filterwarnings("ignore", r"unclosed <socket\.socket ", ResourceWarning, "socket")
warnings.filterwarnings("ignore", "distutils Version classes are deprecated", DeprecationWarning, r"pyspark\.")
warnings.filterwarnings("ignore", r"scipy\.optimize: The `disp` and `iprint` options of the L-BFGS-B solver",
                        DeprecationWarning, r"sklearn\.")
