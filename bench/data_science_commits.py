"""Times data science v5 rooms of many small commits and chains of compile_data_science_commit
calls, each call compiling against the context the one before returned, and measures the peak
memory of compiling the rooms. Prints each figure with its ratio to the smaller size, and for
the chains the ratio of the bytes the calls return: with one analyst, commit k lists that
analyst's k permissions, so those bytes (and the work of building, encoding and hashing them)
grow with the square of the number of calls whatever the context costs.

    PYTHONPATH=build/python python3.12 bench/data_science_commits.py
"""

import hashlib
import json
import math
import multiprocessing
import os
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "python"))
import _tessel_py as m  # noqa: E402
from data_science_rooms import ROOM_ID, commit_body, initial_pin, raw_leaf, room, sql  # noqa: E402

sys.path.insert(0, os.path.join(root, "examples"))
import wire  # noqa: E402

NODES = [raw_leaf("r", "Raw")]


def small_commit(index, pin, analyst="analyst@x.org"):
    return commit_body(f"c{index}", sql(f"q{index}", f"Q{index}", "r"), pin, analysts=(analyst,))


def room_of(count):
    """A room whose commits are all written against its initial configuration."""
    pin = initial_pin()
    return room(5, NODES, commits=[small_commit(i, pin) for i in range(count)])


def room_seconds(count):
    text = room_of(count)
    start = time.perf_counter()
    m.compile_data_science_data_room(text)
    return time.perf_counter() - start


def status_kib(field):
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith(field + ":"))


def peak_kib_after_room(count, answer):
    """Runs in a fresh process: how far its resident size peaks above where it stood while it
    compiles the room (the peak is reset to the present size first)."""
    text = room_of(count)
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")
    before = status_kib("VmRSS")
    m.compile_data_science_data_room(text)
    answer.put(status_kib("VmHWM") - before)


def room_peak_kib(count):
    context = multiprocessing.get_context("spawn")
    answer = context.Queue()
    process = context.Process(target=peak_kib_after_room, args=(count, answer))
    process.start()
    kib = answer.get()
    process.join()
    return kib


def chain(count, fresh_analysts=False):
    """`count` calls, each written against the newest point; returns the seconds they took and
    the bytes of the commits they returned. With one analyst, commit k changes that analyst's k
    permissions, so its bytes grow with k; with a new analyst per commit every commit has the
    same size."""
    context = m.compile_data_science_data_room(room(5, NODES, commits=[])).commit_context
    id_bytes = bytes.fromhex(ROOM_ID)
    digests = b""
    elapsed = 0.0
    returned = 0
    for index in range(count):
        pin = hashlib.sha256(id_bytes + digests).digest()
        analyst = f"analyst{index}@x.org" if fresh_analysts else "analyst@x.org"
        text = json.dumps({"v5": small_commit(index, pin, analyst)})
        start = time.perf_counter()
        compiled = m.compile_data_science_commit(text, context)
        context = compiled.commit_context
        elapsed += time.perf_counter() - start
        returned += len(compiled.commit)
        digests += hashlib.sha256(wire.unframe(compiled.commit)).digest()
    return elapsed, returned


def report(what, small, large, unit):
    """Prints both figures, their ratio and the exponent k of the fitted growth n**k."""
    ratio = large[1] / small[1]
    print(f"{what}: {small[0]}: {small[1]:.1f} {unit}, {large[0]}: {large[1]:.1f} {unit}, "
          f"ratio {ratio:.1f}, growth n**{math.log(ratio) / math.log(large[0] / small[0]):.2f}")


def main():
    report("room of n commits, time", (1000, room_seconds(1000) * 1e3), (8000, room_seconds(8000) * 1e3), "ms")
    report("room of n commits, peak memory", (1000, room_peak_kib(1000) / 1024), (8000, room_peak_kib(8000) / 1024),
           "MiB")
    for what, fresh_analysts in (("one analyst", False), ("an analyst each", True)):
        small_seconds, small_bytes = chain(100, fresh_analysts)
        large_seconds, large_bytes = chain(1000, fresh_analysts)
        report(f"n chained commit calls, {what}, time", (100, small_seconds * 1e3), (1000, large_seconds * 1e3), "ms")
        report(f"n chained commit calls, {what}, bytes returned", (100, small_bytes / 1024), (1000, large_bytes / 1024),
               "KiB")


if __name__ == "__main__":
    main()
