"""Times CPython's json.loads + json.dumps on the room definitions of bench_data_science_v5
and prints, per room size, our compile time, the CPython time and their ratio.

    python3 bench/data_science_cpython.py [path/to/bench_data_science_v5]
"""

import json
import os
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "bench", "bench_data_science_v5")
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

with tempfile.TemporaryDirectory() as tmp:
    prefix = os.path.join(tmp, "room_")
    result = subprocess.run([binary, "--benchmark_format=json"], env={**os.environ, "TESSEL_BENCH_DUMP": prefix},
                            check=True, capture_output=True, text=True)
    rows = []
    for run in json.loads(result.stdout)["benchmarks"]:
        if not run["name"].endswith("_median"):
            continue
        tables = int(run["name"].split("/")[1])
        with open(f"{prefix}{tables}.json", encoding="utf-8") as f:
            text = f.read()
        # The fastest of several runs (the machine may be shared).
        best = float("inf")
        for _ in range(max(5, 20000 // tables)):
            start = time.perf_counter()
            json.dumps(json.loads(text), ensure_ascii=False, separators=(",", ":"))
            best = min(best, time.perf_counter() - start)
        rows.append((tables, run["nodes"], run["real_time"] * scale[run["time_unit"]], best, len(text)))

print(f"CPython {sys.version.split()[0]} json.loads + json.dumps against compile_data_science_data_room")
print(f"{'tables':>7} {'nodes':>6} {'definition':>11} {'tessel':>10} {'per node':>9} {'CPython':>10} {'ratio':>6}")
for tables, nodes, ours, theirs, size in rows:
    print(f"{tables:>7} {int(nodes):>6} {size / 1e3:>9.0f}kB {ours * 1e3:>8.2f}ms {ours / nodes * 1e6:>7.2f}us "
          f"{theirs * 1e3:>8.2f}ms {theirs / ours:>6.2f}")
print("ratio: CPython time / tessel time (tessel reads, writes back, compiles and encodes the room)")
