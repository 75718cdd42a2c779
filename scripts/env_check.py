"""Whether another user could have put anything in, or could change, an environment's folder that the scripts run as
their own: env_check.py safe|ready|made|base ENV [RUNS] (tessel_env_safe, tessel_env_ready, tessel_cache_folder_made in
scripts/python, setup's bases); the tests' fork servers ask too (`verdict`), of an environment or a bare interpreter. It
exits 1 with a refusal on one line of its error output, else 0. What passes, what is judged, what a round that holds a
fault judges and what a refusal says: "The environments and their cache folder" in docs/building-and-testing.md.

  safe   what exists must pass; a missing level ends the walk (scripts/build checks it while setup may be making it)
  ready  every level must exist, and bin/python be a file that runs: else there is no environment
  made   each missing level above ENV is made (mode 0700) and must then pass as yours; ENV may be missing (setup)
  base   what the program ENV runs, as an environment made from it would run it (RUNS: `main`'s); bare: with its
         site-packages; program: ready where CPython finds a pyvenv.cfg (`configs`), else bare"""

import collections
import contextlib
import errno
import functools
import grp
import itertools
import os
import pwd
import re
import shlex
import stat
import struct
import sys

# The tags of a POSIX ACL's entries, which its attributes ACCESS and DEFAULT hold little-endian: a version (2), then
# for each entry its tag (u16), permissions (u16) and id (u32).
USER, GROUP_OBJ, GROUP, MASK, OTHER = 0x02, 0x04, 0x08, 0x10, 0x20
ACCESS, DEFAULT = "system.posix_acl_access", "system.posix_acl_default"
WRITE, ENV_PROGRAM = 0o2, ("bin", "python")  # an environment's program, below its folder
HOPS, SUBUID = 40, "/etc/subuid"  # as many links as the kernel follows in one path; the users' subordinate uids
LEVEL = os.O_PATH | os.O_NOFOLLOW | os.O_CLOEXEC
OPEN = 16  # the folders' descriptors that a walk keeps open, at most
# A checked file read through /proc from its descriptor (else its real path, every level passed): a FIFO does not wait.
READ = os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC
# An ELF file's program header types and dynamic section tags that say what the loader loads.
PT_LOAD, PT_DYNAMIC, PT_INTERP, DT_GNU_HASH = 1, 2, 3, 0x6ffffef5
DT_NULL, DT_NEEDED, DT_STRTAB, DT_SYMTAB, DT_STRSZ, DT_RPATH, DT_RUNPATH = 0, 1, 5, 6, 10, 15, 29
AUDITS = {0x6ffffefc: "DT_AUDIT", 0x6ffffefb: "DT_DEPAUDIT"}  # the audit libraries the loader runs, under --list too
LOADS = {"LD_PRELOAD": "[: ]", "LD_AUDIT": ":"}  # the loader's variables that name libraries, and their separators
# The heading under which a loader's --help lists the legacy subfolders that it searches of each folder (glibc 2.33
# to 2.36; a later one searches none), one name a line: its platform's, "tls", its capabilities'.
LEGACY = "Legacy HWCAP subdirectories under library search path directories:"
TABLES = (4, DT_STRTAB, DT_GNU_HASH)  # the hash tables and the string table, one of which ends the symbol table
ENTRIES, BLOCK = 1 << 16, 1 << 12  # a table's entries taken at most (no CPython has 2^14 symbols), bytes read at once
# The one token of a RUNPATH or LD_LIBRARY_PATH folder that the check expands, as the loader reads it: $ORIGIN
# (not $ORIGINS) or ${ORIGIN}, the folder of the file whose folder it is (the program's, for LD_LIBRARY_PATH).
ORIGIN = re.compile(r"\$(?:ORIGIN(?![0-9A-Za-z_])|\{ORIGIN\})")
# A line of the loader's --list: "NAME => PATH (0xADDRESS)", or "PATH (0xADDRESS)" for what it is given by
# path (itself, a preloaded library) or the kernel's vDSO (a name without a folder).
LISTED = re.compile(r"\t(?:(.*) => )?(.*) \(0x[0-9a-f]+\)")
# CPython's version, which its runtime defines (PY_VERSION_HEX), the hash of that name in a GNU hash table, its library.
PY_VERSION = b"Py_Version"
PY_VERSION_HASH = functools.reduce(lambda hashed, byte: hashed * 33 + byte & 0xffffffff, PY_VERSION, 5381)
LIBPYTHON = re.compile(r"libpython([0-9]+\.[0-9]+)[a-z]*\.so(?:\.[0-9.]+)?")
# What gives an environment another interpreter, by the family of its folder (FAMILY-env-HASH).
ANOTHER = {"package": "install an interpreter of your own (pyenv install 3.12) and {remove} for scripts/setup to build "
                      "it anew from the first interpreter that passes{reclaim}",
           "tools": "name another interpreter with TESSEL_PYTHON, whose tools environment is a folder of its own"}
# By the part of the check that refuses: what another user could have done, and what changes it, with a mend of the
# level in place first ({mend_or}) or last ({or_mend}); {another}: ANOTHER's, {drop}: the entries of loader's variables;
# {remove} and {reclaim}: `removal`'s.
PLANTED, CHANGED = "put an environment there that would run as you", "changed what the interpreter runs as you"
PARTS = {"cache": (PLANTED, "name a cache folder of your own with TESSEL_CACHE_DIR{or_mend}"),
         "environment": ("put code in the environment that would run as you",
                         "{remove}, which scripts/setup builds anew{reclaim}"),
         "interpreter": ("changed what the environment's interpreter runs as you",
                         "it is part of the interpreter that the environment is made from: {mend_or}{another}"),
         "bare": (CHANGED, "{mend_or}{another}"), "variable": (CHANGED, "drop {drop}{or_mend}")}
# A mend of a folder in place, by its command's first words, in words; REINSTALL, for a file that runs and others could
# write, or more levels than a command names (COMMANDED); UNPACK, for what a uid that no user is owns.
MENDS = {"chmod go-w": "make {that} writable by {whom} alone", "setfacl -x": "remove that entry of its ACL",
         "setfacl -b": "remove its ACL", "setfacl -k": "remove its default ACL"}
REINSTALL, COMMANDED = "reinstall it (with umask 022)", 100
UNPACK = (f"{REINSTALL}, or, for an archive unpacked with its owners, unpack it again as root with "
          "tar --no-same-owner --no-same-permissions")
# Why a group that holds no one is not yours alone.
NO_ONE = ", which holds no one now but whoever is added to it or runs a program set-gid to it"


# A level at fault: its path, why, its mend (MENDS' commands, REINSTALL, UNPACK or None), whose ("you", "root" or
# "another"), the part that found it, the tree walked that holds it, how many more it stands for (at least, unmended).
Record = collections.namedtuple("Record", "where why mend whose part top more", defaults=("you", None, None, 0))
Tree = collections.namedtuple("Tree", "top records")  # a tree walked: its top, the records its refusal needs


class Refused(Exception):
    """Another user could change what is judged: Refused(RECORDS), refused with what the check holds."""


class Untold(Exception):
    """What the interpreter runs, or whose a file is, cannot be told from what is read: Untold(WHY[, ADVICE])."""


class Missing(Exception):
    """The level WHERE does not exist, or is no folder where the walk needs one."""


class NotFolder(Missing):
    """The level WHERE is a file where the walk needs a folder: missing to it, but an importer may read it (a zip)."""


class Unmade(Exception):
    """The level WHERE could not be made: Unmade(WHERE, WHY)."""


def shown(path):
    """PATH as a shell reads it back, on one line: shlex.quote's form, else bash's $'...' with its bytes."""
    raw = os.fsencode(path)
    if raw.decode(errors="surrogateescape").isprintable():  # a byte that is no UTF-8 decodes to what does not print
        return shlex.quote(path)
    return "$'" + "".join(chr(byte) if 0x20 <= byte < 0x7f and byte not in b"\\'" else f"\\x{byte:02x}"
                          for byte in raw) + "'"


def within(path, top):
    """Whether the path PATH is TOP or lies below it."""
    return path == top or path.startswith(top.rstrip("/") + "/")


def names(path):
    """The names that the walk takes from PATH (absolute, or a link's relative target)."""
    return [name for name in path.split("/") if name not in ("", ".")] or ["."]


def named(where, found):
    """The record of the level WHERE at fault, by what `fault` FOUND (why, mend, whose)."""
    return Record(where, f"{shown(where)} {found[0]}", *found[1:])


def settled(*mends):
    """The mend of levels that no command mends: none where another owns one, else UNPACK where due, else REINSTALL."""
    return None if None in mends else UNPACK if UNPACK in mends else REINSTALL


def attribute(fd, name, entry=""):
    """The extended attribute `name` of the level that the descriptor FD (O_PATH) holds, or of its ENTRY, not followed,
    read through /proc, which leads to that very level whatever its path holds now; None where it has none."""
    try:
        return os.getxattr(f"/proc/self/fd/{fd}/{entry}".rstrip("/"), name, follow_symlinks=not entry)
    except OSError as error:
        if error.errno in (errno.ENODATA, errno.EOPNOTSUPP):
            return None
        raise


def linked(path, origin, level=None):
    """Of the ELF file PATH (real; read from its descriptor LEVEL where given), else None: its PT_INTERP, its RUNPATH's
    (else RPATH's) folders with $ORIGIN, the version of Python it defines (Py_Version, through its GNU hash table:
    "3.12") or None, its audits (AUDITS'), and the version that the libpython it needs gives by its name or None."""
    fd = os.open(path if level is None else f"/proc/self/fd/{level}", READ)
    try:
        size = os.fstat(fd).st_size
        def read(offset, length):
            if not 0 <= offset <= offset + length <= size:
                raise ValueError("past the end of the file")
            return os.pread(fd, length, offset)
        if size < 4 or read(0, 4) != b"\x7fELF":
            return None
        try:
            return dynamic(read, origin)
        except (ValueError, KeyError, ZeroDivisionError, struct.error):
            raise Untold(f"{shown(path)} is an ELF file whose dynamic section the check cannot read") from None
    finally:
        os.close(fd)


def dynamic(read, origin):
    """What `linked` returns, of what `read(offset, length)` reads: each table a block at a time, within ENTRIES."""
    order = {1: "<", 2: ">"}[(ident := read(0, 16))[5]]

    def each(form, offset, size):  # the structs FORM in the SIZE bytes from OFFSET, ENTRIES at most
        one = struct.calcsize(order + form)
        end, block = offset + min(size // one, ENTRIES) * one, BLOCK // one * one
        for start in range(offset, end, block):
            yield from struct.iter_unpack(order + form, read(start, min(block, end - start)))

    # For a 64-bit file, or a 32-bit one: where its header keeps its program headers' offset (an address's form), their
    # size and count; a program header's form (its size the one the loader takes) and fields taken (type, offset,
    # address, size in the file); a dynamic entry's form; a symbol's form, size and fields (name, section, value).
    table_at, word, count_at, header, fields, entry, symbol, symbol_size, symbol_fields = {
        2: (32, "Q", 54, "IIQQQQQQ", (0, 2, 3, 5), "qQ", "I2xHQ", 24, (0, 1, 2)),
        1: (28, "I", 42, "8I", (0, 1, 2, 4), "iI", "II6xH", 16, (0, 2, 1))}[ident[4]]
    (table,) = struct.unpack(order + word, read(table_at, struct.calcsize(word)))
    step, count = struct.unpack(order + "HH", read(count_at, 4))
    if step != struct.calcsize(order + header):
        raise ValueError("program headers of a size that the loader does not take")
    segments = [[values[field] for field in fields] for values in each(header, table, step * count)]

    def place(address):  # the offset in the file of ADDRESS, and the bytes of its segment from there
        for kind, offset, start, size in segments:
            if kind == PT_LOAD and start <= address < start + size:
                return offset + address - start, start + size - address
        raise ValueError("an address in no segment")

    def at(address, form):  # the values of the struct FORM at ADDRESS
        return struct.unpack(order + form, read(place(address)[0], struct.calcsize(order + form)))

    interp = next((os.fsdecode(read(offset, min(size, BLOCK)).partition(b"\0")[0])
                   for kind, offset, _, size in segments if kind == PT_INTERP), None)
    tags = []
    for kind, offset, _, length in segments:
        if kind == PT_DYNAMIC:
            for tag, value in each(entry, offset, length):
                if tag == DT_NULL:
                    break
                tags.append((tag, value))
            else:
                raise ValueError("a dynamic section that does not end within its count")
    if not tags:
        return interp, [], None, [], None
    tagged = dict(tags)

    def text(value):  # the string at VALUE in the string table, up to its NUL
        found = bytearray()
        for (byte,) in each("c", place(tagged[DT_STRTAB])[0] + value, tagged[DT_STRSZ] - value):
            if byte == b"\0":
                return os.fsdecode(bytes(found))
            found += byte
        raise ValueError("a string that does not end within its table")

    texts = {tag: [text(value) for key, value in tags if key == tag]
             for tag in (DT_NEEDED, DT_RUNPATH, DT_RPATH, *AUDITS)}
    named = next((found[1] for name in texts[DT_NEEDED] if (found := LIBPYTHON.fullmatch(name))), None)
    audits = [(AUDITS[tag], name) for tag in AUDITS for name in texts[tag]]
    folders = [ORIGIN.sub(lambda _: origin, folder) for path in texts[DT_RUNPATH] or texts[DT_RPATH]
               for folder in path.split(":")]
    if DT_GNU_HASH in tagged:
        # The GNU hash table: its bucket count, first symbol hashed, Bloom filter, buckets (each its chain's first
        # symbol), then the chains: each symbol's hash, the lowest bit set on a chain's last, read within the symbol
        # table (which ends where a table of TABLES begins, else with its segment), ENTRIES and its own segment.
        buckets, hashed_from, words, _ = at(tagged[DT_GNU_HASH], "4I")
        bucket = tagged[DT_GNU_HASH] + 16 + words * struct.calcsize(word)
        (first,) = at(bucket + PY_VERSION_HASH % buckets * 4, "I")
        symbols = tagged[DT_SYMTAB]
        end = min((value for tag, value in tags if tag in TABLES and value > symbols),
                  default=symbols + place(symbols)[1])
        offset, left = place(bucket + (buckets + first - hashed_from) * 4) if first else (0, 0)
        chain = each("I", offset, 4 * min((end - symbols) // symbol_size - first, left // 4))
        for index, (hashed,) in enumerate(chain, first):
            if hashed | 1 == PY_VERSION_HASH | 1:
                values = at(symbols + index * symbol_size, symbol)
                name, section, value = (values[field] for field in symbol_fields)
                if section and text(name) == PY_VERSION.decode():
                    (hexversion,) = at(value, word)
                    return interp, folders, f"{hexversion >> 24}.{hexversion >> 16 & 0xff}", audits, named
            if hashed & 1:
                break
    return interp, folders, None, audits, named


class Check:
    """A check whose interpreters run with the loader's variables of ENVIRON, by default the caller's (RUNS: main's)."""

    def __init__(self, environ=os.environ, runs=None, told=()):
        self.me, self.groups, self.owners, self.runs = os.geteuid(), {}, {}, runs
        self.loader = {name: environ[name] for name in ("LD_LIBRARY_PATH", *LOADS) if name in environ}
        # ENV's levels as the walk reaches them (a link, its target); the trees walked or to be: (top, left out, depth).
        self.env_levels, self.trees = [], []
        self.at, self.parts = "/", ["cache"]  # the level looked at, for an error's message; the parts within (`part`)
        self.held = None  # what verdict holds: the records (`refuse`'s) of each level a command mends in place
        self.told = set(told)  # the causes (a level and its mend) that a line told already: verdict tells them no more
        self.named = ()  # the legacy subfolders of the loader of the program judged (`legacy`)
        self.root_uid = ...  # root's uid as this user namespace shows it (`visible`), None where it shows none
        self.mapped = None  # where this user namespace maps not every uid, the uid it shows for one it maps to none

    def visible(self):
        """Raises Untold where this user namespace maps no uid (or gid) to yours; root is the uid it maps to root."""
        self.root_uid = 0  # where there are no user namespaces, in which every uid is mapped
        for kind, mine, shows in (("uid", os.geteuid(), "every file shows as uid {}, as you do"),
                                  ("gid", os.getegid(), "every file's group shows as gid {}, as yours does")):
            name = f"/proc/self/{kind}_map"
            try:
                with open(name, "rb") as table:
                    ranges = [tuple(map(int, line.split())) for line in table]
            except FileNotFoundError:
                if not os.path.isdir("/proc/self"):
                    raise Untold(f"the check needs /proc, which is not mounted: its {name} says whether this user "
                                 f"namespace maps your {kind}, without which whose a file is cannot be told",
                                 "mount it (mount -t proc proc /proc)") from None
                continue
            if kind == "uid":
                self.root_uid = next((inside for inside, outside, _ in ranges if outside == 0), None)
                if ranges != [(0, 0, (1 << 32) - 1)]:  # uids shown as others than the user database's
                    with open("/proc/sys/kernel/overflowuid") as overflow:
                        self.mapped = int(overflow.read())
            if not any(inside <= mine < inside + count for inside, _, count in ranges):
                raise Untold(f"this user namespace maps no {kind} to yours ({name}), so {shows.format(mine)}, and "
                             "whose it is cannot be told", "run it outside the namespace, or in one that maps your "
                             f"{kind} (unshare --user --map-root-user)")

    def group(self, gid, mode=""):
        """None where the group `gid` holds you or root alone (lists no member, is no one's primary group, but them),
        else the group as a line names it, MODE in its parentheses, and whom it holds but you and root (three)."""
        if gid not in self.groups:
            try:
                members, name = set((group := grp.getgrgid(gid)).gr_mem), f"{shown(group.gr_name)} "
            except KeyError:
                members, name = None, ""  # a group that the database does not know could be anyone's
            users, harmless = pwd.getpwall(), {self.me, self.root_uid}
            primary = {user.pw_uid for user in users if user.pw_gid == gid}
            said = sorted(map(shown, (members or set()).union(user.pw_name for user in users if user.pw_gid == gid)
                              - {user.pw_name for user in users if user.pw_uid in harmless}))
            said[3:] = [f"{len(said) - 3} more"] * (len(said) > 3)
            holds = ", which the group database does not name" if members is None else NO_ONE if not (
                members or primary) else f", which holds {' and '.join([', '.join(said[:-1]), *said[-1:]])}"
            alone = members is not None and not said and primary <= harmless and bool(members or primary)
            self.groups[gid] = None if alone else (name, holds)
        return self.groups[gid] and f"group {self.groups[gid][0]}(gid {gid}{mode}){self.groups[gid][1]}"

    def owner(self, uid):
        """Whose `uid` is, as an ACL's entry names it and then as a level's owner, and what mends what it owns."""
        if uid not in self.owners:
            try:
                name = shown(pwd.getpwuid(uid).pw_name)
                self.owners[uid] = f"{name} (uid {uid})", ", another user of this machine", None
            except KeyError:  # a subordinate uid (SUBUID) is its user's: what their containers make is theirs
                rows = []
                with contextlib.suppress(OSError), open(SUBUID, "rb") as table:
                    rows = [row.split(b":") for row in table.read().split()]
                name = next((shown(os.fsdecode(user)) for user, *span in rows if len(span) == 2 and all(
                    map(bytes.isdigit, span)) and int(span[0]) <= uid < sum(map(int, span))), None)
                self.owners[uid] = (f"uid {uid}", f", a subordinate uid of {name}", None) if name else (
                    f"uid {uid}", ", which the user database does not name", UNPACK)
        return self.owners[uid]

    def writers(self, acl, gid):
        """Whom besides you and root the ACL `acl` lets write, each with what mends it (MENDS')."""
        if len(acl) < 4 or (len(acl) - 4) % 8 or struct.unpack_from("<I", acl)[0] != 2:
            return [("whomever an ACL of a form not known here names", "setfacl -b")]
        entries = list(struct.iter_unpack("<HHI", acl[4:]))
        mask = next((perms for tag, perms, _ in entries if tag == MASK), 0o7)
        found = []
        for tag, perms, who in entries:
            if not perms & (0o7 if tag == OTHER else mask) & WRITE:
                continue
            if tag == OTHER:
                found.append(("any user", "chmod go-w"))
            elif tag == USER and who not in (self.me, self.root_uid):
                found.append((self.owner(who)[0], f"setfacl -x u:{who}"))
            elif tag == GROUP and (named := self.group(who)):
                found.append((f"{named},", f"setfacl -x g:{who}"))
            elif tag == GROUP_OBJ and (named := self.group(gid)):
                found.append((f"its {named},", "chmod go-w"))  # the mask, which the group's bits show
        return found

    def fault(self, st, strict, fd, entry=""):
        """Why another user could change the level of status `st` (descriptor FD, or its folder's and ENTRY), every way
        at once (owner, mode, ACLs), its mend (the owner's; MENDS' for a folder; else REINSTALL) and whose it is, or
        None; a sticky folder's mode passes unless strict, unmended; a link's ever. Untold where no one's (`mapped`)."""
        folder, mode = stat.S_ISDIR(st.st_mode), stat.S_IMODE(st.st_mode)
        whys, owned = [], st.st_uid not in (self.root_uid, self.me)
        whose = "you" if st.st_uid == self.me else "another" if owned else "root"
        if owned and st.st_uid == self.mapped:
            raise Untold(f"{shown(self.at)} belongs to uid {st.st_uid}, which this user namespace shows for every uid "
                         "that it maps to none outside it (/proc/self/uid_map), so whose it is cannot be told",
                         "run it outside the namespace, or in one that maps "
                         + ("root" if self.root_uid is None else "every uid"))
        if owned and self.mapped is not None:
            whys.append(f"belongs to uid {st.st_uid}, not to you (uid {self.me}) or root")
        elif owned:
            whys.append(f"belongs to {''.join(self.owner(st.st_uid)[:2])}")
        sticky = folder and mode & stat.S_ISVTX
        writers = [(f"any user (mode {mode:o})", "chmod go-w")] * bool(mode & 0o002)
        if not (stat.S_ISLNK(st.st_mode) or (not strict and sticky)):
            # An access ACL's mask shows as the group's bits: without them, it lets no one else write.
            if mode & 0o020 and (acl := attribute(fd, ACCESS, entry)) is not None:
                writers += [(f"{who} through its ACL", mend) for who, mend in self.writers(acl, st.st_gid)
                            if who != "any user"]
            elif mode & 0o020 and (named := self.group(st.st_gid, f", mode {mode:o}")):
                writers.append((f"its {named}", "chmod go-w"))
            whys += [f"can be written by {' and by '.join(who for who, _ in writers)}"] * bool(writers)
            if folder and (acl := attribute(fd, DEFAULT, entry)) and (defaults := self.writers(acl, st.st_gid)):
                whys.append(f"has a default ACL that lets {' and '.join(who for who, _ in defaults)} write to what "
                            "is made in it")
                writers.append((None, "setfacl -k"))
        if not whys:
            return None
        if owned:
            mend = None if self.mapped is not None else self.owner(st.st_uid)[2]
        elif folder:
            mend = None if sticky else list(dict.fromkeys(how for _, how in writers))
        else:
            mend = REINSTALL
        return ', and '.join(whys), mend, whose

    @contextlib.contextmanager
    def part(self, name):
        """The part NAME of the check (PARTS' or a loader's; None: the same) within, which tags what is raised there."""
        self.parts.append(name or self.parts[-1])
        try:
            yield
        except Exception as error:
            error.part = getattr(error, "part", self.parts[-1])
            raise
        finally:
            self.parts.pop()

    def check(self, where, st, strict, fd, mend=None):  # refuses the level WHERE at fault, with MEND where given
        if found := self.fault(st, strict, fd):
            self.refuse([named(where, (found[0], mend or found[1], found[2]))])

    def refuse(self, faults, top=None):
        """Refuses FAULTS (where, why, mend) of this part (one within ENV the environment's), of the tree TOP if any, as
        Records, but those held; where the check holds what a command mends in place (`held`: verdict's), holds them."""
        held = [record[:3] for record in self.held or ()]
        ours = {fault[0] for fault in faults if any(within(fault[0], level) for level in self.env_levels)}
        records = [Record(*fault)._replace(part="environment" if fault[0] in ours else self.parts[-1], top=top)
                   for fault in faults if tuple(fault[:3]) not in held]
        if self.held is None or not all(isinstance(record.mend, list) and record.part != "environment"
                                        for record in records):
            raise Refused(records)
        self.held += records

    def past(self, at):
        """Whether a level held is AT or above it: nothing is made or followed."""
        return any(within(at, record.where) for record in self.held or ())

    def root(self):
        """The root folder, checked: its descriptor, status and path."""
        if self.root_uid is ...:
            self.visible()
        fd = os.open("/", LEVEL | os.O_DIRECTORY)
        self.check("/", st := os.fstat(fd), False, fd)
        return fd, st, "/"

    def reach(self, levels, then, start=None, make=False, env=False, sealed=False, hold=True):
        """What `then(fd, status, real path)` gives of what the names LEVELS (or an absolute path) lead to from the
        folder START (fd, status, path; None: /), its fd (O_PATH) closed after, each level checked, the last and
        (`hold`) its folder strictly. `make`: a missing level but the last made, `env`: the last is ENV, `sealed`: a
        missing level's folder strict; none past a level held."""
        levels = names(levels) if isinstance(levels, str) else levels
        fd, st, where = self.root() if start is None else (os.dup(start[0]), *start[1:])
        todo, hops = [(name, i == len(levels) - 1) for i, name in reversed(list(enumerate(levels)))], 0
        try:
            while todo:
                name, last = todo.pop()
                at = where if name == "." else os.path.dirname(where) if name == ".." else os.path.join(where, name)
                self.at, made = at, False
                try:
                    level = os.open(name, LEVEL, dir_fd=fd)
                except FileNotFoundError:
                    if not make or last:
                        if sealed or last and hold:
                            self.check(where, st, True, fd)
                        raise Missing(at) from None
                    if self.past(at):
                        raise Refused([])
                    try:
                        os.mkdir(name, 0o700, dir_fd=fd)
                        made = True
                    except FileExistsError:
                        pass  # made by someone else meanwhile: it must pass as any level does
                    except OSError as error:
                        raise Unmade(at, error.strerror) from None
                    try:
                        level = os.open(name, LEVEL, dir_fd=fd)
                    except FileNotFoundError:
                        self.refuse([(at, f"{shown(at)} vanished as it was made", None)])
                try:
                    level_st = os.fstat(level)
                    if env and last:
                        self.env_levels.append(at)
                    self.check(at, level_st, last or made, level)
                    if last and hold:
                        self.check(where, st, True, fd)
                    if stat.S_ISLNK(level_st.st_mode):
                        if self.past(at):
                            raise Refused([])
                        hops += 1
                        if hops > HOPS:
                            raise OSError(errno.ELOOP, os.strerror(errno.ELOOP))
                        target = os.readlink("", dir_fd=level)
                        parts = names(target)
                        todo += [(part, last and i == len(parts) - 1) for i, part in reversed(list(enumerate(parts)))]
                        if target.startswith("/"):
                            os.close(fd)
                            fd, st, where = self.root()
                        continue
                    if not todo:
                        return then(level, level_st, at)
                    if not stat.S_ISDIR(level_st.st_mode):
                        raise Unmade(at, os.strerror(errno.ENOTDIR)) if make else NotFolder(at)
                    fd, level = level, fd
                    st, where = level_st, at
                finally:
                    os.close(level)
        finally:
            os.close(fd)

    def look(self, path, then=lambda fd, st, at: (st, at)):
        """What `then(fd, status, path)` gives of the absolute PATH reached sealed (status, real path), else None."""
        with contextlib.suppress(Missing):
            return self.reach(path, then, sealed=True)

    def walked(self, path, *walk):
        """Whether a tree walked, or to be walked, judges the real path PATH (within its depth, where a folder DEPTH
        levels down has its files judged, no folder), and, given WALK (a depth, None: all), all that a walk of PATH so
        deep would: a tree at least as deep from PATH, which leaves out nothing there."""
        for top, left_out, depth in self.trees:
            if within(path, top) and not any(within(path, left) or walk and within(left, path) for left in left_out):
                down = len(names(path[len(top):])) if path != top else 0
                if depth is None or walk and walk[0] is not None and down + walk[0] <= depth or not walk and (
                        down <= depth or down == depth + 1 and (os.path.islink(path) or not os.path.isdir(path))):
                    return True
        return False

    def walk(self, root, leave=(), depth=None):
        """Checks all below the folder ROOT (real, checked) strictly but LEAVE, DEPTH levels deep where given, and what
        its links lead to, sealed: a folder a tree of its own but within DEPTH; a link below a level at fault or held by
        its owner alone, never followed, nor one round a loop or to nothing. Each folder is opened from its parent's,
        none a link, from the nearest of CHAIN (/ and the levels down to the last opened, OPEN at most, those nearest /
        closed first); one gone since listed, or no folder now, was moved by you or root, or lies below a level at
        fault. Each tree keeps what its refusal needs (`counted`), each level once, and is refused, in the order found;
        nothing is listed of it past a level that no command mends (another's), which changes its advice no more."""
        left_out = {os.path.join(root, name) for name in leave}
        self.trees.append((root, left_out, depth))
        found, reached, chain = [], set(), [("/", os.open("/", LEVEL | os.O_DIRECTORY))]  # the trees at fault

        def counted(tree, where, fault):  # FAULT: `fault`'s of the level WHERE, or its Record, worded where it is kept
            mend, whose = (fault.mend, fault.whose) if isinstance(fault, Record) else fault[1:]
            records = tree.records
            found.extend([tree] * (not records))
            if records and ({type(records[0].mend), type(mend)} != {list} or len(records) >= COMMANDED):
                first = records[0]  # commands mend them all no more: the first stands for all, another's if any is
                records[:] = [first._replace(mend=settled(*(kept.mend for kept in records), mend), more=first.more
                                             + len(records), whose="another" if whose == "another" else first.whose)]
            elif all(kept.where != where for kept in records):
                records.append((fault if isinstance(fault, Record) else named(where, fault))._replace(top=tree.top))

        todo = [(root, Tree(root, []), 0, self.past(root))]  # a folder, its tree, its depth, whether at fault above
        try:
            while todo:
                where, tree, level, below = todo.pop()
                self.at = where
                while not within(where, chain[-1][0]):  # the levels not above it
                    os.close(chain.pop()[1])
                try:
                    for name in [name for name in where[len(chain[-1][0]):].split("/") if name]:
                        fd = os.open(name, LEVEL | os.O_DIRECTORY, dir_fd=chain[-1][1])
                        chain.append((os.path.join(chain[-1][0], name), fd))
                        if len(chain) > OPEN:
                            os.close(chain.pop(1)[1])
                except (FileNotFoundError, NotADirectoryError):  # a link or a file in its place is no folder
                    continue
                fd, st = chain[-1][1], os.fstat(chain[-1][1])
                if fault := self.fault(st, True, fd):
                    counted(tree, where, fault)
                if tree.records and tree.records[0].mend is None:  # the tree's walk ended: nothing of it listed
                    continue
                # Through /proc, which opens that very folder anew: an O_PATH descriptor lists nothing.
                for entry in list(os.scandir(f"/proc/self/fd/{fd}")):  # listed whole, and so closed
                    self.at = at = where.rstrip("/") + "/" + entry.name
                    try:
                        if at in left_out:
                            continue
                        if entry.is_dir(follow_symlinks=False):  # a folder DEPTH levels down is left out
                            todo += [(at, tree, level + 1, below or bool(fault))] * (depth is None or level < depth)
                        elif flaw := self.fault(entry_st := os.lstat(entry.name, dir_fd=fd), True, fd, entry.name):
                            counted(tree, at, flaw)
                        elif stat.S_ISLNK(entry_st.st_mode) and not (below or fault):
                            seen, target = self.reach([entry.name], lambda _, *seen: seen, (fd, st, where), sealed=True)
                            if stat.S_ISDIR(seen.st_mode) and depth is None and not self.walked(target, None):
                                self.trees.append((target, set(), None))
                                todo.append((target, Tree(target, []), 0, self.past(target)))
                    except Refused as refused:  # on the way to what a link leads to: each level counted once
                        for record in refused.args[0]:
                            if not self.walked(record.where) and record.where not in reached:
                                reached.add(record.where)
                                counted(tree, record.where, record)
                    except (FileNotFoundError, Missing):
                        continue
                    except OSError as error:
                        if error.errno != errno.ELOOP:
                            raise
        finally:
            for _, fd in chain:
                os.close(fd)
        for tree in found:
            self.refuse(tree.records, tree.top)

    def settings(self, env, levels):
        """What CPython takes from the pyvenv.cfg of the program LEVELS below ENV (descriptor, status, path): the file
        its start-up reads and its home, or None, and whether its site module includes the system's site packages."""
        def text(fd, st, at):  # a file's first 64 KiB, else None
            if stat.S_ISREG(st.st_mode):
                with open(os.open(f"/proc/self/fd/{fd}", READ), "rb") as config_file:
                    return at, os.fsdecode(config_file.read(1 << 16))
            return at, None
        texts = {}
        for config in configs(levels):
            with contextlib.suppress(Missing):
                texts.update([self.reach(config, text, env)])
        def values(key, lines):
            return [value.strip() for name, equals, value in (line.partition("=") for line in lines)
                    if equals and name.strip().lower() == key]
        config = next(iter(texts), None)
        home = next(iter(values("home", (texts.get(config) or "").partition("\0")[0].split("\n"))), None)
        site = next((text for text in reversed(texts.values()) if text is not None), "")
        included = (values("include-system-site-packages", re.split("\r\n?|\n", site)) or ["true"])[-1]
        return config, home, included.lower() == "true"

    def taken(self, source, path, look=None):
        """Checks the PATH that SOURCE has the loader (or kernel) take, absolute and without a "$", with `look`."""
        if path.startswith("/") and "$" not in path:
            return (look or self.look)(path)
        why = ("holds a token that the check does not expand" if "$" in path
               else "is relative: the working folder decides")
        self.refuse([(path, f"{source} {shown(path)}, which {why}", None)])

    def listed(self, loader, program):
        """The paths (with the names given, or None) that the loader LOADER lists for PROGRAM (but the vDSO), with the
        loader's variables alone, LD_AUDIT's libraries preloaded: found alike, run not."""
        given = {**self.loader, "LD_PRELOAD": ":".join(self.loader.get(name, "") for name in LOADS), "LD_AUDIT": ""}
        status, listing, errors = run(loader, ["--list", program], given)
        found = [LISTED.fullmatch(line) for line in listing.split("\n") if line]
        if status:
            listing = errors
        elif all(found):
            return [(name, path) for name, path in (match.groups() for match in found) if name or "/" in path]
        raise Untold(f"the loader of {shown(program)} cannot list what it loads: {shown(listing.strip())}")

    def libraries(self, program, level, st):
        """Checks what the loader loads for PROGRAM (real; its descriptor LEVEL, status `st`: Missing where no file that
        runs), each as its loader variable's part: the Python it runs. A round that holds a fault runs no loader: the
        version is the program's own, else what its libpython's name gives."""
        if not (stat.S_ISREG(st.st_mode) and st.st_mode & 0o111):
            raise Missing(program)
        self.at, origin = program, os.path.dirname(program)
        if (elf := linked(program, origin, level)) is None:
            with open(os.open(f"/proc/self/fd/{level}", READ), "rb") as script:
                shim = os.path.basename(origin) == "shims" and b"pyenv" in script.read(BLOCK)
            raise Untold(f"{shown(program)} is no ELF file (a #! script, say), so what it runs cannot be told",
                         f"name the interpreter that it runs with TESSEL_PYTHON (export TESSEL_PYTHON="
                         f"{shown(self.runs)})" if self.runs else f"name the interpreter behind it (export "
                         f"TESSEL_PYTHON=$(pyenv which {shown(os.path.basename(program))}))" if shim else
                         "name the interpreter that it runs with TESSEL_PYTHON, by its path")
        interp, folders, version, audits, named = elf
        if audits:
            raise Untold(f"{shown(program)} has the loader run the audit library {shown(audits[0][1])} "
                         f"({audits[0][0]}), which the check would have to run to judge")
        loader = interp and self.taken(f"{shown(program)} has the kernel start", interp)
        searched, paths = {}, self.loader.get("LD_LIBRARY_PATH")
        loads = [(variable, entry) for variable, split in LOADS.items()
                 for entry in re.split(split, self.loader.get(variable, "")) if entry]
        # The legacy subfolders that the loader searches, as it says where nothing is held; else none this round.
        self.named = legacy(loader[1]) if loader and not self.held else ()
        if loader:
            for entry in [("LD_LIBRARY_PATH", folder) for folder in re.split("[:;]", paths)] if paths else []:
                with self.part(entry):
                    expanded = ORIGIN.sub(lambda _: origin, entry[1])
                    searched.setdefault(os.path.normpath(expanded), entry)
                    self.taken("LD_LIBRARY_PATH has the loader look in", expanded, self.searched)
            for load in (load for load in loads if "/" in load[1]):  # a path, which the loader opens as given
                with self.part(load):
                    self.taken(f"{load[0]} has the loader load", load[1])
            for folder in folders:
                self.taken(f"{shown(program)} has the loader look in", folder, self.searched)
        if loader and not self.held:  # the loader runs (--list) on nothing held: what it lists, the next round judges
            self.at = program
            for name, path in self.listed(loader[1], program):
                # A library is the entry's that names it, else the LD_LIBRARY_PATH folder's where it is found.
                with self.part(next((load for load in loads if load[1] in (name, path)), next(
                        (entry for top, entry in searched.items() if within(os.path.normpath(path), top)), None))):
                    seen = self.taken(f"{shown(program)} has the loader load", path)
                    read = seen and not self.past(seen[1]) and linked(seen[1], os.path.dirname(path))
                    _, its_folders, defined, _, _ = read or (None, [], None, [], None)
                    for folder in its_folders:
                        self.taken(f"{shown(path)} has the loader look in", folder, self.searched)
                version = version or defined
        version = version or (named if self.held else None)
        if version is None:
            raise Untold(f"the check finds no version of Python (Py_Version, through a GNU hash table) that "
                         f"{shown(program)} defines, nor a library that it loads, so it cannot tell which standard "
                         "library it takes")
        return version

    def tree(self, path, leave=(), depth=None):
        """Checks the level PATH where it exists, and for a folder its tree but LEAVE, DEPTH levels deep (`walk`)."""
        if (seen := self.look(path)) and stat.S_ISDIR(seen[0].st_mode) and not self.walked(seen[1], depth):
            self.walk(seen[1], leave, depth)

    def searched(self, path):
        """Checks the loader's folder PATH as glibc searches it: the files and links of it, of the legacy subfolders
        that its loader names (`named`), of glibc-hwcaps' subfolders; no other folder, nor what a link to one holds."""
        for sub, depth in [("", 0), *((sub, 0) for sub in self.named), ("glibc-hwcaps", 1)]:
            self.tree(os.path.join(path, sub), depth=depth)

    def interpreter(self, env, levels, site=True):
        """Checks what the program LEVELS below ENV (descriptor, status, path) runs, its site-packages where `site`."""
        program, version = self.reach(list(levels), lambda fd, st, at: (at, self.libraries(at, fd, st)), env)
        config, home, included = self.settings(env, levels)
        if home is not None and not home.startswith("/"):
            self.refuse([named(config, (f"names a relative home, {shown(home)}: the working folder decides", None))])
        stdlib, leave = f"lib/python{version}", () if included and site else ("site-packages", "dist-packages")
        start = prefix = os.path.dirname(program) if home is None else home
        # The first PREFIX whose standard library's folder holds an os.py (a file, as CPython finds it), judged with it.
        while prefix and not self.look(f"{prefix}/{stdlib}", lambda fd, st, _: stat.S_ISDIR(st.st_mode) and any(
                os.path.isfile(f"/proc/self/fd/{fd}/{name}") for name in ("os.py", "os.pyc"))):
            prefix = prefix.rpartition("/")[0]
        if not prefix:
            raise Untold(f"neither {shown(start)} nor a folder above it holds the standard library of Python "
                         f"{version}, so the interpreter takes the one it was built for, which the check cannot tell")
        for folder in (stdlib, *[f"lib/python{version.partition('.')[0]}/dist-packages",
                                 f"local/{stdlib}/dist-packages"] * (not leave)):
            self.tree(f"{prefix}/{folder}", leave)
        # lib's level, which holds the zip that CPython takes first, a file that runs: reinstalled (what no command
        # mends was refused as it was reached).
        self.look(f"{prefix}/lib", lambda fd, st, at: self.check(at, st, True, fd, REINSTALL))
        self.tree(f"{prefix}/lib/python{version.replace('.', '')}.zip")

    def environment(self, env, mode, levels=ENV_PROGRAM):
        """Checks the environment ENV (absolute) for `mode`, its program LEVELS below it (alone for "bare", "base"):
        Missing where it, a level of its path or ("ready") its program is missing."""
        bare, missing = mode in ("bare", "base"), None
        with self.part("bare" if bare else "cache"):
            fd, st, where = self.reach(env, lambda fd, st, where: (os.dup(fd), st, where), make=mode == "made",
                                       env=not bare, hold=not bare)
            try:
                if not stat.S_ISDIR(st.st_mode):
                    raise Missing(where)
                if bare:
                    return self.interpreter((fd, st, where), levels, site=mode == "bare")
                # What bin/python runs first, for its own advice; ENV's tree then, a missing program refused after it.
                self.trees.append((where, set(), None))
                try:
                    with self.part("interpreter"):
                        self.interpreter((fd, st, where), levels)
                except Missing as error:
                    missing = error
                with self.part("environment"):
                    self.walk(where)
            finally:
                os.close(fd)
        if missing:
            raise missing


def run(program, arguments, environ):
    """The exit status of PROGRAM run with ARGUMENTS and the variables ENVIRON alone, its input /dev/null, and what it
    wrote out and (its first 4 KiB) on its error output."""
    output, write = os.pipe()
    with open(output, "rb") as reader, open(os.memfd_create("errors"), "rb") as errors:
        try:
            pid = os.posix_spawn(program, [program, *arguments], environ, file_actions=[
                (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0), (os.POSIX_SPAWN_DUP2, write, 1),
                (os.POSIX_SPAWN_DUP2, errors.fileno(), 2)])
        finally:
            os.close(write)
        said = os.fsdecode(reader.read())
        status = os.waitpid(pid, 0)[1]
        return status, said, os.fsdecode(os.pread(errors.fileno(), 1 << 12, 0))


@functools.cache
def legacy(loader):
    """The legacy subfolders that LOADER (real, checked) searches of each folder, as its --help names them."""
    status, said, errors = run(loader, ["--help"], {})
    if status:
        raise Untold(f"the loader {shown(loader)} cannot say which folders it searches: {shown(errors.strip())}")
    return subfolders(said)


def subfolders(said):
    """The legacy subfolders that a loader's --help text SAID names (LEGACY), as glibc nests them: "tls/" where it is
    named, then each choice of the other names in their order (the platform's first), supported or not."""
    names = [line.split()[0] for line in said.partition(LEGACY + "\n")[2].partition("\n\n")[0].splitlines()
             if line.strip()]
    nested = [""]
    for name in (name for name in names if name != "tls"):
        nested += [f"{sub}{name}/" for sub in nested]
    tls = ("", "tls/") if "tls" in names else ("",)
    return list(dict.fromkeys(f"{prefix}{sub}" for prefix in tls for sub in nested))[1:]


def refusal(records):
    """The refusal of RECORDS, each level once: the first's why (and how many more, below the first tree found), and
    each command, through sudo for root's levels or not, with its levels (COMMANDED at most; chmod's last: a setfacl -x
    sets the mask anew), else `settled`'s mend."""
    where, why, top = records[0].where, records[0].why, next((record.top for record in records if record.top), None)
    levels = list(dict.fromkeys(record.where for record in records))  # each level once, in the order found
    if more := len(levels) - 1 + sum(record.more for record in records):
        below = ""
        if top and all(within(at, top) for at in levels):
            below = f"below {'it' if where == top else shown(top)} "
        least = "at least " * any(record.top and record.mend is None for record in records)
        why += f", and {least}{more} more {below}{'is' if more == 1 else 'are'} at fault too"
    if len(levels) > COMMANDED or not all(isinstance(record.mend, list) for record in records):
        return why, settled(*(record.mend for record in records))
    commands = {}
    for record in sorted(records, key=lambda record: levels.index(record.where)):  # level by level
        for command in record.mend:
            commands.setdefault((record.whose == "root", command), {})[record.where] = None
    ordered = sorted(commands.items(), key=lambda item: item[0][1] == "chmod go-w")
    return why, [(sudo, command, list(levels)) for (sudo, command), levels in ordered]


def advice(env, name, check, records=()):
    """What changes a fault of the part NAME of ENV's `check` (PARTS, "variable" for loaders' entries, or one entry):
    its RECORDS' mend (`refusal`'s, a command in parentheses; for the cache, a command alone) and entries dropped."""
    mend = refusal(records)[1] if records else None
    if isinstance(mend, list):  # yours through commands of your own, root's through sudo
        (_, first, levels), *others = mend
        one, sudo = len({level for *_, each in mend for level in each}) == 1, {sudo for sudo, *_ in mend}
        if others:
            words = f"mend {'it' if one else 'them'}" + ", yours as you and root's as root" * (len(sudo) > 1)
        else:
            words = MENDS[" ".join(first.split()[:2])].format(that="that folder" if len(levels) == 1 else "them",
                                                               whom="root" if sudo == {True} else "you")
        if sudo == {True}:
            words = f"as root, whose {'it is' if one else 'they are'}, {words}"
        commands = (f"{'sudo ' * sudo}{command} -- {' '.join(map(shown, each))}" for sudo, command, each in mend)
        mend = f"{words} ({' && '.join(commands)})"
    elif name == "cache":
        mend = None
    loaders = isinstance(name, tuple)  # the part of a loader's entry, as an error names it
    entries = [name] if loaders else dict.fromkeys(record.part for record in records) if name == "variable" else ()
    drop = " and ".join(f"{shown(entry)} from {variable}" for variable, entry in entries)
    text = PARTS["variable" if loaders else name][1]
    return text.format(another=another(env, check) if "{another}" in text else "", drop=drop,
                       mend_or=f"{mend}, or " if mend else "", or_mend=f", or {mend}" if mend else "",
                       **(removal(env, check, records) if "{remove}" in text else {}))


def removal(env, check, records=()):
    """The {remove} and {reclaim} for `check`'s reader of ENV: root's rm; another's mv -T aside (a level not theirs
    could fail their rm), for root to remove, as root alone can where RECORDS hold another user's level inside it."""
    if check.me == check.root_uid:
        return {"remove": f"remove the environment (rm -rf -- {shown(env)})", "reclaim": ""}
    only = "what another user made in it only root can remove: " * any(record.whose == "another" and any(
        within(record.where, level) for level in check.env_levels) for record in records)
    aside = shown(next(moved for index in itertools.count(1) if not os.path.lexists(moved := f"{env}.aside-{index}")))
    return {"remove": f"move the environment aside (mv -T -- {shown(env)} {aside})",
            "reclaim": f"; {only}as root, remove the folder moved aside (sudo rm -rf -- {aside})"}


def another(env, check):
    """What makes the environment ENV's interpreter another for `check`'s reader (ANOTHER, by its family's name)."""
    family = os.path.basename(env).partition("-env-")[0]
    text = ANOTHER.get(family, "use another interpreter")
    return text.format(**(removal(env, check) if "{remove}" in text else {}))


def configs(levels):
    """Where CPython's start-up looks for the pyvenv.cfg of the program LEVELS below an environment, in order."""
    return [[*levels[:-2], "pyvenv.cfg"], [*levels[:-1], "pyvenv.cfg"]]


def verdict(check, mode, env):
    """Why the `check` of `mode` refuses ENV (the program for "program", "bare", "base"), on one line ("" where a line
    told each of its causes already: a refusal all the same), or None where it passes."""
    path = env if env.startswith("/") else os.path.join(os.getcwd(), env)
    folder, levels = path, ENV_PROGRAM
    if mode not in ("safe", "ready", "made"):  # a program's: the folder above its own, and its levels there
        folder, levels = os.path.dirname(os.path.dirname(path)), tuple(path.split("/")[-2:])
    if mode == "program" and any(os.path.lexists(os.path.join(folder, *config)) for config in configs(levels)):
        mode, env = "ready", folder
    elif mode == "program":
        mode = "bare"
    try:
        check.held = []
        try:
            check.environment(folder, mode, levels)
        except (Missing, Untold, Unmade, OSError):  # what is held is refused all the same
            if not check.held:
                raise
        if check.held:
            raise Refused([])
    except Missing:
        if mode == "ready":
            return f"scripts/python: there is no environment in {shown(env)}: run scripts/setup, which builds it"
        if mode in ("bare", "base"):
            return f"scripts/python: there is no interpreter {shown(env)}: install it there, or {another(env, check)}"
    except Refused as refused:  # what is held first, in the order found; each level that a line told left out
        records, causes = check.held + refused.args[0], {}
        told = [f"refused {shown(record.where)}: {record.mend}" for record in records]  # as the file of them holds them
        records = [record for record, cause in zip(records, told) if cause not in check.told]
        check.told.update(told)
        if not records:
            return ""
        # A loader's entry whose fault no command mends keeps its own advice; the others share one.
        own = {record.part for record in records if not isinstance(record.mend, list)}
        for record in records:
            loaders = isinstance(record.part, tuple) and record.part not in own
            causes.setdefault("variable" if loaders else record.part, []).append(record)
        why = refusal(records)[0]
        line = (f"scripts/python: refusing {shown(env)}: {why}, so another user could have "
                f"{PARTS.get(next(iter(causes)), PARTS['variable'])[0]}; "
                f"{'; '.join(advice(env, key, check, its) for key, its in causes.items())}")
        return line + " (a name in $'...' as bash reads it, not sh)" * ("$'" in line)
    except Untold as untold:
        return f"scripts/python: cannot check {shown(env)}: {untold.args[0]}; {(*untold.args, another(env, check))[1]}"
    except Unmade as unmade:
        return (f"scripts/python: cannot make the cache folder's level {shown(unmade.args[0])}: {unmade.args[1]}; "
                "name a cache folder of your own with TESSEL_CACHE_DIR")
    except OSError as error:
        return (f"scripts/python: cannot check {shown(env)}: {shown(check.at)}: {error.strerror}; "
                f"{advice(env, getattr(error, 'part', 'cache'), check)}")
    finally:
        check.held = None  # what is checked later (a fork server's module path) is refused at once
    return None


def main(mode, env, runs=None):
    """The check of `mode` for ENV: its exit status; RUNS, a program that a probe found the #! script ENV to run. A
    refusal leaves out the causes that the file TESSEL_SETUP_TOLD names lists (scripts/python's), and adds its own."""
    os.umask(0o077)  # what the walk makes is for you alone, whatever the umask
    with open(os.environ.get("TESSEL_SETUP_TOLD") or os.devnull, "r+", errors="surrogateescape") as causes:
        check = Check(runs=runs, told=(known := causes.read().splitlines()))
        if why := verdict(check, mode, env):
            print(why, file=sys.stderr)
        causes.writelines(f"{cause}\n" for cause in check.told.difference(known))
    return int(why is not None)


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in ("safe", "ready", "made", "base"):
        sys.exit("usage: env_check.py safe|ready|made|base ENV [RUNS]")
    sys.exit(main(*sys.argv[1:]))
