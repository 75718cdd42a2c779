"""The SQLite package of the lookalike media rooms imported from an archive the build packed
(build 0.1.0 unless a test module asks for another), for tests that call its functions with direct paths, and a pipeline that runs its steps on
generated rows, each step in its own folder as the room's computations do."""

import importlib
import json
import os
import pathlib
import sqlite3
import sys
import tempfile
import unittest

import datasets
from editions import extracted
from runner import HARNESS

_folders = {}


def use_built_edition(edition, build=None):
    """Imports the package from the archive of `edition` as the build packed it: a source
    distribution of `build`, or a plain archive without one."""
    _folders["base"] = pathlib.Path(extracted(edition)) / (f"lumq_media_dcr-{build}" if build else "")


def package_folder():
    """The folder holding the unpacked package directory."""
    if "base" not in _folders:
        use_built_edition("lookalike_media_v0", "0.1.0")
    return _folders["base"]


def import_package():
    package_folder()
    os.environ.setdefault("LOG_LEVEL", "WARNING")
    # The model's library takes every processor by default; the machine is shared.
    os.environ.setdefault("OMP_NUM_THREADS", "2")
    for folder in (str(HARNESS), str(package_folder())):
        if folder not in sys.path:
            sys.path.insert(0, folder)
    return importlib.import_module("lumq_media_dcr")


def rows(path, query, *parameters):
    connection = sqlite3.connect(path)
    try:
        return connection.execute(query, parameters).fetchall()
    finally:
        connection.close()


def module(name):
    return importlib.import_module(f"lumq_media_dcr.{name}")


def read_json(path):
    with open(path) as file:
        return json.load(file)


class PackageTestCase(unittest.TestCase):
    def setUp(self):
        self.lumq = import_package()
        tmp = tempfile.TemporaryDirectory(prefix="tessel-lookalike-")
        self.addCleanup(tmp.cleanup)
        self.tmp = pathlib.Path(tmp.name)

    def folder(self, name):
        path = self.tmp / name
        path.mkdir(exist_ok=True)
        return path

    def csv(self, name, table):
        return str(datasets.write_csv(self.tmp / name, table))


class Pipeline:
    """The room's steps on given rows: ingestion, relevant users, overlap and the insights, each
    writing into the folder named like its computation."""

    def __init__(self, case, matching, audiences, segments, demographics=None, embeddings=None, prefix=""):
        self.case, self.lumq = case, case.lumq
        self.out = {name: case.folder(prefix + name) for name in (
            "ingest_matching_info", "ingest_segments", "ingest_demographics", "ingest_embeddings",
            "compute_relevant_users", "overlap_basic", "consentless_overlap_insights", "score_users")}
        self.lumq.ingest_matching_info(str(self.out["ingest_matching_info"]), case.csv(prefix + "audiences.csv", audiences),
                                       case.csv(prefix + "matching.csv", matching))
        self.lumq.ingest_segments(str(self.out["ingest_segments"]), case.csv(prefix + "segments.csv", segments))
        self.demographics = None
        if demographics is not None:
            self.lumq.ingest_demographics(str(self.out["ingest_demographics"]),
                                          case.csv(prefix + "demographics.csv", demographics))
            self.demographics = self.db("ingest_demographics", "demographics.db")
        self.embeddings = None
        if embeddings is not None:
            self.lumq.ingest_embeddings(str(self.out["ingest_embeddings"]), case.csv(prefix + "embeddings.csv", embeddings))
            self.embeddings = self.db("ingest_embeddings", "embeddings.db")
        self.lumq.compute_relevant_users(self.db("compute_relevant_users", "relevant_users.db"),
                                         str(self.out["compute_relevant_users"]),
                                         self.db("ingest_segments", "segments.db"), self.embeddings)

    def db(self, step, name):
        return str(self.out[step] / name)

    def overlap(self, round_counts_to=100):
        self.lumq.overlap.compute_overlap(self.db("overlap_basic", "overlap.db"),
                                          relevant_users_path=self.db("compute_relevant_users", "relevant_users.db"),
                                          matching_path=self.db("ingest_matching_info", "matching.db"),
                                          round_counts_to=round_counts_to, output_dir=str(self.out["overlap_basic"]))
        return read_json(self.out["overlap_basic"] / "overlap.json")

    def insights(self, **options):
        out = self.out["consentless_overlap_insights"]
        working = str(out / "db.db")
        matching = self.db("ingest_matching_info", "matching.db")
        self.lumq.prepare_advertiser_data(db_path=working, output_dir=str(out), matching_path=matching)
        self.lumq.compute_data_insights(db_path=working, output_dir=str(out), matching_path=matching,
                                        segments_path=self.db("ingest_segments", "segments.db"),
                                        relevant_users_path=self.db("compute_relevant_users", "relevant_users.db"),
                                        demographics_path=self.demographics, **options)
        os.remove(working)
        return read_json(out / "overlap.json"), read_json(out / "segments.json")

    def score(self):
        out = self.out["score_users"]
        self.lumq.score_users(str(out / "db.db"), output_dir=str(out),
                              relevant_users_path=self.db("compute_relevant_users", "relevant_users.db"),
                              segments_path=self.db("ingest_segments", "segments.db"),
                              matching_db_path=self.db("ingest_matching_info", "matching.db"),
                              embeddings_path=self.embeddings, demographics_path=self.demographics,
                              merged_db_path=self.db("overlap_basic", "overlap.db"))
        os.remove(out / "db.db")
        return read_json(out / "scored_users.json")
