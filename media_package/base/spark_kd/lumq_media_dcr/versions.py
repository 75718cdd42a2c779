"""The versions of the files the package reads."""
import re

__all__ = ["AUDIENCES_JSON_SUPPORTED_VERSION", "version_number"]

AUDIENCES_JSON_SUPPORTED_VERSION = "v1"

_VERSION = re.compile(r"v(\d+)")


def version_number(version):
    """The number of a version text "vN" ("v10" is 10), or None when the text has another form."""
    match = _VERSION.fullmatch(version) if isinstance(version, str) else None
    return int(match.group(1)) if match else None
