"""The v2 build of the SQLite media insights package, imported from its built archive: the user
list of a requested audience, which the advertiser's script may have served unpublished."""


import sqlite_activation_cases as activation_tests
from sqlite_media_package import PackageTestCase, import_edition

lumq_v2, _EXTRACTED = import_edition("media_insights_v2")


class BuildTest(PackageTestCase):
    def test_package_is_the_v2_build(self):
        self.assertIs(self.lumq, lumq_v2)
        self.assertTrue(self.lumq.__file__.startswith(_EXTRACTED))


class PublishedRequestedAudienceTest(activation_tests.RequestedAudienceCases):
    """The publisher's requests: only published audiences, as in the earlier builds."""
    require_is_published = True

    def serve(self, **arguments):
        self.lumq.get_activated_audience(require_is_published=self.require_is_published, **arguments)

    def scored_entry(self, audience, rows, population):
        return (audience, rows, population, {"num_audience_users_in_overlap": sum(row[2] for row in rows)})

    def lookalike(self, audience, reach, **extra):
        return super().lookalike(audience, reach, exclude_seed_audience=False, **extra)


class UnpublishedRequestedAudienceTest(PublishedRequestedAudienceTest):
    """The advertiser's requests: every activated audience, published or not."""
    require_is_published = False
    test_refused_requests = None

    def test_unpublished_audiences_are_served(self):
        for published in (True, False):
            with self.subTest(published=published):
                users = self.request({"audience_type": "shoes", "reach": 5, "activation_type": "lookalike"},
                                     [self.lookalike("shoes", 5, is_published=published)])
                self.assertEqual(users, [row[0] for row in activation_tests.scored_rows(500)])

    def test_refused_requests_of_the_advertiser(self):
        cases = [({"audience_type": "shoes", "reach": 6, "activation_type": "lookalike"}, [],
                  "The requested audience 'shoes' is not available"),
                 ({"audience_type": "shoes", "reach": 5, "activation_type": "lookalike"},
                  [{"audience_type": "shoes", "activation_type": "exclusion_targeting"}],
                  "Unknown activation type: 'exclusion_targeting'"),
                 ({"audience_type": "shoes", "reach": None, "activation_type": "exclusion_targeting"}, [],
                  "Unknown activation type: 'exclusion_targeting'")]
        for requested, activated, text in cases:
            with self.subTest(text, requested=requested):
                self.assert_safe_error(text, self.request, requested, activated)
