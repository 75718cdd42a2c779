"""Data lab compute versions v11 to v15: the statistics launchers run in the namespace over a
stand-in package that opens its own Spark session (pyspark is not on this machine); from v13
the stand-in needs the built API package at import, as the later package builds do."""

import json
import unittest

from editions import BUILD
from runner import HARNESS, Sandbox
from data_lab_launchers import STAND_IN_PACKAGE, launcher, tar_gz

# The package's own session (yields what it was opened with) and statistics that report the
# session, the output folder, the users path and the level of the package's logger.
SESSION_PACKAGE = dict(STAND_IN_PACKAGE)
SESSION_PACKAGE["lumq_media_dcr/__init__.py"] = '''import contextlib

from . import data_lab


@contextlib.contextmanager
def spark_session(temp_dir="/scratch", name="Spark", config=None, parallelism=8):
    yield {"temp_dir": temp_dir, "name": name, "config": config, "parallelism": parallelism}
'''
SESSION_PACKAGE["lumq_media_dcr/data_lab/__init__.py"] = STAND_IN_PACKAGE[
    "lumq_media_dcr/data_lab/__init__.py"].replace(
    '''    return {"output_dir": output_dir, "session": ss, "users": config.dataset_users["path"]}''',
    '''    import logging
    return {"output_dir": output_dir, "session": ss, "users": config.dataset_users["path"],
            "log_level": logging.getLogger("lumq-media-dcr").level}''')
# A later build imports result models of the API package when it is imported.
API_PACKAGE = dict(SESSION_PACKAGE)
API_PACKAGE["lumq_media_dcr/__init__.py"] = ("from lumq_media_dcr_api import DataAttributesResult  # noqa: F401\n"
                                             + SESSION_PACKAGE["lumq_media_dcr/__init__.py"])
API_ARCHIVE = BUILD / "resources" / "packages" / "data_lab_api_v13.tar.gz"


class SessionLauncherTest(unittest.TestCase):
    CONFIG = {"dataset_users": {"path": "/input/matching/dataset.parquet"}, "dataset_segments": None,
              "dataset_demographics": None, "dataset_embeddings": None}

    def run_launcher(self, version, package, api_archive=None, env=None, config_file="datalab_config.json"):
        with Sandbox() as sandbox:
            sandbox.add_input("lumq_media_dcr.tar.gz", tar_gz(package))
            if api_archive is not None:
                sandbox.add_input("lumq_media_dcr_api.tar.gz", api_archive)
            sandbox.add_input(config_file, json.dumps(self.CONFIG))
            sandbox.add_input("stand_in/quarlex_util/__init__.py", "")
            sandbox.add_input("stand_in/quarlex_util/error.py", (HARNESS / "quarlex_util" / "error.py").read_text())
            run = sandbox.run(launcher(version), env={"PYTHONPATH": "/input/stand_in", **(env or {})})
            outputs = {path.name: json.loads(path.read_text()) for path in sandbox.output.iterdir()}
            return run, outputs

    def test_the_package_session_and_the_debug_logger(self):
        for version, package, api_archive in (("v11", SESSION_PACKAGE, None),
                                              ("v13", API_PACKAGE, API_ARCHIVE.read_bytes())):
            with self.subTest(version=version):
                run, outputs = self.run_launcher(version, package, api_archive)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(outputs, {"statistics.json": {
                    "output_dir": "/output", "users": "/input/matching/dataset.parquet", "log_level": 10,
                    "session": {"temp_dir": "/scratch", "name": "Spark", "config": None, "parallelism": 8}}})

    def test_paths_from_the_environment(self):
        run, outputs = self.run_launcher("v11", SESSION_PACKAGE, config_file="elsewhere.json",
                                         env={"PDS_CONFIG_PATH": "/input/elsewhere.json",
                                              "PDS_RESULT_PATH": "/output/moved.json"})
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(list(outputs), ["moved.json"])


if __name__ == "__main__":
    unittest.main()
