"""The run scripts of KD media compute v1 that differ from v0's: the four audience user-list
downloads, which refuse an advertiser target in a room without remarketing. Read from the
assembled resources of the build, compared with v0's and run under a stand-in package."""

import difflib
import json
import os
import pathlib
import sys
import unittest

from static_checks import check_python_source

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "package"))
from runner import Sandbox, stand_in_package_archive  # noqa: E402

RESOURCES = pathlib.Path(os.environ["TESSEL_BUILD_DIR"]) / "resources" / "kd_media"
DOWNLOADS = {"get_audience_user_list_for_publisher": "generate_audience.json",
             "get_audience_user_list_for_publisher_lal": "lal_audience.json",
             "get_audience_user_list_for_advertiser": "generate_audience.json",
             "get_audience_user_list_for_advertiser_lal": "lal_audience.json"}
REFUSAL = "Target audience is of type advertiser, but remarketing is not allowed in this DCR"
LAL_REASON = "        # A user could maliciously construct lookalike payloads that point to a remarketing audience.\n"
ADDED = ['        if not config.enable_remarketing and requested_audience.is_target_audience_advertiser:\n',
         '            raise lumq.MediaDcrError.from_safe(\n',
         f'                "{REFUSAL}"\n',
         '            )\n']


def script(version, node):
    return (RESOURCES / version / (node + ".py")).read_text(encoding="utf-8")


# The package names the download scripts use. Looking up the target's kind leaves a mark in
# /output, so that a test sees whether the script asked for it.
STAND_IN_PACKAGE = b"""import contextlib
import json
import pathlib
import types

from quarlex_util.error import SafeError


class MediaDcrError(SafeError):
    def __init__(self, text):
        super().__init__(text)
        self.text = text

    def safe_str(self):
        return self.text

    @classmethod
    def from_safe(cls, text):
        return cls(text)


def load_config(path):
    values = json.loads(pathlib.Path(path).read_text())
    return types.SimpleNamespace(enable_remarketing=values["enableRemarketing"])


class RequestedAudience:
    def __init__(self, values):
        self.values = values

    @property
    def is_target_audience_advertiser(self):
        pathlib.Path("/output/kind_looked_up").write_text("yes")
        return self.values["kind"] == "advertiser"


def load_requested_audience(path):
    with open(path) as payload:
        return RequestedAudience(json.load(payload))


@contextlib.contextmanager
def spark_session(input_files):
    yield "session"


def get_activated_audience(requested_audience, audience_user_list_path, audiences_json_path, temp_dir, output_dir,
                           require_is_published, ss):
    pathlib.Path(output_dir, "activated.json").write_text(json.dumps(require_is_published))
"""


class DownloadScripts(unittest.TestCase):
    def test_v1_adds_the_refusal_to_v0s_text_and_changes_nothing_else(self):
        for node in DOWNLOADS:
            with self.subTest(node=node):
                v0, v1 = script("v0", node), script("v1", node)
                check_python_source(self, v1, node)
                changes = [line for line in difflib.ndiff(v0.splitlines(True), v1.splitlines(True))
                           if line[:1] in "+-"]
                reason = ["+ " + LAL_REASON] if node.endswith("_lal") else []
                self.assertEqual(changes, ["-         lumq.load_config(CONFIG_PATH)\n",
                                           "+         config = lumq.load_config(CONFIG_PATH)\n"]
                                 + reason + ["+ " + line for line in ADDED])

    def test_an_advertiser_target_is_refused_only_without_remarketing(self):
        cases = [  # remarketing, target kind, refused, kind looked up
            (False, "advertiser", True, True),
            (False, "rulebased", False, True),
            (False, "lookalike", False, True),
            (True, "advertiser", False, False),
        ]
        for node, payload in DOWNLOADS.items():
            for remarketing, kind, refused, looked_up in cases:
                with self.subTest(node=node, remarketing=remarketing, kind=kind), Sandbox() as sandbox:
                    sandbox.add_input("lumq_media_dcr.tar.gz", stand_in_package_archive(STAND_IN_PACKAGE))
                    sandbox.add_input("config.json", json.dumps({"enableRemarketing": remarketing}))
                    sandbox.add_input(payload, json.dumps({"kind": kind}))
                    run = sandbox.run(script("v1", node))
                    self.assertEqual((sandbox.output / "kind_looked_up").exists(), looked_up)
                    if refused:
                        self.assertEqual(run.returncode, 1)
                        self.assertIn("SafeError: " + REFUSAL, run.stderr)
                        self.assertFalse((sandbox.output / "activated.json").exists())
                    else:
                        self.assertEqual(run.returncode, 0, run.stderr)
                        published = json.loads((sandbox.output / "activated.json").read_text())
                        self.assertEqual(published, "publisher" in node)


if __name__ == "__main__":
    unittest.main()
