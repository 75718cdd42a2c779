"""Runs pyflakes over the project's Python: lint_python.py SOURCE_DIR BUILD_DIR

Checks media_package/, tests/, cmake/, the Python programs of scripts/ (by suffix or by their
first line) and the room scripts of resources/: the plain ones and, for a template NAME.in, the
script the build assembled from it (BUILD_DIR/resources/NAME), fragments included. Prints each
finding as "path:line:column: message" and exits with 1 when there is one."""

import ast
import fnmatch
import pathlib
import sys

from pyflakes import checker

# A package's namespace module (the __init__.py of an edition's or the harness's package)
# re-exports its modules' names with star imports, some of them twice where a later module's
# names must give way to an earlier module's again.
NAMESPACE_ROOTS = ("media_package", "tests/package/fixture", "tests/package/harness")
NAMESPACE_MESSAGES = {"ImportStarUsed", "ImportStarUsage", "UnusedImport", "RedefinedWhileUnused"}

# The room scripts are bytes that the compiled rooms carry, which must not change: the unused
# imports they have stay. Each pattern (a resource name) must still match a finding.
SHIPPED_UNUSED_IMPORTS = {
    "data_lab/v1[13]/publisher_data_statistics.py": {"pathlib"},
    "data_science/v4/script_wrapper.py": {"traceback", "os", "__main_script"},
    "kd_media/v[027]/compute_insights.py": {"json"},
    "kd_media/v2/get_audiences_for_advertiser.py": {"typing.List"},
    "kd_media/v7/create_audience_user_list*.py": {"os"},
    "kd_media/v7/get_data_attributes.py": {"os"},
    "kd_media/v7/score_users*.py": {"os"},
    "lookalike_media/v[012]/get_lookalike_audience_script.py": {"lumq_media_dcr as lumq"},
    "lookalike_media/v0/overlap_basic_script.py": {"os"},
    "lookalike_media/v3/compute/v[13]/*_script.py": {"json", "shutil"},
    "media_insights/v1/compute_insights.py": {"json"},
}


def is_python_program(path):
    with path.open("rb") as file:
        first = file.readline()
    return path.suffix == ".py" or (first.startswith(b"#!") and b"python" in first)


def files_to_check(source, build):
    """(path, resource name or None) of every file checked, in order."""
    found = [(path, None) for folder in ("media_package", "tests", "cmake")
             for path in sorted((source / folder).rglob("*.py"))]
    found += [(path, None) for path in sorted((source / "scripts").iterdir())
              if path.is_file() and is_python_program(path)]
    resources = source / "resources"
    for path in sorted(resources.rglob("*")):
        name = path.relative_to(resources).as_posix()
        if "fragments" in path.parts or "__pycache__" in path.parts:
            continue
        if name.endswith(".py"):
            found.append((path, name))
        elif name.endswith(".py.in"):
            found.append((build / "resources" / name[:-3], name[:-3]))
    return found


def kept(message, path, resource, used, source):
    kind = type(message).__name__
    if path.name == "__init__.py" and kind in NAMESPACE_MESSAGES and any(
            path.is_relative_to(source / root) for root in NAMESPACE_ROOTS):
        return True
    if resource is None or kind != "UnusedImport":
        return False
    for pattern, names in SHIPPED_UNUSED_IMPORTS.items():
        if fnmatch.fnmatchcase(resource, pattern) and message.message_args[0] in names:
            used.add((pattern, message.message_args[0]))
            return True
    return False


def main(source, build):
    findings, used = [], set()
    files = files_to_check(source, build)
    for path, resource in files:
        if not path.exists():
            findings.append(f"{path}: missing (the build assembles it)")
            continue
        try:
            tree = ast.parse(path.read_bytes(), filename=str(path))
        except SyntaxError as error:
            findings.append(f"{path}:{error.lineno}:{error.offset}: {error.msg}")
            continue
        for message in checker.Checker(tree, filename=str(path)).messages:
            if not kept(message, path, resource, used, source):
                findings.append(str(message))
    stale = sorted((pattern, name) for pattern, names in SHIPPED_UNUSED_IMPORTS.items() for name in names
                   if (pattern, name) not in used)
    findings += [f"{pattern}: no unused import {name!r} left; drop it from SHIPPED_UNUSED_IMPORTS"
                 for pattern, name in stale]
    print("\n".join(findings) if findings else f"{len(files)} files checked")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])))
