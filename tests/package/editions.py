"""The package editions that the build packs: those of media_package/ (embedded in the library)
and the fixture editions of this folder, each with its profile and its built archive, which a
test that loads it needs built (scripts/build normal packs the fixture editions: the module's
build alone, scripts/example's, does not)."""

import atexit
import dataclasses
import os
import pathlib
import sys
import tarfile
import tempfile

from variables import required

SOURCE = pathlib.Path(required("TESSEL_SOURCE_DIR"))
BUILD = pathlib.Path(required("TESSEL_BUILD_DIR"))
FIXTURE = pathlib.Path(__file__).resolve().parent / "fixture"
PACK_TOOL = SOURCE / "cmake" / "pack_edition.py"
PACK_PYTHON = required("TESSEL_PACK_PYTHON")
ROOTS = ((SOURCE / "media_package", BUILD / "resources" / "packages"), (FIXTURE, BUILD / "test_packages"))
# How the tests unpack an archive: with the "data" filter where the Python has it, as the rooms do.
EXTRACT = {"filter": "data"} if hasattr(tarfile, "data_filter") else {}
_EXTRACTED = []

sys.path.insert(0, str(PACK_TOOL.parent))
import pack_edition  # noqa: E402


@dataclasses.dataclass
class Edition:
    name: str
    root: pathlib.Path
    profile_path: pathlib.Path
    profile: dict
    output: pathlib.Path  # where the build packs its archive

    @property
    def archive(self):
        return built(self.output)

    def base_file(self, member):
        """The member's file in its base tree (the tree it is borrowed from, if it is)."""
        borrowed = self.profile["borrowed"].get(member)
        folder = pack_edition.borrowed_folder(borrowed) if borrowed else os.path.join("base", self.profile["base"])
        return self.root / folder / member

    def overlays_holding(self, member):
        return [o for o in self.profile["overlays"] if (self.root / "overlays" / o / member).is_file()]


def built(archive):
    """The path `archive` of an archive that the build packs, where it is there: else the test stops
    on one line that says what builds it."""
    if not archive.is_file():
        raise FileNotFoundError(f"{archive} is missing: run scripts/build normal, which builds the packages "
                                "that the tests load")
    return archive


def all_editions():
    for root, output in ROOTS:
        for profile in sorted((root / "profiles").glob("*.json")):
            archive = output / f"{profile.stem}.tar.gz"
            yield Edition(profile.stem, root, profile, pack_edition.load_profile(profile), archive)


def fixture_edition(name):
    return next(e for e in all_editions() if e.root == FIXTURE and e.name == name)


def extracted(name):
    """A folder holding the built archive of the media_package/ edition `name` unpacked, kept as
    long as the process runs and removed when it ends (not left to the collector)."""
    folder = tempfile.TemporaryDirectory(prefix=f"tessel-{name}-")
    _EXTRACTED.append(folder)
    atexit.register(folder.cleanup)
    with tarfile.open(built(BUILD / "resources" / "packages" / f"{name}.tar.gz")) as archive:
        archive.extractall(folder.name, **EXTRACT)
    return folder.name
