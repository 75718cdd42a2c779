"""The versions each family's documents are tagged with, read from the module's own refusal
of an unknown tag ("unknown variant `v99`, expected one of `v4`, ..."), so that tests over
every version grow with the family."""

import json
import re

import _tessel_py as m

UNKNOWN_TAG = "v99"


def listed_versions(call):
    """The version numbers that `call` (a module function of one JSON document) lists when it
    refuses the tag "v99"."""
    try:
        call(json.dumps({UNKNOWN_TAG: {}}))
    except OSError as error:
        found = re.search(f"unknown variant `{UNKNOWN_TAG}`, expected one of ((?:`v\\d+`(?:, )?)+)", str(error))
        if found:
            return [int(n) for n in re.findall(r"`v(\d+)`", found.group(1))]
        raise AssertionError(f"no list of versions in: {error}") from error
    raise AssertionError(f"{call.__name__} accepted the tag {UNKNOWN_TAG}")


def tag_list(versions):
    """The list as the refusal writes it: "`v4`, `v5`, ..."."""
    return ", ".join(f"`v{n}`" for n in versions)


DATA_SCIENCE_VERSIONS = listed_versions(m.upgrade_data_science_data_room_to_latest)
DATA_LAB_VERSIONS = listed_versions(m.create_data_lab_serialized)
