"""Whether another user could have put anything in an environment's folder, or could change it, so
that the scripts may run it as their own: env_check.py safe|ready|made ENV (scripts/python's
tessel_env_safe, tessel_env_ready and tessel_cache_folder_made).

The walk goes from / down the path of ENV as written ("." and empty names dropped, a ".." a level of
its own, reached through the level before it, as the shell reaches it) and through every link on the
way: each level is opened by name from the folder above it without following a link (openat with
O_PATH | O_NOFOLLOW) and checked as opened (fstat), so that what is checked is what the walk goes on
from. A link's own owner is checked, then its target walked the same way (a relative one from the
folder the link is in), at most 40 links in all. Then everything that ENV holds is checked, its links
not followed, and bin/python is walked to the interpreter it leads to.

A level passes where it belongs to you or root and no one else may write to it: not any user, not a
group that holds others too (a group is yours alone where it is your primary group, no other account
has it as its own and it lists no member but you), not anyone that its ACL names (a named user or
group, or its group, capped by the ACL's mask), and, for a folder, not anyone that its default ACL
would give the entries made in it. A link's mode means nothing. A folder further up may be writable
by others where its sticky bit keeps them from the entries they do not own, as /tmp's does; the
folder that holds what the walk leads to (ENV's cache folder, the interpreter's folder), that level
itself and everything ENV holds have no such excuse. What passes stays so: no other user can rename,
remove or change it, nor make a level that is missing below it.

  safe   what exists must pass; a missing level ends the walk (scripts/build, which runs nothing of
         ENV, checks it while scripts/setup may still be making it)
  ready  every level must exist, and bin/python be a file that runs: else there is no environment
  made   each missing level above ENV is made (mode 0700) and must then pass as your own, strictly;
         a level that exists already passes as any level does; ENV itself may be missing (scripts/
         setup makes it) and must pass where it exists

Where a level fails, it names it and why: an environment at fault is to be removed (scripts/setup
builds it anew), since its mode alone says nothing of what another user could have put in it while
they could. The exit status is 1 then, 0 where ENV passes."""

import errno
import grp
import os
import pwd
import shlex
import stat
import struct
import sys

# The tags of a POSIX ACL's entries, which system.posix_acl_access and system.posix_acl_default hold
# little-endian: a version (2), then for each entry its tag (u16), permissions (u16) and id (u32).
USER, GROUP_OBJ, GROUP, MASK, OTHER = 0x02, 0x04, 0x08, 0x10, 0x20
WRITE = 0o2
# As many links as the kernel follows in one path.
HOPS = 40
LEVEL = os.O_PATH | os.O_NOFOLLOW | os.O_CLOEXEC
FOLDER = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC
# No data at all: an ACL of a form not known here.
UNREADABLE = "whomever an ACL of a form not known here names"


class Refused(Exception):
    """Another user could change the level WHERE: Refused(WHERE, WHY)."""


class Missing(Exception):
    """The level WHERE does not exist, or is no folder where the walk needs one."""


class Unmade(Exception):
    """The level WHERE could not be made: Unmade(WHERE, WHY)."""


def attribute(at, name):
    """The extended attribute `name` of AT (a readable descriptor, a path, or a folder's descriptor
    and an entry's name), or None where it has none."""
    if isinstance(at, tuple):
        fd = os.open(at[1], LEVEL, dir_fd=at[0])
        try:
            return attribute(f"/proc/self/fd/{fd}", name)
        finally:
            os.close(fd)
    try:
        return os.getxattr(at, name)
    except OSError as error:
        if error.errno in (errno.ENODATA, errno.EOPNOTSUPP):
            return None
        raise


class Check:
    def __init__(self):
        self.me = os.geteuid()
        self.groups = {}
        # The levels that are ENV itself, as the walk reaches them (a link, then its target).
        self.env_levels = []
        # The level looked at, for an error's message.
        self.at = "/"

    def alone(self, gid):
        """Whether the group `gid` holds you alone (a user private group)."""
        if gid not in self.groups:
            try:
                members = grp.getgrgid(gid).gr_mem
                name = pwd.getpwuid(self.me).pw_name
            except KeyError:
                self.groups[gid] = False
            else:
                self.groups[gid] = (gid == os.getegid() and members in ([], [name])
                                    and {user.pw_uid for user in pwd.getpwall() if user.pw_gid == gid} == {self.me})
        return self.groups[gid]

    def writer(self, acl, gid):
        """Whom besides you and root the ACL `acl` (the attribute's bytes) lets write, or None."""
        if len(acl) < 4 or (len(acl) - 4) % 8 or struct.unpack_from("<I", acl)[0] != 2:
            return UNREADABLE
        entries = list(struct.iter_unpack("<HHI", acl[4:]))
        mask = next((perms for tag, perms, _ in entries if tag == MASK), 0o7)
        for tag, perms, who in entries:
            if tag == OTHER and perms & WRITE:
                return "any user"
            if not perms & mask & WRITE:
                continue
            if tag == USER and who not in (self.me, 0):
                return f"uid {who}"
            if tag == GROUP and not self.alone(who):
                return f"group {who}"
            if tag == GROUP_OBJ and not self.alone(gid):
                return f"its group (gid {gid})"
        return None

    def fault(self, where, st, strict, at):
        """Why another user could change the level `where` (its status `st`, its attributes read
        from AT, as `attribute` takes it), or None; a sticky folder passes unless `strict`."""
        if st.st_uid not in (0, self.me):
            return f"{where} belongs to uid {st.st_uid}, not to you (uid {self.me}) or root"
        mode = stat.S_IMODE(st.st_mode)
        if stat.S_ISLNK(st.st_mode) or (not strict and mode & stat.S_ISVTX):
            return None
        if mode & 0o002:
            return f"{where} can be written by any user (mode {mode:o})"
        # An access ACL's mask shows as the group's bits: without them, it lets no one else write.
        if mode & 0o020:
            acl = attribute(at, "system.posix_acl_access")
            if acl is None and not self.alone(st.st_gid):
                return f"{where} can be written by its group (mode {mode:o})"
            who = acl is not None and self.writer(acl, st.st_gid)
            if who:
                return f"{where} can be written by {who} through its ACL"
        if stat.S_ISDIR(st.st_mode):
            acl = attribute(at, "system.posix_acl_default")
            who = acl is not None and self.writer(acl, st.st_gid)
            if who:
                return f"{where} has a default ACL that lets {who} write to what is made in it"
        return None

    def check(self, where, st, strict, at):
        why = self.fault(where, st, strict, at)
        if why:
            raise Refused(where, why)

    def root(self):
        """The root folder, checked: its descriptor, status and path."""
        fd = os.open("/", LEVEL | os.O_DIRECTORY)
        st = os.fstat(fd)
        self.check("/", st, False, f"/proc/self/fd/{fd}")
        return fd, st, "/"

    def reach(self, names, start, make=False, env=False):
        """What the path of `names` leads to from the folder START (its descriptor, which stays the
        caller's, status and path), each level on the way checked, the last one and the folder that
        holds it strictly: its descriptor (O_PATH), status and path, links resolved. A missing level
        is made where `make` is true, but for the last one; `env`: the last one is ENV."""
        fd, st, where = os.dup(start[0]), start[1], start[2]
        todo = [(name, i == len(names) - 1) for i, name in reversed(list(enumerate(names)))]
        hops = 0
        try:
            while todo:
                name, last = todo.pop()
                if last:
                    self.check(where, st, True, f"/proc/self/fd/{fd}")
                at = where if name == "." else os.path.dirname(where) if name == ".." else os.path.join(where, name)
                self.at = at
                made = False
                try:
                    level = os.open(name, LEVEL, dir_fd=fd)
                except FileNotFoundError:
                    if not make or last:
                        raise Missing(at) from None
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
                        raise Refused(at, f"{at} vanished as it was made") from None
                try:
                    level_st = os.fstat(level)
                    if env and last:
                        self.env_levels.append(at)
                    self.check(at, level_st, last or made, f"/proc/self/fd/{level}")
                    if stat.S_ISLNK(level_st.st_mode):
                        hops += 1
                        if hops > HOPS:
                            raise OSError(errno.ELOOP, os.strerror(errno.ELOOP))
                        target = os.readlink("", dir_fd=level)
                        parts = [part for part in target.split("/") if part not in ("", ".")] or ["."]
                        todo += [(part, last and i == len(parts) - 1) for i, part in reversed(list(enumerate(parts)))]
                        if target.startswith("/"):
                            os.close(fd)
                            fd, st, where = self.root()
                        continue
                    if not todo:
                        level, found = -1, level
                        return found, level_st, at
                    if not stat.S_ISDIR(level_st.st_mode):
                        if make:
                            raise Unmade(at, os.strerror(errno.ENOTDIR))
                        raise Missing(at)
                    fd, level = level, fd
                    st, where = level_st, at
                finally:
                    if level >= 0:
                        os.close(level)
        finally:
            os.close(fd)

    def tree(self, fd, where):
        """Checks everything below the folder `fd` (readable, checked), strictly, links not
        followed. What is gone since it was listed was removed by you or root: no one else may
        write to the folder that held it."""
        with os.scandir(fd) as entries:
            for entry in entries:
                at = f"{where}/{entry.name}"
                self.at = at
                try:
                    st = entry.stat(follow_symlinks=False)
                    if not stat.S_ISDIR(st.st_mode):
                        self.check(at, st, True, (fd, entry.name))
                        continue
                    folder = os.open(entry.name, FOLDER, dir_fd=fd)
                except FileNotFoundError:
                    continue
                try:
                    self.check(at, os.fstat(folder), True, folder)
                    self.tree(folder, at)
                finally:
                    os.close(folder)

    def environment(self, env, mode):
        """Checks the environment's folder ENV (an absolute path) for `mode`; raises Missing where
        it, or a level of its path, is missing (or, for "ready", its bin/python)."""
        root = self.root()
        try:
            fd, st, where = self.reach([name for name in env.split("/") if name not in ("", ".")] or ["."], root,
                                       make=mode == "made", env=True)
        finally:
            os.close(root[0])
        try:
            if not stat.S_ISDIR(st.st_mode):
                raise Missing(where)
            folder = os.open(".", FOLDER, dir_fd=fd)
            try:
                self.tree(folder, where)
            finally:
                os.close(folder)
            python, python_st, _ = self.reach(["bin", "python"], (fd, st, where))
            os.close(python)
        finally:
            os.close(fd)
        if mode == "ready" and not (stat.S_ISREG(python_st.st_mode) and python_st.st_mode & 0o111):
            raise Missing(where)

    def refusal(self, env, where, why):
        """The refusal of ENV for the level `where`."""
        if any(where == level or where.startswith(level + "/") for level in self.env_levels):
            advice = f"remove the environment (rm -rf -- {shlex.quote(env)}), which scripts/setup builds anew"
        else:
            advice = "name a cache folder of your own with TESSEL_CACHE_DIR, or make that folder yours and writable by you alone"
        return f"scripts/python: refusing {env}: {why}, so another user could have put an environment there that would run as you; {advice}"


def main(mode, env):
    """The check of `mode` for ENV: its exit status."""
    # What the walk makes is for you alone, whatever the umask.
    os.umask(0o077)
    check = Check()
    try:
        check.environment(env if env.startswith("/") else os.path.join(os.getcwd(), env), mode)
    except Missing:
        if mode != "ready":
            return 0
        print(f"scripts/python: there is no environment in {env}: run scripts/setup, which builds it", file=sys.stderr)
    except Refused as refused:
        print(check.refusal(env, *refused.args), file=sys.stderr)
    except Unmade as unmade:
        print(f"scripts/python: cannot make the cache folder's level {unmade.args[0]}: {unmade.args[1]}", file=sys.stderr)
    except OSError as error:
        print(f"scripts/python: cannot check {env}: {check.at}: {error.strerror}", file=sys.stderr)
    else:
        return 0
    return 1


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("safe", "ready", "made"):
        sys.exit("usage: env_check.py safe|ready|made ENV")
    sys.exit(main(*sys.argv[1:]))
