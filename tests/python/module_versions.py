"""The versions of a family's documents as the module lists them: a reader's refusal of an
unknown tag ("unknown variant `v99`, expected one of `v0`, ...") names every version, so the
tests that loop over versions grow with the module instead of with a typed range."""

import re

import _tessel_py as m


def listed_versions(read, document):
    """The version numbers that `read` names when it refuses `document`, which holds the tag "v99"."""
    try:
        read(document)
    except OSError as error:
        text = error.args[0]
    else:
        raise AssertionError(f"{read.__name__} read the unknown version")
    if "unknown variant `v99`" not in text:
        raise AssertionError(f"{read.__name__} refused the unknown version otherwise: {text}")
    return [int(number) for number in re.findall(r"`v(\d+)`", text.split("expected", 1)[1])]


def media_insights_compute_versions():
    return listed_versions(m.create_media_insights_dcr_serialized, '{"v99":{}}')


def kd_media_compute_versions():
    return listed_versions(m.create_kd_media_dcr_serialized, '{"v99":{}}')


def lookalike_media_compute_versions():
    return listed_versions(m.create_lookalike_media_data_room_serialized, '{"v3":{"v99":{}}}')
