"""The scripts of the lookalike media compute v1 to v3 rooms, as the build embeds them: each
compiles under the package environment's Python, which runs them; the package scripts unpack the package and work
inside the error guard, the views import none of it; compute v3's two insights scripts differ from
compute v1's only in asking for noise in place of rounded counts; a compiled room of each compute
version carries these scripts and its edition's archive, byte for byte, and is published and
verified on retrieval."""

import json
import os
import pathlib
import subprocess
import unittest

import _tessel_py as m
from lookalike_compute_rooms import compute_dcr, compute_room
from room_elements import static_content, unframed
from media_requests import failure, field, framed

BUILD = pathlib.Path(os.environ["TESSEL_BUILD_DIR"])
RESOURCES = BUILD / "resources" / "lookalike_media"
# The views are plain scripts of room v0, embedded as they stand in the sources.
VIEW_FOLDER = pathlib.Path(os.environ["TESSEL_SOURCE_DIR"]) / "resources" / "lookalike_media" / "v0"
V1 = RESOURCES / "v3" / "compute" / "v1"
V3 = RESOURCES / "v3" / "compute" / "v3"
PACKAGE_PYTHON = os.environ["TESSEL_PACKAGE_PYTHON"]  # the package environment's interpreter (scripts/setup builds it)
PACKAGE_SCRIPTS = ["ingest_audiences", "ingest_matching", "ingest_segments", "ingest_demographics",
                   "ingest_embeddings", "compute_relevant_users", "overlap_basic", "consentless_overlap_insights",
                   "prepare_training_data", "score_users", "create_activated_audiences", "get_lookalike_audience",
                   "retrieve_model_quality_report", "modelled_audience_insights", "compute_audience_sizes"]
VIEWS = ["modelled_audience_insights_view", "view_activated_audiences", "view_published_activated_audiences"]
INSIGHTS = ["consentless_overlap_insights", "modelled_audience_insights"]


def script(folder, name):
    return (folder / f"{name}_script.py").read_text(encoding="utf-8")


class ComputeScripts(unittest.TestCase):
    def test_every_script_compiles_under_debian_python(self):
        paths = [V1 / f"{name}_script.py" for name in PACKAGE_SCRIPTS] + [V3 / f"{n}_script.py" for n in INSIGHTS]
        paths += [VIEW_FOLDER / f"{name}_script.py" for name in VIEWS]
        code = "import sys\nfor p in sys.argv[1:]: compile(open(p).read(), p, 'exec')"
        result = subprocess.run([PACKAGE_PYTHON, "-I", "-c", code, *map(str, paths)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(paths), 20)

    def test_package_scripts_unpack_and_guard(self):
        for name in PACKAGE_SCRIPTS:
            with self.subTest(name=name):
                text = script(V1, name)
                self.assertIn('unpack_package("/input/lumq_media_dcr.tar.gz", PACKAGE_DIR)', text)
                self.assertIn("with catch_safe_error():", text)
                self.assertIn('CONFIG_PATH = "/input/lm_dcr_config.json"', text)
        for name in VIEWS:
            with self.subTest(name=name):
                self.assertNotIn("lumq_media_dcr", script(VIEW_FOLDER, name))

    def test_compute_v3_insights_ask_for_noise(self):
        for name in INSIGHTS:
            with self.subTest(name=name):
                # The code after the docstrings.
                rounded, noisy = (text[text.index("\nimport "):].splitlines()
                                  for text in (script(V1, name), script(V3, name)))
                removed = [line.strip() for line in rounded if line not in noisy]
                added = [line.strip() for line in noisy if line not in rounded]
                self.assertEqual(removed, ["ROUND_COUNTS_TO = 100", "round_counts_to=ROUND_COUNTS_TO,"])
                self.assertEqual(added, ["add_noise=True,"])


class CompiledRooms(unittest.TestCase):
    def test_each_compute_room_carries_these_scripts_and_its_archive(self):
        # compute version: (script folders, newest first; package edition)
        versions = {1: ([V1], "lookalike_media_v3_compute_v1"), 2: ([V1], "lookalike_media_v3_compute_v1"),
                    3: ([V3, V1], "lookalike_media_v3_compute_v3")}
        for version, (folders, edition) in versions.items():
            elements = compute_room(version)
            with self.subTest(version=version):
                self.assertEqual(static_content(elements["lumq_media_dcr"]),
                                 (BUILD / "resources" / "packages" / f"{edition}.tar.gz").read_bytes())
                for name in PACKAGE_SCRIPTS + VIEWS:
                    element = f"{name}_script" if name.startswith("ingest_") else f"{name}_script.py"
                    folder = next(f for f in folders + [VIEW_FOLDER] if (f / f"{name}_script.py").exists())
                    self.assertEqual(static_content(elements[element]).decode(), script(folder, name), element)


    def test_a_published_room_is_verified_on_retrieval(self):
        retrieve = '{"retrieveDataRoom":{"dataRoomIdHex":""}}'
        for version in (1, 2, 3):
            with self.subTest(version=version):
                text = compute_dcr(version)
                built = unframed(m.compile_lookalike_media_data_room_serialized(text))
                written = json.dumps(json.loads(text), separators=(",", ":"))
                request = m.compile_lookalike_media_request_serialized('{"publishDataRoom":[' + text + ",false,false]}",
                                                                       b"\x00")
                self.assertIn(field(1, built), request)
                self.assertIn(written.encode(), request)
                answer = m.decompile_lookalike_media_response_serialized(
                    retrieve, framed(field(3, field(1, built) + field(3, text.encode()))))
                self.assertEqual(answer, '{"retrieveDataRoom":{"dataRoom":' + written + "}}")
                # The room of the next compute version differs from this one.
                other = compute_dcr(version % 3 + 1)
                mismatch = failure(m.decompile_lookalike_media_response_serialized, retrieve,
                                   framed(field(3, field(1, built) + field(3, other.encode()))))
                self.assertIn("did not reproduce, verification failed", mismatch)


if __name__ == "__main__":
    unittest.main()
