"""The SQLite media insights package imported from the archive of media insights v0, for tests that call its functions
with direct paths: each test gets the package, an empty timer registry, a fresh logger in the
ordinary mode, "RESULT_HASH_HASH" and a temporary folder."""

import importlib
import json
import logging
import os
import pathlib
import sqlite3
import sys
import tempfile
import unittest
from unittest import mock

from editions import extracted
from result_hash import RESULT_HASH_HASH
from runner import HARNESS


def import_package():
    if "lumq_media_dcr" in sys.modules:
        return sys.modules["lumq_media_dcr"]
    return import_edition("media_insights_v0")[0]


def import_edition(name):
    """(package, folder) of a built edition's archive, extracted into a folder that lasts as long as
    the process; the tests import this edition's package instead of the one of media insights v0."""
    folder = extracted(name)
    sys.path[:0] = [str(HARNESS), folder]
    return importlib.import_module("lumq_media_dcr"), folder


def rows(path, query):
    """The rows of a query on a database file."""
    connection = sqlite3.connect(path)
    try:
        return connection.execute(query).fetchall()
    finally:
        connection.close()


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


class Pipeline:
    """Runs the package's computations on rows written as the room's CSV datasets, each step in its
    own folder under `root` as the room's computations would, and keeps the database paths."""

    def __init__(self, lumq, root):
        self.lumq = lumq
        self.root = pathlib.Path(root)
        self.paths = {}

    def folder(self, name):
        path = self.root / name
        path.mkdir(exist_ok=True)
        return str(path)

    def csv(self, name, rows):
        import datasets

        return str(datasets.write_csv(self.root / f"{name}.csv", rows))

    def ingest(self, audiences, matching, segments=None, demographics=None, embeddings=None):
        lumq = self.lumq
        lumq.ingest_audiences(output_dir=self.folder("ingest_audiences"), csv_path=self.csv("audiences", audiences))
        self.paths["audiences"] = self.root / "ingest_audiences" / "audiences.db"
        lumq.ingest_matching(output_dir=self.folder("ingest_matching"), audiences_db_path=str(self.paths["audiences"]),
                             matching_csv_path=self.csv("matching", matching))
        self.paths["matching"] = self.root / "ingest_matching" / "matching.db"
        for name, rows, function in (("segments", segments, lumq.ingest_segments),
                                     ("demographics", demographics, lumq.ingest_demographics),
                                     ("embeddings", embeddings, lumq.ingest_embeddings)):
            if rows is not None:
                function(output_dir=self.folder(f"ingest_{name}"), csv_path=self.csv(name, rows))
                self.paths[name] = self.root / f"ingest_{name}" / f"{name}.db"
        return self

    def path(self, name):
        return str(self.paths[name]) if name in self.paths else None

    def relevant_users(self):
        self.paths["relevant_users"] = self.root / "compute_relevant_users" / "relevant_users.db"
        self.lumq.compute_relevant_users(db_path=self.path("relevant_users"),
                                         output_dir=self.folder("compute_relevant_users"),
                                         segments_path=self.path("segments"), embeddings_path=self.path("embeddings"))
        return self

    def overlap(self, min_overlap_size_in_statistics=None, add_noise=False):
        self.paths["overlap"] = self.root / "overlap_basic" / "overlap.db"
        self.lumq.overlap_basic(db_path=self.path("overlap"), matching_path=self.path("matching"),
                                audiences_path=self.path("audiences"), output_dir=self.folder("overlap_basic"),
                                min_overlap_size_in_statistics=min_overlap_size_in_statistics, add_noise=add_noise)
        return json.loads((self.root / "overlap_basic" / "overlap.json").read_text())

    def insights(self, min_postmatch_postround_segment_size=None, min_overlap_size_in_statistics=None, **options):
        output_dir = self.folder("compute_insights")
        options.setdefault("add_noise", False)
        result = self.lumq.compute_data_insights(
            db_path=os.path.join(output_dir, "db.db"), segments_path=self.path("segments"),
            relevant_users_path=self.path("relevant_users"), overlap_path=self.path("overlap"),
            matching_path=self.path("matching"), audiences_path=self.path("audiences"),
            demographics_path=self.path("demographics"), output_dir=output_dir,
            min_postmatch_postround_segment_size=min_postmatch_postround_segment_size,
            min_overlap_size_in_statistics=min_overlap_size_in_statistics, **options)
        os.remove(os.path.join(output_dir, "db.db"))
        return json.loads((self.root / "compute_insights" / "segments.json").read_text()), result
