"""Summarises one ctest run from its JUnit file: scripts/ctest_summary.py JUNIT_XML PHASE

Prints one line of counts for the phase, the tests that failed and, grouped by reason, the tests
that were skipped, then a last line "counts: PASSED FAILED SKIPPED" for scripts/test to add up. A
CTest test is a GoogleTest case, a Python test class or a package test file. One whose tests all
skip, or whose class skipped in setUpClass, counts as skipped, not passed; the single tests and
subtests skipped inside a test that ran are listed with their reasons too. A test whose program is
missing (a test binary that the build did not make, which CTest reports as not run) fails, with
CTest's words for it."""

import ast
import collections
import re
import sys
import xml.etree.ElementTree as ElementTree

# unittest -v begins a line with each test it runs, "test_name (module.Class.test_name)", each
# subtest, "  test_name (module.Class.test_name) [message] (key=value)", and a class whose
# setUpClass skipped, "setUpClass (module.Class)"; a test's docstring follows on a line of its own.
# A skip ends its line (or the output that the test printed): "... skipped 'reason'", the reason as
# repr() writes it (in double quotes where it holds an apostrophe).
PYTHON_TEST = re.compile(r"^ *\w+ \(([\w.]+)\)")
PYTHON_SKIP = re.compile(r"""(?:^| \.\.\. )skipped ('(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*")$""")
# unittest's closing lines: "Ran N tests" and "OK (skipped=N)" ("NO TESTS RAN (skipped=N)" on 3.12.1,
# where none ran)
PYTHON_RAN = re.compile(r"^Ran (\d+) tests? in ", re.M)
PYTHON_SKIPPED = re.compile(r"^(?:OK|NO TESTS RAN) \(skipped=(\d+)\)$", re.M)
# GoogleTest: the message of GTEST_SKIP() precedes "[  SKIPPED ] Suite.Name"
GTEST_SKIP = re.compile(r"Skipped\n(.*?)\n\[  SKIPPED \]", re.S)
# CTest's message for a test whose command it cannot find: "Unable to find executable: PATH" is its output.
MISSING_PROGRAM = "Unable to find executable"


def skip_reasons(output):
    """The (test, reason) pairs of the single tests, subtests and classes a run's output reports
    as skipped; the test is the unittest name of the last one that began before, if any."""
    found, test = [], ""
    for line in output.splitlines():
        began = PYTHON_TEST.match(line)
        test = began.group(1) if began else test
        skipped = PYTHON_SKIP.search(line)
        if skipped:
            found.append((test, ast.literal_eval(skipped.group(1)) or "(no reason given)"))
    found += [("", message.strip() or "(no reason given)") for message in GTEST_SKIP.findall(output)]
    return found


def all_skipped(output):
    """Whether a Python run that passed skipped each of its tests (before 3.12 it exits with 0), or
    its class, whose setUpClass skipped: no test ran then."""
    ran, skipped = PYTHON_RAN.search(output), PYTHON_SKIPPED.search(output)
    return bool(ran and skipped and ran.group(1) in ("0", skipped.group(1)))


def main(path, phase):
    cases = ElementTree.parse(path).getroot().iter("testcase")
    counts = collections.Counter()
    failed, reasons = [], collections.defaultdict(list)
    for case in cases:
        name, status = case.get("name"), case.get("status")
        output = case.findtext("system-out") or ""
        skips = skip_reasons(output)
        skipped = case.find("skipped")
        missing = skipped is not None and skipped.get("message") == MISSING_PROGRAM
        if status == "fail" or missing:
            counts["failed"] += 1
            failed.append(f"{name} ({output.strip()})" if missing else name)
        elif status in ("notrun", "disabled") or skipped is not None or all_skipped(output):
            counts["skipped"] += 1
            for where, reason in skips or [("", "(no reason given)")]:
                reasons[reason].append(name)
            continue
        else:
            counts["passed"] += 1
        for where, reason in skips:
            reasons[reason].append(where or name)
    single = sum(len(tests) for tests in reasons.values())
    print(f"{phase}: {counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped "
          f"(CTest tests; {single} single tests skipped in all)")
    for name in failed:
        print(f"  FAILED {name}")
    for reason, tests in sorted(reasons.items(), key=lambda item: (-len(item[1]), item[0])):
        shown = ", ".join(sorted(set(tests))[:3]) + (", ..." if len(set(tests)) > 3 else "")
        print(f"  skipped {len(tests)}x: {reason}  [{shown}]")
    print(f"counts: {counts['passed']} {counts['failed']} {counts['skipped']}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
