"""The base of the media insights tests on Spark: the edition loaded from its built archive, the
process's local session, the shared ingested datasets and a scratch folder per test."""

import os
import pathlib
import tempfile
import unittest
from unittest import mock

import media_insights_spark_fixture as fixture
import spark_layer
from result_hash import RESULT_HASH_HASH
from spark_media_package import load_edition


def null_first(row):
    return [(value is not None, value) for value in row]


class SparkMediaCase(unittest.TestCase):
    EDITION = "media_insights_v5"

    def setUp(self):
        patcher = mock.patch.dict(os.environ, {"RESULT_HASH_HASH": RESULT_HASH_HASH})
        patcher.start()
        self.addCleanup(patcher.stop)
        self.lumq = load_edition(self.EDITION)
        self.ss = spark_layer.session()
        self.paths = fixture.paths(fixture.ingested(self.lumq))
        self.tmp = pathlib.Path(tempfile.mkdtemp(dir=spark_layer.scratch(), prefix="test-"))

    def folder(self, name):
        """A new empty folder of the test whose name begins with `name`."""
        return tempfile.mkdtemp(dir=self.tmp, prefix=name + "-")

    def rows(self, path, *columns):
        """The rows of a Parquet dataset as tuples of `columns`, sorted (nulls first)."""
        return sorted((tuple(r) for r in self.ss.read.parquet(path).select(*columns).collect()), key=null_first)

    def assertSafeError(self, message, call, *args, **kwargs):
        with self.assertRaises(self.lumq.MediaDcrError) as caught:
            call(*args, **kwargs)
        self.assertEqual(caught.exception.safe_str(), message)

    def assertTimerScopes(self, output_dir, scopes):
        """The timer report of `output_dir` holds the full scopes `scopes`."""
        report = self.lumq.timing.read_report(output_dir)
        self.assertLessEqual(set(scopes), set(report["scope"]))
