"""The base of the SQLite media package's activation tests and the requested-audience cases that
later builds run again with their own arguments."""

import json

import lookalike_fixtures as fixtures
from sqlite_media_package import PackageTestCase


def scored_rows(count, seed_users=0):
    """(user, score, in_overlap) in descending score; the first `seed_users` rows are seed users."""
    return [(f"u{i:05d}", round(1 - i / (count + 1), 6), int(i < seed_users)) for i in range(count)]


class ActivationTestCase(PackageTestCase):
    """Shared by both builds; `scored_entry` adds what a build's scored users entry holds."""

    def scored_entry(self, audience, rows, population):
        return (audience, [row[:2] for row in rows], population, {})

    def scored(self, *entries):
        folder = self.tmp / "scored"
        folder.mkdir(exist_ok=True)
        return fixtures.scored_users_dir(folder, [self.scored_entry(*entry) for entry in entries])

    def available(self, scored_dir=None, overlap_path=None, lookalike=True, retargeting=False):
        self.lumq.compute_available_audiences(output_dir=str(self.tmp), scored_users_dir=scored_dir and str(scored_dir),
                                              overlap_path=overlap_path and str(overlap_path),
                                              enable_lookalike=lookalike, enable_retargeting=retargeting)
        return json.loads((self.tmp / "available_audiences.json").read_text())["available_audiences"]

    def activate(self, scored_dir, activated):
        path = self.tmp / "activated_audiences.json"
        path.write_text(json.dumps({"activated_audiences": activated, "advertiser_manifest_hash": "00"}))
        output = self.tmp / "lists"
        output.mkdir(exist_ok=True)
        self.lumq.create_activated_audiences(output_dir=str(output), scored_users_dir=str(scored_dir),
                                             activated_audiences_path=str(path))
        return output, json.loads((output / "activated_audience_users.json").read_text())["activated_audiences"]

    def lookalike(self, audience, reach, **extra):
        return {"audience_type": audience, "activation_type": "lookalike", "reach": reach, "is_published": True,
                **extra}

    def users(self, folder, name):
        return (folder / name).read_text().split()

    def assert_safe_error(self, text, call, *args, **kwargs):
        with self.assertRaises(self.lumq.MediaDcrError) as raised:
            call(*args, **kwargs)
        self.assertEqual(raised.exception.safe_str(), text)


class RequestedAudienceCases(ActivationTestCase):
    def serve(self, **arguments):
        """The build's `get_activated_audience`, with the arguments every build takes."""
        self.lumq.get_activated_audience(**arguments)

    def request(self, requested, activated, remove_list=False):
        scored = self.scored(("shoes", scored_rows(1000), 10000))
        lists, _ = self.activate(scored, [self.lookalike("shoes", 5)])
        if remove_list:
            (lists / "users_0.csv").unlink()
        (self.tmp / "activated_audiences.json").write_text(json.dumps({"activated_audiences": activated}))
        output = self.tmp / "audience_users.csv"
        self.serve(
            requested_audience=self.lumq.RequestedAudience(**requested),
            activated_audiences_path=str(self.tmp / "activated_audiences.json"), lookalike_audiences_dir=str(lists),
            overlap_db_path=str(self.tmp / "overlap.db"),
            lookalike_audiences_config_path=str(lists / "activated_audience_users.json"),
            output_csv_path=str(output), output_dir=str(self.tmp))
        return output.read_text().split()

    def test_published_lookalike_audience_is_served(self):
        users = self.request({"audience_type": "shoes", "reach": 5, "activation_type": "lookalike"},
                             [self.lookalike("shoes", 5)])
        self.assertEqual(users, [row[0] for row in scored_rows(500)])

    def test_published_audience_without_its_list(self):
        with self.assertRaises(self.lumq.MediaDcrError) as raised:
            self.request({"audience_type": "shoes", "reach": 5, "activation_type": "lookalike"},
                         [self.lookalike("shoes", 5)], remove_list=True)
        self.assertRegex(raised.exception.safe_str(),
                         r"^No file '.*users_0.csv' containing the requested audience users$")

    def test_refused_requests(self):
        published = [self.lookalike("shoes", 5), {"audience_type": "cars", "activation_type": "retarget",
                                                  "is_published": False}]
        cases = [
            ({"audience_type": "shoes", "reach": 6, "activation_type": "lookalike"}, published,
             "The requested audience 'shoes' is not available"),
            ({"audience_type": "shoes", "reach": 5, "activation_type": "lookalike"},
             [{**published[0], "is_published": False}], "The requested audience 'shoes' is not available"),
            ({"audience_type": "shoes", "reach": 5, "activation_type": "lookalike"},
             [{k: v for k, v in published[0].items() if k != "is_published"}],
             "The requested audience 'shoes' is not available"),
            ({"audience_type": "cars", "reach": None, "activation_type": "retarget"}, published,
             "The requested audience 'cars' is not available"),
            ({"audience_type": "cars", "reach": None, "activation_type": "other"}, published,
             "Unknown activation type: 'other'"),
            ({"audience_type": "shoes", "reach": 5, "activation_type": "lookalike"},
             published + [{"audience_type": "x", "activation_type": "email"}], "Unknown activation type: 'email'"),
        ]
        for requested, activated, text in cases:
            with self.subTest(text, requested=requested):
                self.assert_safe_error(text, self.request, requested, activated)
