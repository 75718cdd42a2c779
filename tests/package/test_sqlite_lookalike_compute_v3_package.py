"""The lookalike package of compute v3, imported from its archive: the insights with Laplace noise
drawn from a generator seeded by the running task, the thresholds applied to the drawn values, the
publisher total in overlap.json, and exact counts when noise is switched off."""

import os
import unittest
from unittest import mock

from result_hash import RESULT_HASH_HASH
from sqlite_lookalike_compute import Room, users
from sqlite_lookalike_package import use_built_edition

use_built_edition("lookalike_media_v3_compute_v3")


def without_ids(segments):
    return [(a["audience_type"], [(g["columns"], g["rows"]) for g in a["aggregations"]]) for a in segments["audiences"]]


class NoisyInsights(Room):
    SETTINGS = dict(round_floats_to=3, min_postmatch_postround_segment_size=100, min_overlap_size_in_statistics=150,
                    drop_na_segments=True, store_results_as_csv=False)

    def setUp(self):
        super().setUp()
        publisher = users(300)
        # "big" overlaps with 200 publisher users; each "tiny_N" has one member that nobody matches.
        self.ingest(matching=[(u, f"m{u}") for u in publisher],
                    audiences=[(f"m{u}", "big") for u in publisher[:200]] + [(f"x{n}", f"tiny_{n:02}") for n in range(20)],
                    segments=[(u, "news") for u in publisher])
        environment = mock.patch.dict(os.environ, {"RESULT_HASH_HASH": RESULT_HASH_HASH})
        environment.start()
        self.addCleanup(environment.stop)

    def test_the_same_task_draws_the_same_noise(self):
        overlap, segments = self.insights(add_noise=True)
        self.assertEqual(list(overlap), ["overlap_statistics", "total_publisher"])
        self.assertEqual(self.insights(add_noise=True)[0], overlap)
        self.assertEqual(without_ids(self.insights(add_noise=True)[1]), without_ids(segments))
        statistics = overlap["overlap_statistics"]
        self.assertLess(abs(statistics[0]["overlap_size"] - 200), 100)
        tiny = statistics[1:]
        self.assertTrue(all(e["advertiser_size"] >= 0 for e in tiny))
        self.assertIn(0, [e["advertiser_size"] for e in tiny])
        # A reported overlap is never below the minimum.
        self.assertTrue(all(e["overlap_size"] in (0,) or e["overlap_size"] >= 150 for e in statistics))
        os.environ["RESULT_HASH_HASH"] = "01" + RESULT_HASH_HASH[2:]
        self.assertNotEqual(self.insights(add_noise=True)[0], overlap)

    def test_exact_counts_without_noise(self):
        overlap, segments = self.insights(add_noise=False)
        self.assertEqual(overlap["total_publisher"], 300)
        self.assertEqual(overlap["overlap_statistics"][0], {"audience_type": "big", "advertiser_size": 200,
                                                             "overlap_size": 200})
        self.assertEqual(segments["audiences"][0]["aggregations"][0]["rows"], [["news", 1.0, 1.0, 1.0, 300, 200]])

    def test_the_task_hash_is_required(self):
        del os.environ["RESULT_HASH_HASH"]
        for add_noise in (True, False):
            with self.subTest(add_noise=add_noise), self.assertRaises(KeyError):
                self.insights(add_noise=add_noise)
        self.assertFalse((self.out["insights"] / "overlap.json").exists())


if __name__ == "__main__":
    unittest.main()
