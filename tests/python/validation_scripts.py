"""Access to the validation scripts for the tests: the committed and the assembled resource
texts, loading a script as a module, and moving its absolute paths into a test folder."""

import importlib.util
import os
import pathlib

SOURCE_RESOURCES = pathlib.Path(os.environ["TESSEL_SOURCE_DIR"]) / "resources"
BUILT_RESOURCES = pathlib.Path(os.environ["TESSEL_BUILD_DIR"]) / "resources"

# The run script of each generator version: v7 runs v6's text, v9 to v15 run v8's.
RUN_SCRIPTS = {
    "v2": "validation/v2/run_validation.py",
    "v3": "validation/v3/run_validation.py",
    "v4": "validation/v4/run_validation.py",
    "v5": "validation/v5/run_validation.py",
    "v6": "validation/v6/run_validation.py",
    "v7": "validation/v6/run_validation.py",
    **{f"v{n}": "validation/v8/run_validation.py" for n in range(8, 16)},
}
CHECK_SCRIPT = "validation/v2/check_validation.py"
# The run scripts that drive the validation program themselves.
DRIVING_VERSIONS = ("v2", "v3", "v4", "v5", "v6")


def resource_path(name):
    """The file embedded under `name`: assembled by the build from a template, or committed."""
    built = BUILT_RESOURCES / name
    return built if built.exists() else SOURCE_RESOURCES / name


def resource_text(name):
    return resource_path(name).read_text(encoding="utf-8")


def relocate(text, root, prefixes=("/tmp", "/scratch", "/sys/fs/cgroup", "/input/", "/output/")):
    """The text with each of the absolute path prefixes moved below `root`."""
    for prefix in prefixes:
        text = text.replace(prefix, str(root) + prefix)
    return text


def load_script(version, directory):
    """The run script of `version` imported as a module from a copy in `directory`."""
    path = pathlib.Path(directory) / f"run_validation_{version}.py"
    path.write_text(resource_text(RUN_SCRIPTS[version]), encoding="utf-8")
    spec = importlib.util.spec_from_file_location(path.stem, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module
