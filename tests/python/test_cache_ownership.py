"""An environment that another user could have put in the cache folder is never run: setup, the
scripts that run an environment's interpreter (wheel, stubtest) and scripts/python's names of the
interpreters refuse it, naming the folder and why, where the cache folder, the environment's folder
or a link on the way belongs to another user, or where its group or any user may write to the cache
folder or the environment's (a sticky bit does not excuse them there). Each case plants what such a
user would: the environments' folders with the stamp of their requirements' hash, a `bin/python`
that leaves a mark when it runs, and a link where setup writes its log, to a file of the user's own.
scripts/test, whose environments phase so fails, reports the phases that need them as not run."""

import hashlib
import os
import re
import pathlib
import stat
import subprocess
import tempfile
import unittest

from project_scripts import SCRIPTS, python_functions, scripts_checkout


# These tests spend their time in bash, none of it in our native code: the sanitizer tree leaves
# them out.
SANITIZER_TREE = False

NOBODY = 65534
# (the case, what is planted: the cache folder's mode, who owns it ("other") or a link to it, the
# environments' folders' mode and owner, the reason the refusal gives for the folder it names).
CASES = [
    ("another user's cache folder", 0o755, "other", 0o755, None, "belongs to uid"),
    ("a cache folder its group may write", 0o775, None, 0o755, None, "can be written by its group (mode 775)"),
    ("a cache folder any user may write", 0o777, None, 0o755, None, "can be written by any user (mode 777)"),
    ("a sticky cache folder any user may write", 0o1777, None, 0o755, None,
     "can be written by any user (mode 1777)"),
    ("an environment any user may write, in a cache folder of one's own", 0o755, None, 0o777, None,
     "can be written by any user (mode 777)"),
    ("an environment of another user's, in a cache folder of one's own", 0o755, None, 0o755, "other",
     "belongs to uid"),
    ("another user's link to a cache folder of one's own", 0o755, "link", 0o755, None, "belongs to uid"),
]
# The commands that run an environment's interpreter, or name it, and their arguments.
COMMANDS = [("setup", []), ("wheel", []), ("stubtest", ["."]), ("python", [])]


def machine_python():
    """The module's interpreter that scripts/python finds here, named to the scripts so that each
    need not search for it again."""
    result = python_functions("tessel_python")
    result.check_returncode()
    return result.stdout.strip()


def env_folders(env):
    """The package and the tools environments' folders that scripts/python names with `env`."""
    result = python_functions("tessel_package_env && tessel_tools_env", env=env)
    result.check_returncode()
    return [pathlib.Path(line) for line in result.stdout.splitlines()]


def plant(env_folder, requirements, mark, victim):
    """An environment of another user's making: stamped as built, its interpreter leaving `mark`."""
    (env_folder / "bin").mkdir(parents=True)
    (env_folder / ".tessel-stamp").write_text(hashlib.sha256(requirements.read_bytes()).hexdigest() + "\n")
    (env_folder / "bin" / "python").write_text(f"#!/bin/sh\ntouch '{mark}'\n")
    (env_folder / "bin" / "python").chmod(0o755)
    for log in ("install.log", "spark-archive.log"):
        (env_folder / log).symlink_to(victim)


def other_owner(folder, path_dirs, link=False):
    """Makes `folder` another user's: root gives it away; another user, who cannot, runs the scripts
    with an `id` that names another uid (in `path_dirs`), to which all its files are another's."""
    if os.geteuid() == 0:
        os.chown(folder, NOBODY, NOBODY, follow_symlinks=not link)
        return None
    path_dirs.mkdir(exist_ok=True)
    (path_dirs / "id").write_text(f"#!/bin/sh\necho {os.geteuid() + 1}\n")
    (path_dirs / "id").chmod(0o755)
    return os.geteuid() + 1


def first_foreign(path, uid):
    """The first of `path` and the folders above it (as named, links not followed) that belongs
    to neither `uid` nor root."""
    parts = pathlib.Path(path).parts
    for i in range(1, len(parts) + 1):
        candidate = pathlib.Path(*parts[:i])
        if os.lstat(candidate).st_uid not in (0, uid):
            return candidate
    return None


class PlantedEnvironmentTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.python = machine_python()

    def run_script(self, name, arguments, env):
        return subprocess.run(["bash", str(SCRIPTS / name), *arguments], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=300)

    def planted(self, folder, case):
        """The environment for the scripts, with everything of `case` planted; the folder that the
        refusal must name, for each command, and the reason it must give."""
        _, cache_mode, cache_owner, env_mode, env_owner, reason = case
        cache = folder / "cache"
        cache.mkdir()
        env = {k: v for k, v in os.environ.items() if k != "XDG_CACHE_HOME"}
        env["TESSEL_CACHE_DIR"] = str(cache)
        env["TESSEL_PYTHON"] = self.python
        package_env, tools_env = env_folders(env)
        for env_folder, requirements in ((package_env, "package-requirements.txt"),
                                         (tools_env, "tools-requirements.txt")):
            plant(env_folder, SCRIPTS / requirements, folder / "ran", folder / "victim")
            env_folder.chmod(env_mode)
        cache.chmod(cache_mode)
        uid = os.geteuid()
        named = cache  # None where the environment's folder is at fault: then the command's own
        if cache_owner == "link":
            (folder / "link").symlink_to(cache)
            env["TESSEL_CACHE_DIR"] = named = str(folder / "link")
            uid = other_owner(folder / "link", folder / "bin", link=True) or uid
        elif cache_owner == "other":
            uid = other_owner(cache, folder / "bin") or uid
        elif env_owner == "other":
            for env_folder in (package_env, tools_env):
                uid = other_owner(env_folder, folder / "bin") or uid
            named = None
        elif env_mode != 0o755:
            named = None
        if (folder / "bin").exists():
            env["PATH"] = f"{folder / 'bin'}:{env['PATH']}"
        return env, {command: first_foreign(named or own_env, uid) if "belongs to uid" in reason else named or own_env
                     for command, own_env in (("setup", package_env), ("python", package_env),
                                              ("wheel", tools_env), ("stubtest", tools_env))}, reason

    def test_what_another_user_could_have_planted_is_refused_and_never_run(self):
        for case in CASES:
            for command, arguments in COMMANDS:
                with self.subTest(case[0], command=command), tempfile.TemporaryDirectory() as name:
                    folder = pathlib.Path(name)
                    (folder / "victim").write_text("the user's own\n")
                    (folder / "victim").chmod(0o600)
                    try:
                        env, named, reason = self.planted(folder, case)
                        result = self.run_script(command, arguments, env)
                    finally:
                        for path in folder.rglob("*"):  # what root gave away, back to be removed
                            if os.geteuid() == 0:
                                os.chown(path, 0, 0, follow_symlinks=False)
                            if path.is_dir() and not path.is_symlink():
                                path.chmod(0o755)
                    self.assertNotEqual(result.returncode, 0, result.stdout)
                    self.assertRegex(result.stderr, f"scripts/python: refusing [^\n]*: {re.escape(str(named[command]))} "
                                                    f"[^\n]*{re.escape(reason)}")
                    self.assertFalse((folder / "ran").exists(), "the planted interpreter ran")
                    self.assertEqual((folder / "victim").read_text(), "the user's own\n")
                    self.assertEqual(stat.S_IMODE((folder / "victim").stat().st_mode), 0o600)

    def test_a_cache_folder_of_ones_own_is_taken(self):
        for mode in (0o700, 0o755):
            with self.subTest(mode=oct(mode)), tempfile.TemporaryDirectory() as name:
                cache = pathlib.Path(name) / "cache"
                cache.mkdir(mode)
                env = dict(os.environ, TESSEL_CACHE_DIR=str(cache))
                result = self.run_script("python", [], env)
                package_env, tools_env = env_folders(env)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertIn(f"tessel_package_python: {package_env}/bin/python\n", result.stdout)
                self.assertIn(f"tessel_tools_python: {tools_env}/bin/python\n", result.stdout)

    def test_the_test_script_reports_the_phases_that_need_the_environments_as_not_run(self):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            checkout = scripts_checkout(folder / "checkout")
            (folder / "victim").write_text("the user's own\n")
            env, _, _ = self.planted(folder, CASES[2])
            env.pop("TESSEL_TEST_REAPER", None)
            result = subprocess.run(["bash", str(checkout / ".ci" / "run")], env=env, stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=300)
            (folder / "cache").chmod(0o755)
        self.assertEqual(result.returncode, 1)
        self.assertFalse((folder / "ran").exists(), "the planted interpreter ran")
        self.assertIn("== environments (the package and tools environments of scripts/setup): FAILED", result.stdout)
        table = result.stdout[result.stdout.index("== outcome\n"):].splitlines()[1:]
        outcomes = {line.split(":")[0]: line.split(":", 1)[1].split()[0] for line in table[:-2]}
        self.assertEqual(outcomes, {"setup": "ok", "environments": "FAILED", "normal build": "FAILED",
                                    "normal tests": "not", "wheel": "not", "sanitizer build": "FAILED",
                                    "sanitizer tests": "not", "fuzz": "FAILED"})
        for line in table[:-2]:
            if "not run" in line:
                self.assertTrue(line.endswith("not run (the environments failed)"), line)
        self.assertEqual(table[-1], "total: 0 passed, 0 failed, 0 skipped")


if __name__ == "__main__":
    unittest.main()
