"""Packs one edition of an analytics package into a gzip-compressed tar archive, byte for byte
reproducibly.

An edition is a base source tree, the overlays laid over it (whole files that replace or add
to the base's files) and a profile (a JSON file) that fixes everything else:

    {
      "base": "spark_kd",                    folder under ROOT/base/
      "overlays": ["kd_v1"],                 folders under ROOT/overlays/, later ones win
      "prefix": "",                          put before every member's path in the archive
                                             (a source distribution's top folder)
      "members": ["lumq_media_dcr/__init__.py", ...],   paths in the merged tree, in archive order
      "tar": {"format": "ustar",             "ustar" (POSIX), "gnu" or "pax"
              "uid": 0, "gid": 0, "uname": "root", "gname": "wheel",
              "mode": "644", "mtime": 0,     octal permission bits, member time
              "pad_to_record": false},       pad the end to whole 10240-byte records
      "gzip": {"name": "", "mtime": 0,       stored file name (none when empty), header time
               "os": 3, "level": 9},         operating-system byte, deflate level
      "borrowed": {"lumq_media_dcr/data_lab/__init__.py": "spark_media_insights"},
                                             optional: members taken from another base tree
                                             (a module two generations share), not from the
                                             edition's own base and overlays; a value
                                             "overlays/NAME" takes the member from that
                                             overlay folder, without laying the overlay over
                                             the edition
      "settings": {"lumq_media_dcr/config.py": {"SWITCHES": {"on_disk": true}}}
                                             optional: per member, module constants whose line
                                             `NAME = ...` the edition sets to its own value (a
                                             JSON value written as the Python literal); in a
                                             member that imports the constant instead, on a line
                                             `from .MODULE import NAME` of its own, that line
                                             becomes `NAME = ...` (the edition gives the module
                                             the value itself and leaves MODULE's text as it is)
    }

A profile that is only {"same_as": "OTHER"} names an edition whose archive is the archive of
OTHER (profiles/OTHER.json): one set of bytes under two names.

Only regular files are written, never directory entries. A member that no tree holds, a
repeated member, and an overlay file that the members leave out are errors.

An edition that is another edition under a second name has the profile {"same_as": "NAME"}: it
is packed from the profile NAME.json beside it, byte for byte as that edition.

Usage: pack_edition.py ROOT PROFILE OUTPUT
"""

import io
import json
import os
import re
import struct
import sys
import tarfile
import zlib

BLOCK = 512
RECORD = 20 * BLOCK
FORMATS = {"ustar": tarfile.USTAR_FORMAT, "gnu": tarfile.GNU_FORMAT, "pax": tarfile.PAX_FORMAT}
TAR_FIELDS = {"format", "uid", "gid", "uname", "gname", "mode", "mtime", "pad_to_record"}
GZIP_FIELDS = {"name", "mtime", "os", "level"}
PROFILE_FIELDS = {"base", "overlays", "prefix", "members", "tar", "gzip"}
OPTIONAL_PROFILE_FIELDS = {"borrowed", "settings"}


class PackError(Exception):
    pass


def _check_fields(what, value, fields, optional=frozenset()):
    if not isinstance(value, dict):
        raise PackError(f"{what} must be an object")
    missing = fields - value.keys()
    unknown = value.keys() - fields - optional
    if missing or unknown:
        raise PackError(f"{what}: missing {sorted(missing)}, unknown {sorted(unknown)}")


def load_profile(path):
    """The profile at `path`, with a {"same_as": OTHER} profile resolved to OTHER's."""
    with open(path, encoding="utf-8") as f:
        profile = json.load(f)
    if isinstance(profile, dict) and set(profile) == {"same_as"}:
        name = profile["same_as"]
        if not isinstance(name, str) or not name or "/" in name or name.startswith("."):
            raise PackError(f"{path}: same_as must name a profile beside it")
        target = os.path.join(os.path.dirname(path), name + ".json")
        with open(target, encoding="utf-8") as f:
            if "same_as" in json.load(f):
                raise PackError(f"{path}: {name} is itself another edition's second name")
        return load_profile(target)
    _check_fields(path, profile, PROFILE_FIELDS, OPTIONAL_PROFILE_FIELDS)
    profile.setdefault("borrowed", {})
    profile.setdefault("settings", {})
    _check_fields(f"{path}: tar", profile["tar"], TAR_FIELDS)
    _check_fields(f"{path}: gzip", profile["gzip"], GZIP_FIELDS)
    if profile["tar"]["format"] not in FORMATS:
        raise PackError(f"{path}: unknown tar format {profile['tar']['format']!r}")
    return profile


def _tree_files(folder):
    """Every regular file under `folder`, by its '/'-separated path relative to it."""
    files = {}
    for directory, subdirectories, names in os.walk(folder):
        subdirectories[:] = [d for d in subdirectories if d != "__pycache__"]
        for name in names:
            path = os.path.join(directory, name)
            files[os.path.relpath(path, folder).replace(os.sep, "/")] = path
    return files


def _safe_member_path(member):
    parts = member.split("/")
    return member and not member.startswith("/") and all(p not in ("", ".", "..") for p in parts)


def borrowed_folder(source):
    """The folder under ROOT of a borrowed member's source: "overlays/NAME", else the base tree NAME."""
    overlay = source[len("overlays/"):] if source.startswith("overlays/") else None
    name = source if overlay is None else overlay
    if not name or "/" in name or name.startswith("."):
        raise PackError(f"borrowed from {source!r}: not a base tree or an overlay")
    return os.path.join("base", name) if overlay is None else os.path.join("overlays", overlay)


def sources(root, profile):
    """The source file of each member, in archive order: the last overlay holding it, else the base."""
    base = os.path.join(root, "base", profile["base"])
    if not os.path.isdir(base):
        raise PackError(f"no base tree {base}")
    merged = _tree_files(base)
    overlaid = set()
    for overlay in profile["overlays"]:
        folder = os.path.join(root, "overlays", overlay)
        if not os.path.isdir(folder):
            raise PackError(f"no overlay {folder}")
        files = _tree_files(folder)
        merged.update(files)
        overlaid.update(files)
    for member, other_base in profile["borrowed"].items():
        if not _safe_member_path(member) or member not in profile["members"]:
            raise PackError(f"borrowed member {member!r} is not a member")
        path = os.path.join(root, borrowed_folder(other_base), member)
        if not os.path.isfile(path):
            raise PackError(f"no file for borrowed member {member!r} in base {other_base!r}")
        merged[member] = path
    members = profile["members"]
    if len(set(members)) != len(members):
        raise PackError("a member is listed twice")
    for member in members:
        if not _safe_member_path(member):
            raise PackError(f"member path {member!r} leaves the tree")
        if member not in merged:
            raise PackError(f"no file for member {member!r}")
    unused = sorted(overlaid - set(members))
    if unused:
        raise PackError(f"overlay files that no member names: {unused}")
    return [(member, merged[member]) for member in members]


def tar_bytes(entries, prefix, tar):
    """A tar stream of the (name, content) entries, ended by two zero blocks."""
    out = io.BytesIO()
    for name, content in entries:
        info = tarfile.TarInfo(prefix + name)
        info.size = len(content)
        info.mode = int(tar["mode"], 8)
        info.mtime = tar["mtime"]
        info.uid, info.gid = tar["uid"], tar["gid"]
        info.uname, info.gname = tar["uname"], tar["gname"]
        out.write(info.tobuf(FORMATS[tar["format"]], "utf-8", "surrogateescape"))
        out.write(content)
        out.write(b"\0" * (-len(content) % BLOCK))
    out.write(b"\0" * (2 * BLOCK))
    if tar["pad_to_record"]:
        out.write(b"\0" * (-out.tell() % RECORD))
    return out.getvalue()


def gzip_bytes(data, gzip):
    """One gzip member holding `data`, with exactly the header fields the profile gives."""
    name = gzip["name"].encode("latin-1")
    flags = 0x08 if name else 0
    extra_flags = {9: 2, 1: 4}.get(gzip["level"], 0)
    header = b"\x1f\x8b\x08" + bytes([flags]) + struct.pack("<I", gzip["mtime"]) + bytes([extra_flags, gzip["os"]])
    if name:
        header += name + b"\0"
    deflate = zlib.compressobj(gzip["level"], zlib.DEFLATED, -zlib.MAX_WBITS)
    body = deflate.compress(data) + deflate.flush()
    return header + body + struct.pack("<II", zlib.crc32(data), len(data) & 0xFFFFFFFF)


def python_literal(value):
    """The Python literal of a JSON value (objects and arrays on one line)."""
    if isinstance(value, bool) or value is None:
        return repr(value)
    if isinstance(value, dict):
        return "{" + ", ".join(f"{json.dumps(k)}: {python_literal(v)}" for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(python_literal(v) for v in value) + "]"
    return json.dumps(value)


def with_settings(member, content, settings):
    """`content` with the one line of each constant of `settings`, `NAME = ...` or an import of NAME alone from a
    sibling module, made `NAME = ` the setting's value."""
    text = content.decode("utf-8")
    for name, value in settings.items():
        line = re.compile(rf"^(?:{re.escape(name)} = .*|from \.\w+ import {re.escape(name)})$", re.M)
        if len(line.findall(text)) != 1:
            raise PackError(f"setting {name!r}: {member!r} has no single line '{name} = ...' "
                            f"or 'from .MODULE import {name}'")
        text = line.sub(lambda _: f"{name} = {python_literal(value)}", text)
    return text.encode("utf-8")


def pack(root, profile):
    entries = []
    settings = profile["settings"]
    unknown = sorted(set(settings) - set(profile["members"]))
    if unknown:
        raise PackError(f"settings of members that the edition does not hold: {unknown}")
    if not all(isinstance(values, dict) for values in settings.values()):
        raise PackError("the settings of a member must be an object of NAME: value")
    for member, path in sources(root, profile):
        with open(path, "rb") as f:
            entries.append((member, with_settings(member, f.read(), settings.get(member, {}))))
    return gzip_bytes(tar_bytes(entries, profile["prefix"], profile["tar"]), profile["gzip"])


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__.rsplit("Usage: ", 1)[1])
        return 2
    root, profile_path, output = argv[1:]
    try:
        archive = pack(root, load_profile(profile_path))
    except (PackError, OSError, ValueError) as error:
        sys.stderr.write(f"pack_edition: {profile_path}: {error}\n")
        return 1
    temporary = output + ".tmp"
    with open(temporary, "wb") as f:
        f.write(archive)
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
