"""The package archives: reproducible builds, the layout their profiles fix (read back with
tarfile and a plain gzip header parse), the overlay relations, the pack tool's refusals and
the static checks of every package module."""

import ast
import copy
import dataclasses
import gzip
import io
import json
import os
import pathlib
import shutil
import struct
import subprocess
import tarfile
import tempfile
import time
import unittest

from editions import EXTRACT, FIXTURE, PACK_PYTHON, PACK_TOOL, SOURCE, all_editions, fixture_edition, pack_edition

HARNESS = pathlib.Path(__file__).resolve().parent / "harness"
MAGIC = {"ustar": b"ustar\x0000", "pax": b"ustar\x0000", "gnu": b"ustar  \x00"}

# Per edition, the members whose content is not the base tree's (the relations the editions'
# descriptions state, e.g. "15 of 18 entries equal"). Every edition needs its row.
CHANGED_FROM_BASE = {
    # Every SQLite edition takes its database access (db, sql, error) from the overlay shared by both
    # SQLite generations.
    "media_insights_v0": ["lumq_media_dcr/db.py", "lumq_media_dcr/error.py", "lumq_media_dcr/sql.py"],
    # Media insights v1: the option to hide absolute values, and lookalike audiences that know their seed users.
    "media_insights_v1": ["lumq_media_dcr/activation.py", "lumq_media_dcr/config.py", "lumq_media_dcr/db.py",
                         "lumq_media_dcr/error.py", "lumq_media_dcr/insights.py", "lumq_media_dcr/overlap.py",
                         "lumq_media_dcr/score_users.py", "lumq_media_dcr/sql.py"],
    # Media insights v2: those of v1, and user lists that the caller may serve unpublished.
    "media_insights_v2": ["lumq_media_dcr/activation.py", "lumq_media_dcr/config.py", "lumq_media_dcr/db.py",
                         "lumq_media_dcr/error.py", "lumq_media_dcr/insights.py", "lumq_media_dcr/overlap.py",
                         "lumq_media_dcr/score_users.py", "lumq_media_dcr/sql.py"],
    # Media insights v3, also the package of data lab v3 and v4: exclusion targeting, hold-out sets and
    # several model types, ROC curves with their reach, available audiences by activation type, and the
    # data lab statistics on Spark.
    "media_insights_v3": ["lumq_media_dcr/__init__.py", "lumq_media_dcr/activation.py", "lumq_media_dcr/config.py",
                         "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/db.py", "lumq_media_dcr/error.py",
                         "lumq_media_dcr/exclusion_targeting.py", "lumq_media_dcr/insights.py",
                         "lumq_media_dcr/model_quality.py", "lumq_media_dcr/overlap.py",
                         "lumq_media_dcr/score_users.py", "lumq_media_dcr/sql.py"],
    # The Spark package: media insights v5, also the package of data lab v6 to v10 (edition data_lab_v6),
    # with the data lab statistics that every build of them lists and the shared logger without the
    # memory in debug lines.
    "media_insights_v5": ["lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py"],
    "data_lab_v6": ["lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py"],
    # Media insights v4, also the package of data lab v5 (edition data_lab_v5): the build's switches (seed
    # audience sizes of the top list, nearest neighbours scored on the feature frame, matchable users
    # counted once per users row in the statistics).
    "media_insights_v4": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py",
                        "lumq_media_dcr/logger.py"],
    "data_lab_v5": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py",
                  "lumq_media_dcr/logger.py"],
    # The KD media generation (data lab v11 to v15 carry its releases too): v1 on tells advertiser
    # targets apart; v7 and the data labs open their Spark session without sizing it from the inputs;
    # the data labs' logger is set up at import, at level INFO, on standard output, and their config
    # sets the statistics of the later data labs (and, from v13, the import of the API package's result
    # models); v4 to v7 write a dataset metadata file beside every dataset. Every one lists the data lab
    # statistics module that the other generations list too, and sets the shared logger to a fixed level.
    "kd_media_v0": ["lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py"],
    "kd_media_v1": ["lumq_media_dcr/audience.py", "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py"],
    "kd_media_v2": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py"],
    "kd_media_v3": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py"],
    "kd_media_v4": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py",
                    "lumq_media_dcr/utils.py"],
    "kd_media_v5": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py",
                    "lumq_media_dcr/utils.py"],
    "kd_media_v6": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py",
                    "lumq_media_dcr/utils.py"],
    "kd_media_v7": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py",
                    "lumq_media_dcr/spark.py", "lumq_media_dcr/utils.py"],
    "data_lab_v11": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py",
                     "lumq_media_dcr/spark.py"],
    "data_lab_v13": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py",
                     "lumq_media_dcr/spark.py"],
    "data_lab_v15": ["lumq_media_dcr/config.py", "lumq_media_dcr/data_lab/__init__.py", "lumq_media_dcr/logger.py",
                     "lumq_media_dcr/spark.py"],
    "data_lab_api_v13": [],
    "lookalike_media_v0": ["lumq_media_dcr/db.py", "lumq_media_dcr/error.py", "lumq_media_dcr/sql.py"],
    # Lookalike media v1 carries build 0.2.0: empty demographics as missing, no overlap statistics in the
    # basic overlap, insights with rounded shares and suppressed small groups.
    "lookalike_media_v1": ["lumq_media_dcr/db.py", "lumq_media_dcr/error.py", "lumq_media_dcr/ingest.py",
                          "lumq_media_dcr/insights.py", "lumq_media_dcr/insights_pandas.py",
                          "lumq_media_dcr/overlap.py", "lumq_media_dcr/sql.py", "pyproject.toml", "PKG-INFO"],
    # Lookalike media v2 carries build 0.3.0: those of 0.2.0, with the audiences ingested apart from the
    # matching ids into coded databases, the overlap and insights reading them, and the number of
    # relevant publisher users rounded like every other count.
    # The lookalike package of compute v1 and v2 on the SQLite media insights generation: its own top level,
    # insights rounded to buckets and computed over the advertiser's audiences, the overlap of relevant users,
    # and scoring with the activated audiences cut from it. Compute v3 adds noise to the insights' counts.
    "lookalike_media_v3_compute_v1": ["lumq_media_dcr/__init__.py", "lumq_media_dcr/sql.py", "lumq_media_dcr/overlap.py",
                                      "lumq_media_dcr/db.py", "lumq_media_dcr/score_users.py",
                                      "lumq_media_dcr/insights.py", "lumq_media_dcr/error.py"],
    "lookalike_media_v3_compute_v3": ["lumq_media_dcr/__init__.py", "lumq_media_dcr/sql.py", "lumq_media_dcr/overlap.py",
                                      "lumq_media_dcr/db.py", "lumq_media_dcr/score_users.py",
                                      "lumq_media_dcr/insights.py", "lumq_media_dcr/error.py"],
    "lookalike_media_v2": ["lumq_media_dcr/db.py", "lumq_media_dcr/error.py", "lumq_media_dcr/ingest.py",
                          "lumq_media_dcr/insights.py", "lumq_media_dcr/insights_pandas.py",
                          "lumq_media_dcr/overlap.py", "lumq_media_dcr/sql.py", "pyproject.toml", "PKG-INFO"],
    "plain": ["lumq_fixture/count.py"],
    "gnu_order": [],
    "sdist": [],
}


def pack_with_tool(root, profile_path, output):
    subprocess.run([PACK_PYTHON, str(PACK_TOOL), str(root), str(profile_path), str(output)], check=True)
    return pathlib.Path(output).read_bytes()


def gzip_header(data):
    """(flags, mtime, extra flags, os byte, stored name or '') of a gzip member."""
    assert data[:3] == b"\x1f\x8b\x08"
    flags, mtime, extra, os_byte = data[3], struct.unpack("<I", data[4:8])[0], data[8], data[9]
    name = data[10:data.index(b"\0", 10)].decode("latin-1") if flags & 0x08 else ""
    return flags, mtime, extra, os_byte, name


class ReproducibleBuildTest(unittest.TestCase):
    def test_two_builds_give_the_bytes_the_build_embedded(self):
        editions = list(all_editions())
        self.assertTrue(editions)
        with tempfile.TemporaryDirectory() as tmp:
            for edition in editions:
                with self.subTest(edition.name):
                    first = pack_with_tool(edition.root, edition.profile_path, f"{tmp}/first")
                    second = pack_with_tool(edition.root, edition.profile_path, f"{tmp}/second")
                    self.assertEqual(first, second)
                    self.assertEqual(edition.archive.read_bytes(), first)

    def test_source_file_times_and_modes_do_not_reach_the_archive(self):
        edition = fixture_edition("plain")
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp) / "fixture"
            shutil.copytree(FIXTURE, root)
            later = time.time() + 86400
            for path in root.rglob("*"):
                os.utime(path, (later, later))
                os.chmod(path, 0o755 if path.is_dir() else 0o600)
            repacked = pack_with_tool(root, root / "profiles" / "plain.json", f"{tmp}/plain.tar.gz")
        self.assertEqual(repacked, edition.archive.read_bytes())


class MissingArchiveTest(unittest.TestCase):
    def test_an_archive_not_built_says_what_builds_it(self):
        # As after scripts/example, whose build of the module alone packs no fixture edition.
        with tempfile.TemporaryDirectory() as tmp:
            missing = pathlib.Path(tmp) / "plain.tar.gz"
            edition = dataclasses.replace(fixture_edition("plain"), output=missing)
            with self.assertRaises(FileNotFoundError) as raised:
                edition.archive.read_bytes()
        self.assertEqual(str(raised.exception),
                         f"{missing} is missing: run scripts/build normal, which builds the packages that the tests load")


class ArchiveLayoutTest(unittest.TestCase):
    def test_members_order_and_header_fields_are_the_profiles(self):
        for edition in all_editions():
            with self.subTest(edition.name):
                data = edition.archive.read_bytes()
                tar_profile, gzip_profile = edition.profile["tar"], edition.profile["gzip"]
                flags, mtime, extra, os_byte, name = gzip_header(data)
                self.assertEqual((mtime, os_byte, name),
                                 (gzip_profile["mtime"], gzip_profile["os"], gzip_profile["name"]))
                self.assertEqual(flags & ~0x08, 0, "no comment, extra field or header CRC")
                raw = gzip.decompress(data)
                with tarfile.open(fileobj=io.BytesIO(raw), mode="r:") as tar:
                    members = tar.getmembers()
                prefix = edition.profile["prefix"]
                self.assertEqual([m.name for m in members], [prefix + m for m in edition.profile["members"]])
                self.assertFalse([m.name for m in members if "quarlex_util" in m.name], "the platform's module")
                for member in members:
                    self.assertTrue(member.isreg(), member.name)
                    self.assertEqual(member.mode, int(tar_profile["mode"], 8), member.name)
                    self.assertEqual((member.uid, member.gid, member.uname, member.gname, member.mtime),
                                     (tar_profile["uid"], tar_profile["gid"], tar_profile["uname"],
                                      tar_profile["gname"], tar_profile["mtime"]), member.name)
                    self.assertEqual(raw[member.offset + 257:member.offset + 265], MAGIC[tar_profile["format"]])
                last = members[-1]
                end = last.offset_data + -(-last.size // 512) * 512
                self.assertEqual(raw[end:], b"\0" * len(raw[end:]))
                if tar_profile["pad_to_record"]:
                    self.assertEqual(len(raw) % 10240, 0)
                    self.assertGreaterEqual(len(raw) - end, 1024)
                else:
                    self.assertEqual(len(raw) - end, 1024, "two zero blocks and nothing after them")

    def test_unpacks_to_the_prefix_folder_only(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, top in (("plain", ["lumq_fixture"]), ("sdist", ["lumq_fixture-0.1.0"])):
                with tarfile.open(fixture_edition(name).archive) as tar:
                    tar.extractall(f"{tmp}/{name}", **EXTRACT)
                self.assertEqual(sorted(os.listdir(f"{tmp}/{name}")), top)


class OverlayTest(unittest.TestCase):
    def test_members_differ_from_the_base_exactly_where_the_edition_says(self):
        for edition in all_editions():
            with self.subTest(edition.name):
                self.assertIn(edition.name, CHANGED_FROM_BASE, "state which members the edition changes")
                with tarfile.open(edition.archive) as tar:
                    contents = {m.name[len(edition.profile["prefix"]):]: tar.extractfile(m).read()
                                for m in tar.getmembers()}
                changed = [m for m, content in contents.items()
                           if not edition.base_file(m).is_file() or edition.base_file(m).read_bytes() != content]
                self.assertEqual(changed, CHANGED_FROM_BASE[edition.name])
                for member in changed:
                    self.assertTrue(edition.overlays_holding(member) or member in edition.profile["settings"], member)

    def test_no_overlay_file_repeats_its_base(self):
        for edition in all_editions():
            for overlay in edition.profile["overlays"]:
                folder = edition.root / "overlays" / overlay
                for path in folder.rglob("*"):
                    base = edition.base_file(str(path.relative_to(folder)))
                    if path.is_file() and base.is_file():
                        self.assertNotEqual(path.read_bytes(), base.read_bytes(), f"{overlay}: {path.name}")


class SqliteAccessTest(unittest.TestCase):
    def test_both_sqlite_generations_carry_one_access_layer(self):
        """One `execute` signature and one shell path guard: the same db, sql and error modules in every
        SQLite edition, taken from the shared overlay and replaced by no later one."""
        shared = {}
        for edition in all_editions():
            if not edition.profile["base"].startswith("sqlite_"):
                continue
            with self.subTest(edition.name), tarfile.open(edition.archive) as tar:
                for module in ("db.py", "sql.py", "error.py"):
                    member = f"lumq_media_dcr/{module}"
                    self.assertEqual(edition.overlays_holding(member), ["sqlite_access"])
                    content = tar.extractfile(edition.profile["prefix"] + member).read()
                    self.assertEqual(shared.setdefault(module, content), content)
        self.assertEqual(len(shared), 3)


class SharedBytesTest(unittest.TestCase):
    def test_a_same_as_profile_is_the_other_editions_profile(self):
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copy(FIXTURE / "profiles" / "plain.json", f"{tmp}/plain.json")
            for name, other in (("alias", "plain"), ("alias_of_alias", "alias")):
                pathlib.Path(f"{tmp}/{name}.json").write_text(json.dumps({"same_as": other}))
            self.assertEqual(pack_edition.load_profile(f"{tmp}/alias.json"),
                             pack_edition.load_profile(f"{tmp}/plain.json"))
            with self.assertRaisesRegex(pack_edition.PackError, "itself another edition's second name"):
                pack_edition.load_profile(f"{tmp}/alias_of_alias.json")

    def test_editions_that_share_bytes(self):
        archives = {e.name: e.archive.read_bytes() for e in all_editions()}
        for group in (["kd_media_v2", "kd_media_v3"], ["kd_media_v4", "kd_media_v5", "kd_media_v6"],
                      ["data_lab_v13", "data_lab_v15"]):
            self.assertEqual(len({archives[name] for name in group}), 1, group)
        self.assertEqual(len({archives[name] for name in ("kd_media_v0", "kd_media_v1", "kd_media_v2", "kd_media_v4",
                                                           "kd_media_v7", "data_lab_v11", "data_lab_v13")}), 7)


class KdMediaLayoutTest(unittest.TestCase):
    def test_the_kd_media_generations_layouts(self):
        later_order = ["activation", "audience", "config", "data_attributes", "data_lab/__init__", "error",
                       "estimate_audience_size", "helper", "howso_model", "ingest", "__init__", "insights_pandas",
                       "insights", "logger", "lookalike_audience_statistics", "model_quality", "overlap",
                       "relevant_users", "rounding", "score_users", "segmentation", "spark", "timing", "utils",
                       "versions"]
        cases = {  # edition: (members, in byte order, owner ids and names)
            "kd_media_v0": (24, True, (0, 0, "root", "wheel")), "kd_media_v1": (24, True, (0, 0, "root", "wheel")),
            "kd_media_v2": (25, True, (0, 0, "root", "wheel")), "kd_media_v4": (25, False, (0, 0, "root", "wheel")),
            "kd_media_v7": (25, False, (0, 0, "root", "wheel")), "data_lab_v11": (25, True, (0, 0, "root", "wheel")),
            "data_lab_v13": (25, False, (501, 20, "root", "root"))}
        editions = {e.name: e for e in all_editions()}
        for name, (count, in_byte_order, owners) in cases.items():
            with self.subTest(edition=name):
                profile = editions[name].profile
                members = profile["members"]
                self.assertEqual(len(members), count)
                self.assertEqual(members == sorted(members, key=str.encode), in_byte_order)
                tar = profile["tar"]
                self.assertEqual((tar["format"], tar["uid"], tar["gid"], tar["uname"], tar["gname"]),
                                 ("ustar",) + owners)
        self.assertEqual(editions["kd_media_v4"].profile["members"], [f"lumq_media_dcr/{m}.py" for m in later_order])
        b_order = editions["data_lab_v13"].profile["members"]
        self.assertEqual(sorted(b_order, key=str.encode), editions["data_lab_v11"].profile["members"])
        self.assertEqual([m for m in b_order if "insights" in m],
                         ["lumq_media_dcr/insights_pandas.py", "lumq_media_dcr/insights.py"])


class PackRefusalTest(unittest.TestCase):
    def test_profiles_that_do_not_describe_an_edition_are_refused(self):
        good = fixture_edition("plain").profile
        members = good["members"]
        cases = [
            ("members", members + ["lumq_fixture/missing.py"], "no file for member"),
            ("members", members + members[:1], "listed twice"),
            ("members", ["../tiny/lumq_fixture/seed.py"], "leaves the tree"),
            ("members", [m for m in members if not m.endswith("count.py")], "overlay files that no member names"),
            ("overlays", ["missing"], "no overlay"),
            ("base", "missing", "no base tree"),
            ("borrowed", {"lumq_fixture/seed.py": "missing"}, "no file for borrowed member"),
            ("borrowed", {"lumq_fixture/other.py": "tiny"}, "borrowed member 'lumq_fixture/other.py' is not a member"),
            ("borrowed", {"lumq_fixture/seed.py": "overlays/../tiny"}, "not a base tree or an overlay"),
            ("settings", {"lumq_fixture/other.py": {"X": 1}}, "settings of members that the edition does not hold"),
            ("settings", {members[0]: 1}, "must be an object"),
            ("settings", {members[0]: {"NOWHERE": 1}}, "'NOWHERE': '.*' has no single line 'NOWHERE = ...'"),
        ]
        for field, value, expected in cases:
            with self.subTest(field=field, value=value):
                profile = copy.deepcopy(good)
                profile[field] = value
                with self.assertRaisesRegex(pack_edition.PackError, expected):
                    pack_edition.pack(str(FIXTURE), profile)

    def test_a_member_borrowed_from_an_overlay_is_that_file_alone(self):
        profile = copy.deepcopy(fixture_edition("plain").profile)
        profile["overlays"] = []
        profile["borrowed"] = {"lumq_fixture/count.py": "overlays/distinct_users"}
        found = dict(pack_edition.sources(str(FIXTURE), profile))
        self.assertEqual(found["lumq_fixture/count.py"],
                         os.path.join(str(FIXTURE), "overlays", "distinct_users", "lumq_fixture/count.py"))
        self.assertEqual(found["lumq_fixture/seed.py"], str(FIXTURE / "base" / "tiny" / "lumq_fixture" / "seed.py"))

    def test_a_setting_replaces_the_one_line_of_its_constant(self):
        text = b'"""A = 0"""\nA = 1\nAB = 2\n    A = 3\n'
        self.assertEqual(pack_edition.with_settings("m.py", text, {"A": {"on": True, "names": ["x", None], "n": 1.5}}),
                         b'"""A = 0"""\nA = {"on": True, "names": ["x", None], "n": 1.5}\nAB = 2\n    A = 3\n')
        # A constant the module imports from a sibling: its import line becomes the constant.
        imported = b"from .config import AB\nfrom .config import A\nfrom .config import A, B\n"
        self.assertEqual(pack_edition.with_settings("m.py", imported, {"A": True}),
                         b"from .config import AB\nA = True\nfrom .config import A, B\n")
        for text in (b"A = 1\nA = 2\n", b"A = 1\nfrom .config import A\n", b"from config import A\n"):
            with self.subTest(text=text), self.assertRaisesRegex(pack_edition.PackError, "no single line 'A = ...'"):
                pack_edition.with_settings("m.py", text, {"A": 0})

    def test_kd_media_v1_differs_from_v0_in_the_audience_module_alone(self):
        def members(name):
            with tarfile.open(fileobj=io.BytesIO(editions[name].archive.read_bytes())) as archive:
                return [(info.name, info.mode, info.uid, info.gid, info.uname, info.gname, info.mtime,
                         archive.extractfile(info).read()) for info in archive.getmembers()]

        editions = {e.name: e for e in all_editions()}
        v0, v1 = members("kd_media_v0"), members("kd_media_v1")
        self.assertEqual([m[0] for m in v0], [m[0] for m in v1])
        self.assertEqual([a[0] for a, b in zip(v0, v1) if a != b], ["lumq_media_dcr/audience.py"])
        before, after = (dict((m[0], m[-1]) for m in v)["lumq_media_dcr/audience.py"].decode().splitlines()
                         for v in (v0, v1))
        self.assertEqual([(a, b) for a, b in zip(before, after) if a != b],
                         [("from .config import ADVERTISER_TARGET_PROPERTY", "ADVERTISER_TARGET_PROPERTY = True")])

    def test_profile_fields_are_checked(self):
        with tempfile.TemporaryDirectory() as tmp:
            for text, expected in (('{"base": "tiny"}', "missing"),
                                   (fixture_edition("plain").profile_path.read_text().replace('"ustar"', '"v7"'),
                                    "unknown tar format")):
                path = pathlib.Path(tmp) / "profile.json"
                path.write_text(text)
                with self.assertRaisesRegex(pack_edition.PackError, expected):
                    pack_edition.load_profile(path)


    def test_an_edition_under_a_second_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = pathlib.Path(tmp)
            (folder / "plain.json").write_text(fixture_edition("plain").profile_path.read_text())
            (folder / "second.json").write_text('{"same_as": "plain"}')
            self.assertEqual(pack_edition.load_profile(folder / "second.json"), fixture_edition("plain").profile)
            for text, expected in (('{"same_as": "second"}', "itself another edition's second name"),
                                   ('{"same_as": "../plain"}', "must name a profile beside it")):
                (folder / "third.json").write_text(text)
                with self.assertRaisesRegex(pack_edition.PackError, expected):
                    pack_edition.load_profile(folder / "third.json")
        media = {e.name: e for e in all_editions() if e.root == SOURCE / "media_package"}
        for second, first in (("data_lab_v5", "media_insights_v4"), ("data_lab_v6", "media_insights_v5")):
            self.assertEqual(media[second].archive.read_bytes(), media[first].archive.read_bytes())


class StaticCheckTest(unittest.TestCase):
    # A package's namespace module re-exports its modules' names with star imports, some of them
    # twice where a later module's names must give way to an earlier module's again.
    NAMESPACE_MESSAGES = ("ImportStarUsed", "ImportStarUsage", "UnusedImport", "RedefinedWhileUnused")

    def test_every_package_module_compiles_and_passes_pyflakes(self):
        from pyflakes import checker

        files = sorted(p for folder in (SOURCE / "media_package", FIXTURE, HARNESS) for p in folder.rglob("*.py"))
        self.assertTrue(files)
        for path in files:
            with self.subTest(str(path)):
                tree = compile(path.read_bytes(), str(path), "exec", ast.PyCF_ONLY_AST)
                found = [m for m in checker.Checker(tree, filename=str(path)).messages
                         if not (path.name == "__init__.py" and type(m).__name__ in self.NAMESPACE_MESSAGES)]
                self.assertEqual([str(m) for m in found], [])


if __name__ == "__main__":
    unittest.main()
