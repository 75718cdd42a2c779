"""Where the scripts look for the environments: the cache folder is an absolute path whatever names
it (TESSEL_CACHE_DIR relative to the working folder, with a leading "-" or "~/"; XDG_CACHE_HOME
only where it is absolute, as the XDG base directory specification says), so that a script run
from another folder, and every command it hands the path to, finds the same one. Without HOME the
scripts say so in words of their own."""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

from project_scripts import SCRIPTS, python_functions

# These tests spend their time in bash, none of it in our native code: the sanitizer tree leaves
# them out.
SANITIZER_TREE = False

# (the case, the variables set ("-" unsets one), the cache folder expected, or the refusal). In the
# texts, {work} is the working folder and {home} is HOME.
CASES = [
    ("a relative TESSEL_CACHE_DIR", {"TESSEL_CACHE_DIR": "cache"}, "{work}/cache", None),
    ("a relative TESSEL_CACHE_DIR with a leading dash", {"TESSEL_CACHE_DIR": "-cache"}, "{work}/-cache", None),
    ("TESSEL_CACHE_DIR below ~/", {"TESSEL_CACHE_DIR": "~/cache"}, "{home}/cache", None),
    ("TESSEL_CACHE_DIR ~", {"TESSEL_CACHE_DIR": "~"}, "{home}", None),
    ("TESSEL_CACHE_DIR below another user's ~", {"TESSEL_CACHE_DIR": "~root/cache"}, None,
     "scripts/python: TESSEL_CACHE_DIR is ~root/cache: name the folder by its path"),
    ("a relative XDG_CACHE_HOME", {"XDG_CACHE_HOME": "xdg"}, "{home}/.cache/tessel", None),
    ("an absolute XDG_CACHE_HOME", {"XDG_CACHE_HOME": "{work}/xdg"}, "{work}/xdg/tessel", None),
    ("no HOME", {"HOME": "-"}, None, "scripts/python: HOME is not set, and the environments' cache folder is found from it"),
    ("no HOME, an absolute TESSEL_CACHE_DIR", {"HOME": "-", "TESSEL_CACHE_DIR": "{work}/cache"}, "{work}/cache", None),
]


class CacheFolderPathTest(unittest.TestCase):
    def test_the_cache_folder_is_absolute(self):
        for label, variables, expected, refusal in CASES:
            with self.subTest(label), tempfile.TemporaryDirectory() as name:
                folder = pathlib.Path(name)
                work, home = folder / "work", folder / "home"
                work.mkdir()
                home.mkdir()
                env = {k: v for k, v in os.environ.items() if k not in ("TESSEL_CACHE_DIR", "XDG_CACHE_HOME")}
                env.update(HOME=str(home), TESSEL_PYTHON=sys.executable)
                for key, value in variables.items():
                    if value == "-":
                        env.pop(key)
                    else:
                        env[key] = value.format(work=work, home=home)
                result = python_functions("tessel_package_env && tessel_tools_env", env=env, cwd=work)
                if refusal:
                    self.assertEqual((result.returncode, result.stdout), (1, ""))
                    self.assertIn(refusal, result.stderr)
                else:
                    self.assertEqual((result.returncode, result.stderr), (0, ""))
                    cache = expected.format(work=work, home=home)
                    self.assertRegex(result.stdout, f"^{cache}/package-env-[0-9a-f]{{16}}\n{cache}/tools-env-[0-9a-f]{{16}}\n$")

    def test_setup_without_home_says_so(self):
        env = {k: v for k, v in os.environ.items() if k != "HOME"}
        result = subprocess.run(["bash", str(SCRIPTS / "setup")], env=env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertIn("setup: HOME is not set: set it to your home folder", result.stderr)
        self.assertNotIn("unbound variable", result.stderr)


if __name__ == "__main__":
    unittest.main()
