"""The versions each family's documents are tagged with, read from the module's own refusal
of an unknown tag ("unknown variant `v99`, expected one of `v4`, ..."), so that tests over
every version grow with the family."""

import json
import re

import _tessel_py as m

UNKNOWN_TAG = "v99"


def listed_versions(call, document=json.dumps({UNKNOWN_TAG: {}})):
    """The version numbers that `call` (a module function of one JSON document) lists when it
    refuses `document`, which holds the tag "v99"."""
    try:
        call(document)
    except OSError as error:
        found = re.search(f"unknown variant `{UNKNOWN_TAG}`, expected one of ((?:`v\\d+`(?:, )?)+)", str(error))
        if found:
            return [int(n) for n in re.findall(r"`v(\d+)`", found.group(1))]
        raise AssertionError(f"no list of versions in: {error}") from error
    raise AssertionError(f"{call.__name__} accepted the tag {UNKNOWN_TAG}")


def tag_list(versions):
    """The list as the refusal writes it: "`v4`, `v5`, ..."."""
    return ", ".join(f"`v{n}`" for n in versions)


def tag(version):
    """The tag of a version's document: "v4" ..."""
    return f"v{version}"


def as_of(by_version, version):
    """The value that `by_version` (a dict keyed by version numbers or tags) gives the newest version
    up to `version`: a table of what versions change lists only the versions that change it."""
    def number(key):
        return key if isinstance(key, int) else int(key.removeprefix("v"))
    return by_version[max((key for key in by_version if number(key) <= number(version)), key=number)]


DATA_SCIENCE_VERSIONS = listed_versions(m.upgrade_data_science_data_room_to_latest)
DATA_SCIENCE_LATEST = DATA_SCIENCE_VERSIONS[-1]
DATA_LAB_VERSIONS = listed_versions(m.create_data_lab_serialized)


def media_insights_compute_versions():
    return listed_versions(m.create_media_insights_dcr_serialized)


def media_insights_latest():
    return media_insights_compute_versions()[-1]


def kd_media_compute_versions():
    return listed_versions(m.create_kd_media_dcr_serialized)


def lookalike_media_compute_versions():
    return listed_versions(m.create_lookalike_media_data_room_serialized, json.dumps({"v3": {UNKNOWN_TAG: {}}}))
