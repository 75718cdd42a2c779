"""An environment that another user could have put in the cache folder is never run: setup, the
scripts that run an environment's interpreter (wheel, stubtest) and scripts/python's names of the
interpreters refuse it, naming the folder and why, where the cache folder, the environment's folder
or a link on the way belongs to another user, or where its group or any user may write to the cache
folder or the environment's (a sticky bit does not excuse them there). Each case plants what such a
user would: the environments' folders with the stamp of their requirements' hash, a `bin/python`
that leaves a mark when it runs, and a link where setup writes its log, to a file of the user's own.
scripts/test, whose environments phase so fails, reports the phases that need them as not run."""

import hashlib
import json
import os
import re
import pathlib
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

from project_scripts import SCRIPTS, python_functions, scripts_checkout


# These tests spend their time in bash, none of it in our native code: the sanitizer tree leaves
# them out.
SANITIZER_TREE = False

NOBODY = 65534
# (the case, what is planted: the cache folder's mode, who owns it ("other"), a group of others
# ("group"), or the link it is named through: another user's ("link"), another user's then ".."
# ("link .."), one's own ("own link"); the environments' folders' mode and owner ("other", or
# "other bin/": their bin/ another user's), the reason the refusal gives for the folder it names).
CASES = [
    ("another user's cache folder", 0o755, "other", 0o755, None, "belongs to uid"),
    ("a cache folder its group may write", 0o775, "group", 0o755, None, "can be written by its group (mode 775)"),
    ("a cache folder any user may write", 0o777, None, 0o755, None, "can be written by any user (mode 777)"),
    ("a sticky cache folder any user may write", 0o1777, None, 0o755, None,
     "can be written by any user (mode 1777)"),
    ("an environment any user may write, in a cache folder of one's own", 0o755, None, 0o777, None,
     "can be written by any user (mode 777)"),
    ("an environment of another user's, in a cache folder of one's own", 0o755, None, 0o755, "other",
     "belongs to uid"),
    ("another user's link to a cache folder of one's own", 0o755, "link", 0o755, None, "belongs to uid"),
    ("another user's link and '..' to a cache folder of one's own", 0o755, "link ..", 0o755, None, "belongs to uid"),
    ("one's own link to a sticky cache folder any user may write", 0o1777, "own link", 0o755, None,
     "can be written by any user (mode 1777)"),
    ("an environment of one's own whose bin/ another user put there", 0o755, None, 0o755, "other bin/",
     "belongs to uid"),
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


def others_in_group(folder, path_dirs):
    """Gives `folder` a group that holds another user too: root gives it nogroup; another user, who
    cannot, runs the scripts with a `getent` that lists another member in each group."""
    if os.geteuid() == 0:
        os.chown(folder, -1, NOBODY)
        return
    path_dirs.mkdir(exist_ok=True)
    (path_dirs / "getent").write_text(f'#!/bin/sh\nif [ "$1" = group ]; then {shutil.which("getent")} "$@" | '
                                      "sed -e 's/:$/:someone-else/' -e 's/:\\([^:][^:]*\\)$/:\\1,someone-else/'; "
                                      f'else exec {shutil.which("getent")} "$@"; fi\n')
    (path_dirs / "getent").chmod(0o755)


def own_environment(env_folder):
    """An environment of the user's own making: its bin/python a link to this test's interpreter."""
    (env_folder / "bin").mkdir(parents=True)
    (env_folder / "bin" / "python").symlink_to(sys.executable)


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
        elif cache_owner == "link ..":
            (folder / "elsewhere").mkdir()
            (folder / "link").symlink_to(folder / "elsewhere")
            env["TESSEL_CACHE_DIR"] = named = f"{folder}/link/../cache"
            uid = other_owner(folder / "link", folder / "bin", link=True) or uid
        elif cache_owner == "own link":
            (folder / "link").symlink_to(cache)
            env["TESSEL_CACHE_DIR"] = str(folder / "link")
        elif cache_owner == "other":
            uid = other_owner(cache, folder / "bin") or uid
        elif cache_owner == "group":
            others_in_group(cache, folder / "bin")
        elif env_owner == "other":
            for env_folder in (package_env, tools_env):
                uid = other_owner(env_folder, folder / "bin") or uid
            named = None
        elif env_owner == "other bin/":
            for env_folder in (package_env, tools_env):
                uid = other_owner(env_folder / "bin", folder / "bin") or uid
            named = "bin/"
        elif env_mode != 0o755:
            named = None
        if (folder / "bin").exists():
            env["PATH"] = f"{folder / 'bin'}:{env['PATH']}"
        own = {"setup": package_env, "python": package_env, "wheel": tools_env, "stubtest": tools_env}
        for command, own_env in own.items():
            own[command] = own_env / "bin" if named == "bin/" else named or own_env
            if "belongs to uid" in reason:
                own[command] = first_foreign(own[command], uid)
        return env, own, reason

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
                    # An environment at fault is to be removed: making it one's own would take what
                    # another user could have put in it meanwhile.
                    at_fault = named[command].parts[len(folder.parts):len(folder.parts) + 2]
                    removal = at_fault[:1] == ("cache",) and len(at_fault) == 2 and "-env-" in at_fault[1]
                    self.assertEqual("which scripts/setup builds anew" in result.stderr, removal, result.stderr)
                    self.assertEqual("make that folder yours" in result.stderr, not removal, result.stderr)
                    self.assertFalse((folder / "ran").exists(), "the planted interpreter ran")
                    self.assertEqual((folder / "victim").read_text(), "the user's own\n")
                    self.assertEqual(stat.S_IMODE((folder / "victim").stat().st_mode), 0o600)

    def test_a_cache_folder_of_ones_own_is_taken(self):
        # 775: its group is the user's alone (a user private group), as it is for root and for a
        # user that useradd made.
        for mode in (0o700, 0o755, 0o775):
            with self.subTest(mode=oct(mode)), tempfile.TemporaryDirectory() as name:
                cache = pathlib.Path(name) / "cache"
                cache.mkdir()
                env = dict(os.environ, TESSEL_CACHE_DIR=str(cache))
                package_env, tools_env = env_folders(env)
                own_environment(package_env)
                own_environment(tools_env)
                cache.chmod(mode)
                result = self.run_script("python", [], env)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertIn(f"tessel_package_python: {package_env}/bin/python\n", result.stdout)
                self.assertIn(f"tessel_tools_python: {tools_env}/bin/python\n", result.stdout)

    def test_a_missing_environment_is_never_handed_on(self):
        # (the case, what exists of the cache folder): another user could make what is missing.
        for label, made in (("no cache folder", None), ("a cache folder without the environments", "cache")):
            for command, arguments in COMMANDS[1:]:
                with self.subTest(label, command=command), tempfile.TemporaryDirectory() as name:
                    folder = pathlib.Path(name)
                    if made:
                        (folder / made).mkdir()
                    env = dict(os.environ, TESSEL_CACHE_DIR=str(folder / "cache"), TESSEL_PYTHON=self.python)
                    result = self.run_script(command, arguments, env)
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertNotIn("tessel_package_python:", result.stdout)
                    self.assertRegex(result.stderr, f"scripts/python: there is no environment in "
                                                    f"{re.escape(str(folder))}/cache/[a-z]+-env-[0-9a-f]+: run scripts/setup")
                    self.assertEqual(list(folder.iterdir()), [folder / made] if made else [])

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


class CacheFolderMadeTest(unittest.TestCase):
    """Setup makes each missing level of the cache folder itself, for the user alone, and takes
    no level that another user made first (tessel_cache_folder_made)."""

    def test_each_level_is_made_for_the_user_alone_whatever_the_umask(self):
        for umask in ("002", "000"):
            with self.subTest(umask=umask), tempfile.TemporaryDirectory() as name:
                home = pathlib.Path(name) / "home"
                home.mkdir()
                env = {k: v for k, v in os.environ.items() if k not in ("TESSEL_CACHE_DIR", "XDG_CACHE_HOME")}
                env["HOME"] = str(home)
                result = python_functions(f'umask {umask} && tessel_cache_folder_made "$(tessel_package_env)"', env=env)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                for level in (home / ".cache", home / ".cache" / "tessel"):
                    self.assertEqual(stat.S_IMODE(level.stat().st_mode), 0o700, level)
                self.assertEqual(list((home / ".cache" / "tessel").iterdir()), [])

    @unittest.skipUnless(os.geteuid() == 0, "plays another user: needs root, who gives away what they make")
    def test_a_level_another_user_makes_first_is_refused_and_nothing_planted_runs(self):
        # The other user, between setup's look at the cache folder and its mkdir, makes its first
        # missing level X in a sticky folder that all may write; once setup's mkdir returns they
        # move X away (theirs, so the sticky bit lets them), and at setup's next step they put
        # back an X that holds their environment, stamped as built. Stand-ins of mkdir and
        # sha256sum on the PATH play them, at those steps.
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            folder.chmod(0o755)
            shared = folder / "shared"
            shared.mkdir()
            shared.chmod(0o1777)
            x = shared / "X"
            env = {k: v for k, v in os.environ.items() if k != "XDG_CACHE_HOME"}
            env.update(TESSEL_CACHE_DIR=f"{x}/tessel", TESSEL_PYTHON=machine_python())
            package_env, tools_env = env_folders(env)
            planted = shared / "planted"
            for env_folder, requirements in ((package_env, "package-requirements.txt"),
                                             (tools_env, "tools-requirements.txt")):
                plant(planted / env_folder.relative_to(x), SCRIPTS / requirements, folder / "ran", folder / "victim")
            subprocess.run(["chown", "-R", f"{NOBODY}:{NOBODY}", str(planted)], check=True)
            stand_ins = folder / "bin"
            stand_ins.mkdir()
            # Root plays the other user: what they make is given to them, and root's moves leave
            # the folders as theirs would (the tests' temporary folder, 0700, is closed to them).
            mkdir = shutil.which("mkdir")
            (stand_ins / "mkdir").write_text(f"""#!/bin/sh
case "$*" in *'{x}'*)
  if [ ! -e '{folder}/raced' ]; then
    touch '{folder}/raced'
    {mkdir} -m 777 '{x}' && chown {NOBODY}:{NOBODY} '{x}'
    {mkdir} "$@"; status=$?
    mv '{x}' '{x}.away' 2>/dev/null
    exit $status
  fi
esac
exec {mkdir} "$@"
""")
            (stand_ins / "sha256sum").write_text(f"""#!/bin/sh
if [ -e '{folder}/raced' ] && [ ! -e '{x}' ] && [ -e '{planted}' ]; then mv '{planted}' '{x}'; fi
exec {shutil.which("sha256sum")} "$@"
""")
            for stand_in in stand_ins.iterdir():
                stand_in.chmod(0o755)
            env["PATH"] = f"{stand_ins}:{env['PATH']}"
            try:
                result = subprocess.run(["bash", str(SCRIPTS / "setup")], env=env, stdin=subprocess.DEVNULL,
                                        capture_output=True, text=True, timeout=300)
            finally:
                subprocess.run(["chown", "-R", "0:0", str(shared)], check=True)
            self.assertTrue((folder / "raced").exists(), "setup made no level of the cache folder")
            self.assertFalse((folder / "ran").exists(), "the planted interpreter ran")
            self.assertNotEqual(result.returncode, 0, result.stdout)
            # X is theirs when setup looks at it, or gone: setup stops either way.
            self.assertRegex(result.stderr, f"^scripts/python: (refusing {re.escape(str(package_env))}: {re.escape(str(x))} "
                                            f"belongs to uid {NOBODY}|cannot make the cache folder's level {re.escape(str(x))}: )")


class EnvironmentCheckTest(unittest.TestCase):
    """ctest runs no program of an environment before the environment's own test (package.environment,
    tools.environment) has found it there and safe: the tree may be configured before scripts/setup
    made it, and what is missing then another user could make."""

    @classmethod
    def setUpClass(cls):
        listed = subprocess.run(["ctest", "--test-dir", os.environ["TESSEL_BUILD_DIR"], "--show-only=json-v1"],
                                capture_output=True, text=True, timeout=60, check=True)
        cls.tests = {test["name"]: test for test in json.loads(listed.stdout)["tests"]}
        # Each environment's folder, from the program its check is given (ENV/bin/PROGRAM).
        cls.folders = {name: str(pathlib.Path(cls.tests[f"{name}.environment"]["command"][-1]).parents[1])
                       for name in ("package", "tools")}

    def properties(self, test):
        return {item["name"]: item["value"] for item in test.get("properties", [])}

    def test_every_test_given_a_program_of_an_environment_waits_for_its_check(self):
        self.assertEqual(pathlib.Path(self.folders["package"]) / "bin" / "python",
                         pathlib.Path(os.environ["TESSEL_PACKAGE_PYTHON"]))
        for name, folder in self.folders.items():
            with self.subTest(name):
                self.assertEqual(self.properties(self.tests[f"{name}.environment"])["FIXTURES_SETUP"],
                                 [f"{name}_environment"])
                given = [test_name for test_name, test in self.tests.items() if test_name != f"{name}.environment"
                         and any(folder in text for text in [*test["command"],
                                                             *self.properties(test).get("ENVIRONMENT", [])])]
                self.assertIn({"package": "format.python_lint", "tools": "format.clang_format"}[name], given)
                for test_name in given:
                    self.assertIn(f"{name}_environment",
                                  self.properties(self.tests[test_name]).get("FIXTURES_REQUIRED", []), test_name)

    def test_the_check_fails_where_the_environment_is_missing_or_another_users(self):
        # (the case, what the check is given, below the test's folder, the reason it must give).
        for label, made, reason in (("no cache folder", None, "there is no environment in"),
                                    ("an empty cache folder", "empty", "there is no environment in"),
                                    ("an environment any user may write", "open", "can be written by any user"),
                                    ("an environment of one's own", "own", None)):
            for name in ("package", "tools"):
                command = self.tests[f"{name}.environment"]["command"]
                with self.subTest(label, environment=name), tempfile.TemporaryDirectory() as folder:
                    env_folder = pathlib.Path(folder) / "cache" / f"{name}-env-0"
                    if made == "empty":
                        env_folder.parent.mkdir()
                    elif made:
                        own_environment(env_folder)
                        if made == "open":
                            env_folder.chmod(0o777)
                    program = env_folder / "bin" / pathlib.Path(command[-1]).name
                    result = subprocess.run([*command[:-1], str(program)], capture_output=True, text=True,
                                            timeout=60)
                    if env_folder.exists():
                        env_folder.chmod(0o755)
                    if reason is None:
                        self.assertEqual((result.returncode, result.stderr), (0, ""))
                    else:
                        self.assertEqual(result.returncode, 1)
                        self.assertIn(reason, result.stderr)

if __name__ == "__main__":
    unittest.main()
