"""Times the error paths that quote input against the compile of the same input (the document changed only where it
makes the call fail), and a verify that fails (the compiled room with one byte of a text changed) against the compile,
of a room whose names are control characters: interleaved medians in this one process. The quoted values escape to
five times their size, so that an error that escaped or counted more than it writes would show.

    python3.12 bench/error_paths.py [build directory]
"""

import json
import os
import statistics
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import data_science_cpython  # noqa: E402

ROUNDS = 5
# Each escapes to the five bytes \u{1}.
CONTROLS = "\x01" * 2_000_000
# The names of the failing verify's room: its 2,000 nodes' names start with as many controls.
NAME_CONTROLS = 5000


def fails(call):
    """Runs `call`, which must fail."""
    def run():
        try:
            call()
        except OSError:
            return
        raise AssertionError("the call did not fail")
    return run


def error_cases(module):
    """(label, the failing call, the compile of the same input) of each error path."""
    sys.path.insert(0, os.path.join(data_science_cpython.root, "tests", "python"))
    import data_lab_rooms
    import data_science_rooms as ds
    import media_insights_rooms as media

    def media_compile(**changes):
        text = media.dcr(1, **changes)
        return lambda: module.compile_media_insights_dcr_serialized(text)

    def data_science_compile(text):
        return lambda: module.compile_data_science_data_room(text)

    def scripting_over(table_name, table_id="t", dependency="t"):
        scripting = ds.script("p", "Py", "python", "main.py")
        scripting["kind"]["computation"]["kind"]["scripting"]["dependencies"] = [dependency]
        return data_science_compile(ds.room(5, [ds.table_leaf(table_id, table_name), scripting]))

    emails = ["\x01" * 1_000_000 + str(i) for i in range(20)]
    data_lab = json.dumps({"v0": CONTROLS})
    return [
        ("media, main publisher not in 20 x 10^6 controls",
         media_compile(publisherEmails=emails), media_compile(publisherEmails=emails, mainPublisherEmail=emails[0])),
        ("media, 2*10^6 controls listed twice",
         media_compile(advertiserEmails=["a@x", CONTROLS, CONTROLS]),
         media_compile(advertiserEmails=["a@x", CONTROLS, CONTROLS + "x"])),
        ("data lab, 2*10^6 controls for a record",
         lambda: module.compile_data_lab_serialized(data_lab),
         lambda: module.compile_data_lab_serialized(data_lab_rooms.data_lab_document("v2", name=CONTROLS))),
        ("data science, unknown version of 2*10^6 controls",
         data_science_compile(json.dumps(CONTROLS)), scripting_over(CONTROLS)),
        ("data science, 2*10^6 controls for a record",
         data_science_compile(json.dumps({"v5": {"static": CONTROLS}})), scripting_over(CONTROLS)),
        ("data science, path name of 2*10^6 controls",
         scripting_over("/" + CONTROLS), scripting_over(CONTROLS)),
        ("data science, no node of id 2*10^6 controls",
         scripting_over("t", dependency=CONTROLS), scripting_over("t", table_id=CONTROLS, dependency=CONTROLS)),
    ]


def control_room(build):
    """The 1,000-table room of bench_data_science_v5 with NAME_CONTROLS controls before each node's name."""
    document = json.loads(data_science_cpython.definitions(build, (1000,))[1000])
    for node in document["v5"]["static"]["nodes"]:
        node["name"] = "\x01" * NAME_CONTROLS + node["name"]
    return json.dumps(document)


def verify_case(module, build):
    """(label, a verify that fails, the compile of the room verified)."""
    text = control_room(build)
    output = module.compile_data_science_data_room(text)
    commits = list(output.commits)
    altered = bytearray(output.data_room)
    altered[-10] ^= 1
    altered = bytes(altered)
    return (f"1,000 tables, {NAME_CONTROLS} controls a name: failing verify",
            lambda: data_science_cpython.failing(lambda: module.verify_data_room(altered, commits, output.high_level)),
            lambda: module.compile_data_science_data_room(text))


def ratio(failing, compiling):
    """The median time of `failing` over that of `compiling`, the two taking turns in each round."""
    times = {"failing": [], "compiling": []}
    for round_number in range(ROUNDS):
        order = (("failing", failing), ("compiling", compiling))
        for side, call in order if round_number % 2 == 0 else reversed(order):
            times[side].append(data_science_cpython.timed(call))
    return statistics.median(times["failing"]) / statistics.median(times["compiling"])


def rows(build):
    """(label, ratio, goal) of each error path and of the failing verify."""
    module = data_science_cpython.import_module(build)
    result = [(label, ratio(fails(failing), compiling), 1.5) for label, failing, compiling in error_cases(module)]
    label, failing, compiling = verify_case(module, build)
    result.append((label, ratio(failing, compiling), 3))
    return result


if __name__ == "__main__":
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(data_science_cpython.root, "build")
    for label, value, target in rows(build):
        print(f"  {label + ' / compile':<58} {value:>8.2f}   goal <= {target}")
