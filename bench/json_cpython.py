"""Times CPython's json.loads + json.dumps on the text of bench_json_document and prints
the ratio to our typed read + write of the same text.

    python3 bench/json_cpython.py [path/to/bench_json_document]
"""

import json
import os
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "bench", "bench_json_document")

with tempfile.TemporaryDirectory() as tmp:
    dump = os.path.join(tmp, "document.json")
    result = subprocess.run(
        [binary, "--benchmark_filter=BM_ReadWrite", "--benchmark_format=json"],
        env={**os.environ, "TESSEL_BENCH_DUMP": dump}, check=True, capture_output=True, text=True)
    with open(dump, encoding="utf-8") as f:
        text = f.read()

ours = json.loads(result.stdout)["benchmarks"][0]  # the fastest of its runs
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[ours["time_unit"]]
ours_seconds = ours["real_time"] * scale

# The fastest of several runs, as for our side (the machine may be shared).
best = float("inf")
for _ in range(7):
    start = time.perf_counter()
    json.dumps(json.loads(text), ensure_ascii=False, separators=(",", ":"))
    best = min(best, time.perf_counter() - start)

megabytes = len(text.encode("utf-8")) / 1e6
print(f"document: {megabytes:.1f} MB")
print(f"tessel typed read + write: {ours_seconds * 1e3:.1f} ms ({megabytes / ours_seconds:.0f} MB/s)")
print(f"CPython {sys.version.split()[0]} json.loads + json.dumps: {best * 1e3:.1f} ms ({megabytes / best:.0f} MB/s)")
print(f"ratio (CPython time / tessel time): {best / ours_seconds:.2f}")
