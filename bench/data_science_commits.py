"""Times data science v5 rooms of many small commits and chains of compile_data_science_commit
calls, each call compiling against the context the one before returned.

    PYTHONPATH=build/python python3.12 bench/data_science_commits.py
"""

import hashlib
import json
import os
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "python"))
import _tessel_py as m  # noqa: E402
from test_data_science_v4_v5 import ROOM_ID, commit_body, initial_pin, raw_leaf, room, sql  # noqa: E402

sys.path.insert(0, os.path.join(root, "examples"))
import wire  # noqa: E402

NODES = [raw_leaf("r", "Raw")]


def small_commit(index, pin):
    return commit_body(f"c{index}", sql(f"q{index}", f"Q{index}", "r"), pin)


def room_of(count):
    """A room whose commits are all written against its initial configuration."""
    pin = initial_pin()
    return room(5, NODES, commits=[small_commit(i, pin) for i in range(count)])


def chain(count):
    """`count` calls, each written against the newest point; returns the seconds they took."""
    context = m.compile_data_science_data_room(room(5, NODES, commits=[])).commit_context
    id_bytes = bytes.fromhex(ROOM_ID)
    digests = b""
    elapsed = 0.0
    for index in range(count):
        pin = hashlib.sha256(id_bytes + digests).digest()
        text = json.dumps({"v5": small_commit(index, pin)})
        start = time.perf_counter()
        compiled = m.compile_data_science_commit(text, context)
        context = compiled.commit_context
        elapsed += time.perf_counter() - start
        digests += hashlib.sha256(wire.unframe(compiled.commit)).digest()
    return elapsed


for count in (1000, 8000):
    text = room_of(count)
    start = time.perf_counter()
    m.compile_data_science_data_room(text)
    print(f"room of {count} commits: {(time.perf_counter() - start) * 1e3:.1f} ms")
for count in (1000,):
    print(f"{count} chained commit calls: {chain(count) * 1e3:.1f} ms")
