"""The SQLite media insights package's audience activation: the available audiences, the activated
lookalike audiences cut from the scored users and the user list of a requested audience."""

import sqlite3

from sqlite_activation_cases import ActivationTestCase, RequestedAudienceCases, scored_rows


class AvailableAudiencesTest(ActivationTestCase):
    def test_reach_levels_and_sizes(self):
        # scored users of a population of 10,000 -> (highest reach, its size, size at reach 1)
        cases = [(3000, (30, 3000, 100)), (2900, (29, 2900, 100)), (2960, (30, 2960, 100)), (0, None)]
        for count, expected in cases:
            with self.subTest(count=count):
                audiences = self.available(self.scored(("shoes", scored_rows(count), 10000)))
                if expected is None:
                    self.assertEqual(audiences, [])
                    continue
                self.assertEqual([a["reach"] for a in audiences], list(range(1, expected[0] + 1)))
                self.assertEqual((audiences[-1]["size"], audiences[0]["size"]), expected[1:])
                self.assertEqual(audiences[0], {"audience_type": "shoes", "reach": 1, "activation_type": "lookalike",
                                                "size": 100})

    def test_lookalike_entries_come_before_the_retarget_ones(self):
        overlap = self.tmp / "overlap.db"
        with sqlite3.connect(overlap) as connection:
            connection.execute("CREATE TABLE overlap_statistics (audience_type TEXT, advertiser_size, overlap_size)")
            connection.executemany("INSERT INTO overlap_statistics VALUES (?, ?, ?)",
                                   [("zebra", 500, 0), ("cars", 900, 160)])
        audiences = self.available(self.scored(("shoes", scored_rows(200), 10000)), overlap, retargeting=True)
        self.assertEqual([(a["audience_type"], a["reach"], a["activation_type"], a["size"]) for a in audiences],
                         [("shoes", 1, "lookalike", 100), ("shoes", 2, "lookalike", 200),
                          ("cars", None, "retarget", 160), ("zebra", None, "retarget", 0)])
        self.assertEqual(self.available(None, overlap, lookalike=False, retargeting=True), audiences[2:])

    def test_missing_inputs(self):
        cases = [({"lookalike": False}, "This data room was not configured to support any activation scheme"),
                 ({}, "No input directory with scored users specified"),
                 ({"lookalike": False, "retargeting": True}, "No overlap statistics available as input")]
        for arguments, text in cases:
            with self.subTest(text):
                self.assert_safe_error(text, self.available, **arguments)


class ActivatedAudiencesTest(ActivationTestCase):
    def test_lists_cut_from_the_best_scored_users(self):
        scored = self.scored(("shoes", scored_rows(2960), 10000), ("cars", scored_rows(500), 10000))
        activated = [self.lookalike("shoes", 10), {"audience_type": "cars", "activation_type": "retarget"},
                     self.lookalike("shoes", 10), self.lookalike("cars", 2), self.lookalike("shoes", 30)]
        with self.assertLogs("lumq-media-dcr", "WARNING") as logs:
            output, created = self.activate(scored, activated)
        self.assertEqual([r.getMessage() for r in logs.records],
                         ["Trying to select 3000 users while only 2960 exist, will select all 2960 users."])
        # The repeated entry uses up its position: the files are numbered with a gap.
        self.assertEqual(created, [
            {"audience_type": "shoes", "reach": 10, "num_users": 1000, "users_file": "users_0.csv"},
            {"audience_type": "cars", "reach": 2, "num_users": 200, "users_file": "users_2.csv"},
            {"audience_type": "shoes", "reach": 30, "num_users": 2960, "users_file": "users_3.csv"}])
        self.assertEqual(self.users(output, "users_0.csv"), [row[0] for row in scored_rows(1000)])
        self.assertEqual(len(self.users(output, "users_3.csv")), 2960)
        self.assertFalse((output / "users_1.csv").exists())

    def test_without_lookalike_entries_the_list_is_empty(self):
        _, created = self.activate(self.scored(("shoes", scored_rows(10), 100)), [])
        self.assertEqual(created, [])

    def test_refused_entries(self):
        scored = self.scored(("shoes", scored_rows(10), 100))
        self.assert_safe_error("No set of scored users exists for requested audience type 'cars'", self.activate,
                               scored, [self.lookalike("cars", 1)])
        with self.assertRaisesRegex(AssertionError, r"Reach value '101' must be within \[0, 100\]"):
            self.activate(scored, [self.lookalike("shoes", 101)])


class RequestedAudienceTest(RequestedAudienceCases):
    """The user list of a requested audience, as every build serves it."""
