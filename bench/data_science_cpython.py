"""Times compile_data_science_data_room against CPython's json.loads + json.dumps of the same
room definitions, interleaved in this one process, and measures the peak memory each side adds.
Also times verify_data_room on the compiled room. The definitions are those of
bench_data_science_v5, which writes them out when TESSEL_BENCH_DUMP is set.

    python3.12 bench/data_science_cpython.py [build directory]

The build directory (default: build) holds bench/bench_data_science_v5 and the _tessel_py module.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = (10, 100, 1000, 5000)
LARGE = (1000, 5000)  # the sizes whose CPython ratio and peak memory are figures (small rooms' peaks are noise)


def definitions(build, sizes=SIZES):
    """The room definitions of `sizes` tables, by size, from one short run of the C++ benchmark."""
    binary = os.path.join(build, "bench", "bench_data_science_v5")
    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, "room_")
        pattern = "|".join(f"BM_CompileV5Room/{n}/" for n in sizes)
        subprocess.run([binary, f"--benchmark_filter={pattern}", "--benchmark_min_time=0", "--benchmark_repetitions=1"],
                       env={**os.environ, "TESSEL_BENCH_DUMP": prefix}, check=True, capture_output=True)
        result = {}
        for n in sizes:
            with open(f"{prefix}{n}.json", encoding="utf-8") as f:
                result[n] = f.read()
        return result


def import_module(build):
    sys.path.insert(0, os.path.dirname(next(
        os.path.join(directory, name) for directory, _, names in os.walk(build) for name in names
        if name.startswith("_tessel_py") and name.endswith(".so"))))
    import _tessel_py
    return _tessel_py


def cpython_round_trip(text):
    return json.dumps(json.loads(text), ensure_ascii=False, separators=(",", ":"))


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def failing(call):
    """Runs `call`, which must fail with a verification mismatch."""
    try:
        call()
    except OSError as error:
        if "Expected: " not in str(error):
            raise
    else:
        raise AssertionError("the altered room verified")


def compare(module, text, rounds):
    """Median seconds of compile, of CPython's read + write, of verify and of a verify that fails (of the compiled
    room with one byte of a text near its end changed), each round running all four.
    Every round starts with CPython's run, then compile and verify take turns to go next, so each of them follows
    CPython's run (which leaves the caches colder than our calls do) in half of the rounds and the other in the
    rest. Turning the order by one each round had verify follow CPython's run twice as often as compile, which made
    verify seem 15 % dearer at 10 tables than it is. The failing verify runs last."""
    output = module.compile_data_science_data_room(text)
    commits = list(output.commits)
    altered = bytearray(output.data_room)
    altered[-10] ^= 1
    altered = bytes(altered)
    calls = {
        "compile": lambda: module.compile_data_science_data_room(text),
        "cpython": lambda: cpython_round_trip(text),
        "verify": lambda: module.verify_data_room(output.data_room, commits, output.high_level),
        "failing": lambda: failing(lambda: module.verify_data_room(altered, commits, output.high_level)),
    }
    orders = (("cpython", "compile", "verify", "failing"), ("cpython", "verify", "compile", "failing"))
    times = {side: [] for side in calls}
    for round_number in range(rounds):
        for side in orders[round_number % 2]:
            times[side].append(timed(calls[side]))
    return {side: statistics.median(values) for side, values in times.items()}


def child(mode, tables, path, build):
    """What a fresh process prints for `mode` on the definition in `path`."""
    command = [sys.executable, os.path.abspath(__file__), mode, str(tables), path, build]
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.split()


def measure_memory(side, path, build):
    """Prints the peak resident memory (bytes) that one compile or one CPython read + write adds."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    module = import_module(build)
    call = (lambda: module.compile_data_science_data_room(text)) if side == "compile" else (
        lambda: cpython_round_trip(text))
    # The peak starts again from the current size (a child process inherits its parent's peak).
    with open("/proc/self/clear_refs", "w", encoding="ascii") as f:
        f.write("5")
    before = peak_resident()
    kept = call()
    after = peak_resident()
    del kept
    print(after - before)


def measure_first_call(path, build):
    """Prints the seconds of the first compile in this fresh process and the median of the next ones."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    module = import_module(build)
    first = timed(lambda: module.compile_data_science_data_room(text))
    steady = statistics.median(timed(lambda: module.compile_data_science_data_room(text)) for _ in range(9))
    print(first, steady)


FIRST_CALL_PROCESSES = 5


def first_call(tables, path, build):
    """The first compile and the steady median of the fresh process, of FIRST_CALL_PROCESSES, whose ratio of the two
    is the median: one first call is a single sample, which a moment of load on the machine can double."""
    samples = [tuple(float(value) for value in child("--first-call", tables, path, build))
               for _ in range(FIRST_CALL_PROCESSES)]
    return sorted(samples, key=lambda sample: sample[0] / sample[1])[FIRST_CALL_PROCESSES // 2]


def peak_resident():
    with open("/proc/self/status", encoding="ascii") as f:
        line = next(line for line in f if line.startswith("VmHWM:"))
    return int(line.split()[1]) * 1024


def rows(build, sizes=SIZES):
    """Per size: tables, nodes, definition bytes, the medians of compare(), both memory increments and
    the first compile of a fresh process with the steady median of that process."""
    module = import_module(build)
    result = []
    with tempfile.TemporaryDirectory() as tmp:
        for tables, text in definitions(build, sizes).items():
            path = os.path.join(tmp, f"room_{tables}.json")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            medians = compare(module, text, max(8, 20000 // tables))
            memory = {side: int(child(f"--memory-{side}", tables, path, build)[0])
                      for side in ("compile", "cpython")} if tables in LARGE else None
            first, steady = first_call(tables, path, build)
            result.append({"tables": tables, "nodes": 2 * tables, "bytes": len(text), **medians, "memory": memory,
                           "first": first, "steady": steady})
    return result


def report(table):
    print(f"CPython {sys.version.split()[0]} json.loads + json.dumps against compile_data_science_data_room "
          "(interleaved medians)")
    print(f"{'tables':>7} {'definition':>11} {'tessel':>10} {'per node':>9} {'CPython':>10} {'ratio':>6} "
          f"{'verify':>10} {'memory':>8} {'first':>7}")
    for row in table:
        memory = f"{row['memory']['compile'] / row['memory']['cpython']:>7.2f}x" if row["memory"] else f"{'-':>8}"
        print(f"{row['tables']:>7} {row['bytes'] / 1e3:>9.0f}kB {row['compile'] * 1e3:>8.2f}ms "
              f"{row['compile'] / row['nodes'] * 1e6:>7.2f}us {row['cpython'] * 1e3:>8.2f}ms "
              f"{row['cpython'] / row['compile']:>6.2f} {row['verify'] / row['compile']:>9.2f}x {memory} "
              f"{row['first'] / row['steady']:>6.2f}x")
    print("ratio: CPython time / compile time; verify: verify time / compile time;")
    print("memory: the peak memory a compile adds / the peak memory CPython's read + write adds;")
    print("first: the first compile in a fresh process / the steady median of that process (the median of "
          f"{FIRST_CALL_PROCESSES} processes)")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1].startswith("--memory-"):
        measure_memory(sys.argv[1].removeprefix("--memory-"), sys.argv[3], sys.argv[4])
    elif len(sys.argv) > 1 and sys.argv[1] == "--first-call":
        measure_first_call(sys.argv[3], sys.argv[4])
    else:
        report(rows(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")))
