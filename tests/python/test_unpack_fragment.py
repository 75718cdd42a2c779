"""The one unpack fragment of the room scripts: the package archive is extracted through the
"data" filter where the Python has it and checked member by member where it does not, and the
unpacked package goes first on the module path."""

import io
import os
import pathlib
import sys
import tarfile
import tempfile
import types
import unittest

FRAGMENT = pathlib.Path(__file__).resolve().parents[2] / "resources" / "feature" / "fragments" / "unpack_package.py"


def archive(path, members):
    """A tar.gz at `path` of (name, kind, content) members: "file", "dir", "symlink", "hardlink" or "fifo"."""
    with tarfile.open(path, "w:gz") as tar:
        for name, kind, content in members:
            info = tarfile.TarInfo(name)
            data = None
            if kind == "file":
                info.size, data = len(content), io.BytesIO(content)
            elif kind == "dir":
                # The mode that tar gives a folder: with TarInfo's default, a file's 0644, which the
                # extraction without the filter keeps, no one but root could enter it.
                info.type, info.mode = tarfile.DIRTYPE, 0o755
            elif kind == "symlink":
                info.type, info.linkname = tarfile.SYMTYPE, content
            elif kind == "hardlink":
                info.type, info.linkname = tarfile.LNKTYPE, content
            else:
                info.type = tarfile.FIFOTYPE
            tar.addfile(info, data)


def open_without_filters(name):
    """tarfile.open as a Python without extraction filters has it: the archive's extractall takes
    no filter and writes each member as the archive has it."""
    archive = tarfile.open(name)
    extractall = archive.extractall

    def extractall_without_filters(path=".", members=None, *, numeric_owner=False):
        extractall(path, members, numeric_owner=numeric_owner, filter="fully_trusted")

    archive.extractall = extractall_without_filters
    return archive


# The tarfile module of such a Python, as far as the fragment uses it: no data_filter. The fragment
# is given it in place of this Python's, which stays as it is (its extractall looks data_filter up).
TARFILE_WITHOUT_FILTERS = types.SimpleNamespace(open=open_without_filters)


class UnpackFragmentTest(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(lambda: __import__("shutil").rmtree(self.root))
        self.path = list(sys.path)
        self.addCleanup(lambda: sys.path.__setitem__(slice(None), self.path))
        self.namespace = {"tarfile": tarfile, "sys": sys}
        exec(compile(FRAGMENT.read_text(), str(FRAGMENT), "exec"), self.namespace)

    def unpack(self, members, without_filter=False, module_dir=None):
        path = self.root / "package.tar.gz"
        archive(path, members)
        target = self.root / "out"
        self.namespace["tarfile"] = TARFILE_WITHOUT_FILTERS if without_filter else tarfile
        self.namespace["unpack_package"](str(path), str(target), module_dir and str(target / module_dir))
        return target

    def test_the_package_is_unpacked_and_first_on_the_module_path(self):
        for without_filter in (False, True):
            with self.subTest(without_filter=without_filter):
                members = [("pkg", "dir", None), ("pkg/json.py", "file", b"SHADOW = 1\n")]
                target = self.unpack(members, without_filter, module_dir="pkg")
                self.assertEqual((target / "pkg" / "json.py").read_bytes(), b"SHADOW = 1\n")
                self.assertEqual(sys.path[0], str(target / "pkg"))
                sys.path[:] = self.path

    def test_without_the_data_filter_unsafe_members_are_refused_before_anything_is_written(self):
        # The names outside the target lead into the test's folder, so that a fragment that let
        # them through would write nothing beyond it.
        cases = [
            ("absolute name", [(str(self.root / "evil"), "file", b"x")]),
            ("parent segment", [("a/../../evil", "file", b"x")]),
            ("symbolic link", [("link", "symlink", "/etc/passwd")]),
            ("hard link", [("ok", "file", b"x"), ("hard", "hardlink", "ok")]),
            ("device or fifo", [("pipe", "fifo", None)]),
        ]
        for label, members in cases:
            with self.subTest(label):
                with self.assertRaisesRegex(ValueError, "^Refusing to extract "):
                    self.unpack([("first.py", "file", b"x")] + members, without_filter=True)
                self.assertFalse((self.root / "out").exists())
                self.assertEqual(sys.path, self.path)

    def test_with_the_data_filter_unsafe_members_are_refused(self):
        with self.assertRaises(tarfile.FilterError):
            self.unpack([("a/../../evil", "file", b"x")])
        self.assertFalse(os.path.exists(self.root.parent / "evil"))


if __name__ == "__main__":
    unittest.main()
