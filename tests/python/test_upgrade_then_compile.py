"""The upgrade of every family that has one: a room that compiles in its version upgrades to one
that compiles in the latest version, or the upgrade refuses with a text saying so, over the
tests' rooms and seeded random ones (room_samples.py)."""

import json
import unittest

import _tessel_py as m
import room_samples
from data_science_kinds import KINDS
from data_science_rooms import SNOWFLAKE_SPECIFICATIONS, raw_leaf, room
from versions import DATA_SCIENCE_VERSIONS

LATEST = DATA_SCIENCE_VERSIONS[-1]
REFUSAL = f"Failed to upgrade: The room does not compile once upgraded to v{LATEST}: "
COMPILE_PREFIX = "Failed to compile: "


def compile_failure(text):
    try:
        m.compile_data_science_data_room(text)
    except OSError as error:
        return str(error)
    return None


def commit_names(text):
    (document,) = json.loads(text).values()
    return [(c["id"], c["name"]) for c in document.get("interactive", {}).get("commits", [])]


class DataScience(unittest.TestCase):
    def check_samples(self, samples, expected_refusal=None):
        """Upgrades every sample that compiles and compiles the result; returns how many compiled.
        `expected_refusal(label)` gives the latest version's compile failure that the upgrade of
        a sample must refuse with, or None; without it any refusal of the upgrade's form passes."""
        compiled = 0
        for label, version, text in samples:
            if compile_failure(text) is not None:
                continue
            compiled += 1
            with self.subTest(label=label, version=version):
                refusal = expected_refusal(label) if expected_refusal else None
                try:
                    upgraded = m.upgrade_data_science_data_room_to_latest(text)
                except OSError as error:
                    if not expected_refusal:
                        self.assertTrue(str(error).startswith(REFUSAL), error)
                    elif refusal is None:
                        self.fail(f"refused: {error}")
                    else:
                        self.assertEqual(str(error), REFUSAL + refusal)
                    continue
                self.assertIsNone(refusal)
                self.assertIsNone(compile_failure(upgraded))
                self.assertEqual(commit_names(upgraded), commit_names(text))
        return compiled

    def test_every_kind_of_every_version(self):
        # A kind refuses to upgrade exactly where the latest version refuses to compile it.
        latest_failures = {}
        for name, (_, build) in KINDS.items():
            failure = compile_failure(room(LATEST, [raw_leaf("r", "R")] + build(LATEST),
                                           specifications=SNOWFLAKE_SPECIFICATIONS))
            latest_failures[name] = failure and failure.removeprefix(COMPILE_PREFIX)
        self.assertEqual(sorted(name for name, failure in latest_failures.items() if failure),
                         ["post", "table of an unknown static enclave"])
        self.check_samples(room_samples.matrix_rooms(),
                           lambda label: latest_failures[label.rsplit(" (", 1)[0]])

    def test_rooms_of_every_kind(self):
        samples = list(room_samples.every_kind_rooms())
        self.assertEqual(self.check_samples(samples), len(samples))

    def test_random_rooms(self):
        self.assertGreater(self.check_samples(room_samples.random_data_science_rooms()), room_samples.RANDOM_ROOMS // 2)


class MediaFamilies(unittest.TestCase):
    def check_samples(self, samples, compile_room, upgrade):
        compiled = 0
        for label, version, text in samples:
            try:
                compile_room(text)
            except OSError:
                continue
            compiled += 1
            with self.subTest(label=label, version=version):
                upgraded = upgrade(text)
                try:
                    compile_room(upgraded)
                except OSError as error:
                    self.fail(f"the upgraded room does not compile: {error}")
        return compiled

    def test_media_insights(self):
        samples = room_samples.media_insights_rooms()
        self.assertGreater(self.check_samples(samples, m.compile_media_insights_dcr_serialized,
                                              m.upgrade_media_insights_dcr_to_latest), len(samples) // 2)

    def test_kd_media(self):
        samples = room_samples.kd_media_rooms()
        self.assertGreater(self.check_samples(samples, m.compile_kd_media_dcr_serialized,
                                              m.upgrade_kd_media_dcr_to_latest), len(samples) // 2)


if __name__ == "__main__":
    unittest.main()
