"""The run scripts of the second generation of KD media rooms (compute v2 and later), read from
the assembled resources of the build: each compiles, has the opening that its node's program
fixes, calls only names of the package's interface, and has the length its program states."""

import difflib
import os
import pathlib
import re
import unittest

from static_checks import check_python_source

# Templates are assembled into the build's resources; plain files are embedded as committed.
FOLDERS = [pathlib.Path(os.environ[variable]) / "resources" / "kd_media"
           for variable in ("TESSEL_BUILD_DIR", "TESSEL_SOURCE_DIR")]
# Every program unpacks the package through the one unpack fragment of the room scripts.
UNPACK_FRAGMENT = (pathlib.Path(os.environ["TESSEL_SOURCE_DIR"]) / "resources" / "feature" / "fragments"
                   / "unpack_package.py").read_text(encoding="utf-8").rstrip("\n").split("\n")
PREAMBLE = UNPACK_FRAGMENT + ["", "",
                              'pathlib.Path("/tmp/lumq-media-dcr").mkdir(parents=True, exist_ok=True)',
                              'unpack_package("/input/lumq_media_dcr.tar.gz", "/tmp/lumq-media-dcr")',
                              "",
                              "import lumq_media_dcr as lumq",
                              "from quarlex_util.error import catch_safe_error"]
TSP = ["tarfile", "sys", "pathlib"]
# The import lines of every program that unpacks the package; None: no preamble.
IMPORTS = {
    **{name: TSP for name in (
        "estimate_audience_size_for_advertiser", "estimate_audience_size_for_advertiser_lal",
        "estimate_audience_size_for_publisher", "estimate_audience_size_for_publisher_lal",
        "get_lookalike_audience_statistics_id", "retrieve_model_quality_report",
        "get_audience_user_list_for_publisher", "get_audience_user_list_for_publisher_lal",
        "get_audience_user_list_for_advertiser", "get_audience_user_list_for_advertiser_lal",
        "compute_overlap", "compute_overlap_statistics")},
    **{name: ["os", "tarfile", "sys", "pathlib"] for name in (
        "ingest_embeddings", "create_audience_user_list", "create_audience_user_list_lal", "get_data_attributes")},
    **{name: ["tarfile", "sys", "os", "pathlib"] for name in (
        "compute_relevant_users", "score_users", "score_users_for_model_evaluation", "prepare_user_data")},
    "compute_insights": ["tarfile", "sys", "os", "pathlib", "json"],
    "get_audiences_for_advertiser": ["json", "os", "pathlib", "sys", "tarfile"],
    "get_audiences_for_publisher": ["json", "os", "pathlib", "sys", "tarfile"],
    "run_create_audience_user_list": None,
}
# The names the package offers the room's scripts.
INTERFACE = {
    "AUDIENCES_JSON_SUPPORTED_VERSION", "MediaDcrError.from_safe", "ModelEvaluationConfig", "ModelEvaluationRocCurve",
    "ModelType.HOWSO", "ModelType.KNN", "ModelType.LOGIT", "ModelType.XGB", "ROUND_FLOATS_TO",
    "compute_data_insights", "compute_relevant_users", "create_audience_user_list", "estimate_audience_size",
    "get_activated_audience", "get_data_attributes", "get_lookalike_audience_statistics", "ingest_embeddings",
    "load_config", "load_requested_audience", "overlap_basic", "overlap_statistics", "prepare_training_data",
    "retrieve_model_quality_report", "round_audience_size", "rounding.AUDIENCE_ROUNDING",
    "rounding.SEGMENT_ROUNDING", "score_users", "score_users_for_model_evaluation", "spark_session",
}
# The lengths the programs state count five lines that unpack the package (open, extract, close,
# append to the module path); the unpack fragment stands in their place.
UNPACK_LINES_ADDED = len(PREAMBLE) - 8
LINES = {"get_audience_user_list_for_publisher": 40, "get_audience_user_list_for_advertiser": 40,
         "get_audience_user_list_for_publisher_lal": 42, "get_audience_user_list_for_advertiser_lal": 42,
         "get_audiences_for_advertiser": 89, "get_audiences_for_publisher": 51, "run_create_audience_user_list": 15}


def script(version, node):
    path = next(folder / version / (node + ".py") for folder in FOLDERS if (folder / version / (node + ".py")).exists())
    return path.read_text(encoding="utf-8")


class Programs(unittest.TestCase):
    def test_the_catalogue_holds_exactly_the_programs(self):
        sources = (FOLDERS[1] / "v2").iterdir()
        self.assertEqual(sorted(path.name.split(".")[0] for path in sources if ".py" in path.name), sorted(IMPORTS))

    def test_each_program_compiles_opens_as_fixed_and_calls_the_packages_interface(self):
        for node, imports in IMPORTS.items():
            with self.subTest(node=node):
                text = script("v2", node)
                check_python_source(self, text, node)
                self.assertTrue(text.endswith(")\n") or node.startswith("run_"), text[-40:])
                lines = text.split("\n")
                self.assertEqual([line for line in lines if line != line.rstrip()], [])
                if imports is None:
                    self.assertNotIn("lumq", text)
                    continue
                extra = ["from typing import Any, Dict, List"] if node == "get_audiences_for_advertiser" else []
                head = ["import " + name for name in imports] + extra + [""]
                preamble = PREAMBLE[:-1] if node == "get_audiences_for_publisher" else PREAMBLE
                self.assertEqual(lines[:len(head) + len(preamble)], head + preamble)
                called = set(re.findall(r"\blumq\.([A-Za-z_][A-Za-z_.]*[A-Za-z_])", text))
                self.assertLessEqual(called, INTERFACE)

    def test_every_program_of_every_version_unpacks_through_the_fragment(self):
        versions = sorted(folder.name for folder in FOLDERS[0].iterdir() if folder.name[1:].isdigit()
                          and int(folder.name[1:]) >= 2)
        self.assertEqual(versions, ["v2", "v7"])
        for version in versions:
            for path in sorted((FOLDERS[0] / version).glob("*.py")):
                text = path.read_text(encoding="utf-8")
                if "lumq_media_dcr.tar.gz" in text:
                    with self.subTest(script=f"{version}/{path.name}"):
                        self.assertIn("\n".join(PREAMBLE[:-1]), text)
                        self.assertNotIn("sys.path.append", text)
                        self.assertNotIn("tar.extractall", text)

    def test_the_lengths_the_programs_state(self):
        for node, count in LINES.items():
            with self.subTest(node=node):
                text = script("v2", node)
                self.assertEqual(text.count("\n"), count + (UNPACK_LINES_ADDED if "lumq" in text else 0))
        self.assertEqual(len(script("v2", "run_create_audience_user_list").encode()), 488)


# The programs whose v7 text opens the Spark session without arguments, and the lines besides
# the session's arguments that go with them (names used only for those arguments).
V7_DROPS = {
    **{name: [] for name in (
        "compute_relevant_users", "compute_overlap", "get_data_attributes", "ingest_embeddings",
        "create_audience_user_list", "get_audience_user_list_for_publisher", "get_audience_user_list_for_publisher_lal",
        "get_audience_user_list_for_advertiser", "get_audience_user_list_for_advertiser_lal")},
    "compute_insights": ['TEMP_DIR = "/scratch"'],
    "prepare_user_data": ['OVERLAP_PATH = os.path.join(OVERLAP_DIR, "overlap.parquet")',
                          "    use_segments = os.path.exists(SEGMENTS_DATASET_PATH)",
                          "        segments_path = SEGMENTS_DATASET_PATH if use_segments else None"],
    "score_users": ['TRAINING_DATA_PATH = os.path.join(TRAINING_DATA_DIR, "training_data.parquet")'],
    "score_users_for_model_evaluation": ['TRAINING_DATA_PATH = os.path.join(TRAINING_DATA_DIR, "training_data.parquet")'],
    "create_audience_user_list_lal": ["        if os.path.exists(SCORE_USERS_DIR):",
                                      "            paths.append(SCORE_USERS_PARQUET_GLOB)"],
}


class SessionWithoutArguments(unittest.TestCase):
    def test_the_v7_variants_are_the_programs_with_the_session_opened_without_arguments(self):
        sources = (FOLDERS[1] / "v7").iterdir()
        self.assertEqual(sorted(path.name.split(".")[0] for path in sources), sorted(V7_DROPS))
        for node, dropped in V7_DROPS.items():
            with self.subTest(node=node):
                earlier, later = script("v2", node), script("v7", node)
                check_python_source(self, later, node)
                self.assertNotIn("input_files", later)
                removed = [line[2:] for line in difflib.ndiff(earlier.splitlines(), later.splitlines())
                           if line.startswith("- ")]
                added = [line[2:] for line in difflib.ndiff(earlier.splitlines(), later.splitlines())
                         if line.startswith("+ ")]
                self.assertEqual([line.strip() for line in added], ["with lumq.spark_session() as ss:"])
                session = [line for line in removed if line not in dropped]
                self.assertTrue(session[0].strip().startswith(("with lumq.spark_session(", "paths = [")), session)
                self.assertTrue(session[-1].strip().endswith("as ss:"), session)
                self.assertEqual([line for line in removed if line in dropped], dropped)


if __name__ == "__main__":
    unittest.main()
