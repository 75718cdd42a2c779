"""The SQLite media insights package imported from its base tree, for tests that call its functions
with direct paths: each test gets the package, an empty timer registry, a fresh logger in the
ordinary mode, "RESULT_HASH_HASH" and a temporary folder."""

import importlib
import logging
import os
import pathlib
import sys
import tempfile
import unittest
from unittest import mock

from editions import SOURCE
from result_hash import RESULT_HASH_HASH
from runner import HARNESS

BASE = SOURCE / "media_package" / "base" / "sqlite_media_insights"


def import_package():
    for folder in (str(HARNESS), str(BASE)):
        if folder not in sys.path:
            sys.path.insert(0, folder)
    return importlib.import_module("lumq_media_dcr")


class PackageTestCase(unittest.TestCase):
    def setUp(self):
        self.lumq = import_package()
        self.lumq.timing._timers.clear()
        environment = mock.patch.dict(os.environ, {"RESULT_HASH_HASH": RESULT_HASH_HASH})
        environment.start()
        self.addCleanup(environment.stop)
        os.environ.pop("LUMQ_ENABLE_DEBUG_MODE", None)
        self.reset_logger()
        tmp = tempfile.TemporaryDirectory(prefix="tessel-sqlite-media-")
        self.addCleanup(tmp.cleanup)
        self.tmp = pathlib.Path(tmp.name)

    def reset_logger(self):
        """Forgets the package's logger, so that the next `get_logger` creates it again."""
        logger = logging.getLogger("lumq-media-dcr")
        for handler in list(logger.handlers):
            logger.removeHandler(handler)
        for log_filter in list(logger.filters):
            logger.removeFilter(log_filter)
        sys.modules["lumq_media_dcr.logger"]._LOGGER = None

    def module(self, name):
        return importlib.import_module(f"lumq_media_dcr.{name}")
