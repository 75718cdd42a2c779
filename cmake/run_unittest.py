"""Runs one unittest target verbosely: run_unittest.py TARGET (a module, class or test name).

Exits with 0 when it passed, with 5 (CTest's skip code here) when every test it ran was skipped,
and with 1 otherwise. An error outside a test, in setUpClass or an import, is a failure: some
Pythons exit with 5 for it, as if every test had been skipped."""

import os
import sys
import unittest

# As `python -m unittest` would: the tests import their neighbours from the working directory.
sys.path[0] = os.getcwd()
result = unittest.main(module=None, argv=[sys.argv[0], "-v", *sys.argv[1:]], exit=False).result
if not result.wasSuccessful():
    sys.exit(1)
sys.exit(5 if result.testsRun == len(result.skipped) else 0)
