"""Summarises one ctest run from its JUnit file: scripts/ctest_summary.py JUNIT_XML PHASE

Prints one line of counts for the phase, the tests that failed (a timed-out one too), the first ten
with the last 40 lines of their output, and, grouped by reason, the single tests and subtests that
were skipped, then a last line "counts: PASSED FAILED SKIPPED" for scripts/test to add up. A CTest
test is a GoogleTest case, a Python test class or a package test file. One whose tests all skip, or
whose class skipped in setUpClass, counts as skipped, not passed; the single tests and subtests
skipped inside a test that ran are counted and listed with their reasons too, from the test's whole
output (scripts/test has CTest keep all of it in the JUnit file, not the first 1,024 bytes of a test
that passed). A test whose program is missing (a test binary that the build did not make, which
CTest reports as not run) fails, with CTest's words for it."""

import ast
import collections
import re
import sys
import xml.etree.ElementTree as ElementTree

# unittest -v begins a line with each test it runs, "test_name (module.Class.test_name)", each
# subtest, indented, "  test_name (module.Class.test_name) [message] (key=value)", and a class whose
# setUpClass skipped, "setUpClass (module.Class)"; a test's docstring follows on a line of its own.
# A skip ends its line (or the output that the test printed): "... skipped 'reason'", the reason as
# repr() writes it (in double quotes where it holds an apostrophe).
PYTHON_TEST = re.compile(r"^( *)\w+ \(([\w.]+)\)")
PYTHON_SKIP = re.compile(r"""(?:^| \.\.\. )skipped ('(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*")$""")
# GoogleTest: the message of GTEST_SKIP() precedes "[  SKIPPED ] Suite.Name"
GTEST_SKIP = re.compile(r"Skipped\n(.*?)\n\[  SKIPPED \]", re.S)
# CTest's message for a test whose command it cannot find: "Unable to find executable: PATH" is its output.
MISSING_PROGRAM = "Unable to find executable"
# How much of the failed tests' output is shown (the whole of it stays in the ctest log and the JUnit
# file): the last lines of the first tests, each line cut at a length.
SHOWN_TESTS, SHOWN_LINES, SHOWN_CHARACTERS = 10, 40, 500


def skip_reasons(output):
    """The (test, subtest, reason) triples of the single tests, subtests and classes a run's output
    reports as skipped; the test is the unittest name of the last one that began before, if any,
    and subtest whether that one was a subtest."""
    found, test, subtest = [], "", False
    for line in output.splitlines():
        began = PYTHON_TEST.match(line)
        if began:
            test, subtest = began.group(2), began.group(1) != ""
        skipped = PYTHON_SKIP.search(line)
        if skipped:
            found.append((test, subtest, ast.literal_eval(skipped.group(1)) or "(no reason given)"))
    found += [("", False, message.strip() or "(no reason given)") for message in GTEST_SKIP.findall(output)]
    return found


def output_end(output):
    """The last SHOWN_LINES lines of a failed test's output, indented, after a line that says how
    many there are where there are more."""
    lines = output.splitlines()
    shown = [f"    {line[:SHOWN_CHARACTERS]}{' [...]' * (len(line) > SHOWN_CHARACTERS)}"
             for line in lines[-SHOWN_LINES:]]
    return ([f"    (the last {SHOWN_LINES} of its {len(lines)} lines)"] if len(lines) > SHOWN_LINES else []) + shown


def amount(tests, subtests):
    """"N single tests and N subtests", a count of 1 in the singular and one of 0 left out (both
    0: "0 single tests")."""
    words = [f"{count} {noun}{'s' * (count != 1)}" for count, noun in ((tests, "single test"), (subtests, "subtest"))
             if count]
    return " and ".join(words) or "0 single tests"


def main(path, phase):
    cases = ElementTree.parse(path).getroot().iter("testcase")
    counts = collections.Counter()
    # failed: [(test, its output to show)]; reasons: reason -> [(test, whether it is a subtest)]
    failed, reasons = [], collections.defaultdict(list)
    for case in cases:
        name, status = case.get("name"), case.get("status")
        output = case.findtext("system-out") or ""
        skips = skip_reasons(output)
        skipped = case.find("skipped")
        missing = skipped is not None and skipped.get("message") == MISSING_PROGRAM
        if status == "fail" or missing:
            counts["failed"] += 1
            failed.append((f"{name} ({output.strip()})", "") if missing else (name, output.rstrip()))
        elif status in ("notrun", "disabled") or skipped is not None:
            counts["skipped"] += 1
            for where, subtest, reason in skips or [("", False, "(no reason given)")]:
                reasons[reason].append((name, subtest))
            continue
        else:
            counts["passed"] += 1
        for where, subtest, reason in skips:
            reasons[reason].append((where or name, subtest))
    single = sum(not subtest for tests in reasons.values() for _, subtest in tests)
    subtests = sum(subtest for tests in reasons.values() for _, subtest in tests)
    print(f"{phase}: {counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped "
          f"(CTest tests; {amount(single, subtests)} skipped in all)")
    with_output = 0
    for name, output in failed:
        print(f"  FAILED {name}")
        if output and with_output < SHOWN_TESTS:
            print(*output_end(output), sep="\n")
        with_output += bool(output)
    if with_output > SHOWN_TESTS:
        print(f"  (the output of the first {SHOWN_TESTS} failed tests alone: the ctest log holds all)")
    for reason, tests in sorted(reasons.items(), key=lambda item: (-len(item[1]), item[0])):
        names = sorted({name for name, _ in tests})
        shown = ", ".join(names[:3]) + (", ..." if len(names) > 3 else "")
        subtests = sum(subtest for _, subtest in tests)
        print(f"  skipped {amount(len(tests) - subtests, subtests)}: {reason}  [{shown}]")
    print(f"counts: {counts['passed']} {counts['failed']} {counts['skipped']}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
