"""Every package edition that a compiler can ask for has a profile under media_package/profiles/,
or is on the one list of editions not yet written (editions_not_yet_written.txt); the list holds
only such editions, so it fails as soon as one of them gets its profile. An edition name is any
string literal of the form "<name>_v<N>" in the library's sources (version tables included), so a misspelt edition fails
here rather than as "not in this build"."""

import os
import pathlib
import re
import unittest

SOURCE = pathlib.Path(os.environ["TESSEL_SOURCE_DIR"])
PROFILES = SOURCE / "media_package" / "profiles"
EDITION_LITERAL = re.compile(r'"([a-z][a-z0-9_]*_v[0-9]+)"')


def asked_for():
    """Edition name -> the source files that name it, comments left out."""
    editions = {}
    sources = (SOURCE / "src" / "tessel").rglob("*")
    for path in sorted(path for path in sources if path.suffix in (".cpp", ".hpp", ".def")):
        for line in path.read_text(encoding="utf-8").splitlines():
            code = line.split("//", 1)[0]
            for name in EDITION_LITERAL.findall(code):
                editions.setdefault(name, []).append(str(path.relative_to(SOURCE)))
    return editions


def not_yet_written():
    lines = (pathlib.Path(__file__).parent / "editions_not_yet_written.txt").read_text(encoding="utf-8").splitlines()
    return [line.strip() for line in lines if line.strip() and not line.startswith("#")]


def has_profile(edition):
    return (PROFILES / f"{edition}.json").is_file()


class PackageEditions(unittest.TestCase):
    def test_the_sources_name_editions(self):
        self.assertIn("media_insights_v0", asked_for())

    def test_every_edition_asked_for_has_a_profile_or_is_listed(self):
        pending = set(not_yet_written())
        for edition, files in sorted(asked_for().items()):
            with self.subTest(edition=edition):
                self.assertTrue(has_profile(edition) or edition in pending,
                                f"{edition} (named in {', '.join(sorted(set(files)))}) has no profile and is not "
                                "in editions_not_yet_written.txt")

    def test_the_list_holds_only_editions_asked_for_and_not_written(self):
        listed = not_yet_written()
        self.assertEqual(len(listed), len(set(listed)), "an edition is listed twice")
        editions = asked_for()
        for edition in listed:
            with self.subTest(edition=edition):
                self.assertFalse(has_profile(edition), f"{edition} has a profile now: remove it from the list")
                self.assertIn(edition, editions, f"no compiler asks for {edition}: remove it from the list")


if __name__ == "__main__":
    unittest.main()
