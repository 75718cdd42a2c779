"""Counts what a steady loop of compiles of one room costs in memory: the page faults of a call (getrusage) and the
blocks that glibc's allocator has mapped apart from its heap while a call's result is held (mallinfo2's hblks and
hblkhd), beside the call's time, for a room of every family at about 10 kB, 100 kB, 1 MB and 10 MB. A call that
maps its storage afresh faults each of its pages in again (a few dozen faults from about 100 kB on); a call whose
storage the allocator takes back from its heap faults in none.

    python3.12 bench/mappings.py [build directory]

Each room is compiled in a fresh process: CALLS warm calls, then CALLS measured ones, each keeping its result until
the next call's is made, as a loop `room = compile(text)` does. A family makes rooms of a size from a count (tables,
participants, the certificate's length), taken by interpolating between the rooms of two counts; a size below the
smallest room a family makes is measured at that smallest room.

Then rooms of several families and versions, one after another: a mixed loop over ten rooms, each call's time there
against that of a steady loop over its room alone (both in one fresh process, in alternating blocks so that a change
of the machine's load weighs on both alike; the thread's processor time, which leaves out the time the thread waits
for a processor), with the mmap and brk calls of a round of the mixed loop (counted by the kernel's syscall
tracepoints, where the process may read them); and two rooms of one family taking turns, each after the other and
after itself. A room whose storage starts at the size of another room, smaller than it, grows, and past 120 KiB into
a block mapped afresh.
"""

import ctypes
import json
import os
import platform
import resource
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
sys.path.insert(0, here)
import data_science_cpython  # noqa: E402

SIZES = (10_000, 100_000, 1_000_000, 10_000_000)
CALLS = 20
# The mixed loop: warm rounds, then BLOCKS blocks of ROUNDS rounds of the mixed loop, each followed by a steady loop
# of STEADY calls of each room (the first of them, which follows another room, left out).
WARM_ROUNDS = 20
BLOCKS = 5
ROUNDS = 20
STEADY = 21
# The rooms taking turns, each pair in a fresh process: PAIR_CALLS calls of each after the other, and as many after
# itself.
PAIRS = (("media insights v3", "media insights v5"), ("KD media v0", "KD media v7"))
PAIR_CALLS = 100
# The data science rooms are bench_data_science_v5's, of the table counts whose rooms come nearest these sizes.
DATA_SCIENCE_TABLES = (10, 50, 500, 5000)


def emails(role, count):
    return [f"{role}{i}@example.com" for i in range(count)]


def participants(count):
    return {"mainPublisherEmail": "p0@example.com", "mainAdvertiserEmail": "a0@example.com",
            "publisherEmails": emails("p", count), "advertiserEmails": emails("a", count),
            "observerEmails": emails("o", count), "agencyEmails": emails("g", count)}


def fixtures():
    sys.path.insert(0, os.path.join(root, "tests", "python"))
    import data_lab_rooms
    import lookalike_compute_rooms
    import media_insights_rooms
    return data_lab_rooms, lookalike_compute_rooms, media_insights_rooms


def families():
    """(label, compile function name, the document of a count) of each family's room grown by a count."""
    data_lab_rooms, lookalike_compute_rooms, media_insights_rooms = fixtures()

    def media_insights(version):
        return lambda count: media_insights_rooms.dcr(version, media_insights_rooms.ALL_FEATURES,
                                                      dataPartnerEmails=emails("d", count), **participants(count))

    def kd_media(version):
        return lambda count: json.dumps({"v0": {"features": [], "consumes": {"optional": [], "required": None},
                                                "compute": {f"v{version}": {**media_insights_rooms.compute(),
                                                                            **participants(count),
                                                                            "dataPartnerEmails": emails("d", count),
                                                                            "matchingIdFormat": "STRING"}}}})

    def lookalike(count):
        compute = dict(lookalike_compute_rooms.COMPUTE, **participants(count))
        return json.dumps({"v3": {"features": lookalike_compute_rooms.COMPUTE_FEATURES,
                                  "consumes": lookalike_compute_rooms.CONSUMES, "compute": {"v1": compute}}})

    def data_lab(count):
        pem = "-----BEGIN CERTIFICATE-----\n" + "A" * count
        return data_lab_rooms.data_lab_document("v15", authenticationRootCertificatePem=pem)

    return [("media insights v3", "compile_media_insights_dcr_serialized", media_insights(3)),
            ("media insights v5", "compile_media_insights_dcr_serialized", media_insights(5)),
            ("lookalike media v3/v1", "compile_lookalike_media_data_room_serialized", lookalike),
            ("KD media v0", "compile_kd_media_dcr_serialized", kd_media(0)),
            ("KD media v7", "compile_kd_media_dcr_serialized", kd_media(7)),
            ("data lab v15", "compile_data_lab_serialized", data_lab)]


def sized_documents(module, function, make):
    """The document of `make` whose room comes nearest each of SIZES, by a linear fit of the rooms of two counts."""
    call = getattr(module, function)
    low, high = 1, 64
    low_size, high_size = len(call(make(low))), len(call(make(high)))
    per_count = (high_size - low_size) / (high - low)
    result = []
    for size in SIZES:
        count = max(low, low + round((size - low_size) / per_count))
        result.append(make(count))
    return result


def mixed_rooms(module):
    """(label, compile function, document) of each room of the mixed loop, in its order: data lab, media insights,
    lookalike media and KD media rooms of several versions, with every switch on that their version matrix tests turn
    on (media rooms of 116 to 218 kB), so that most media rooms follow a smaller one."""
    sys.path.insert(0, os.path.join(root, "tests", "python"))
    import data_lab_rooms
    import kd_media_documents
    import lookalike_compute_rooms
    import media_documents

    def data_lab(version):
        return f"data lab v{version}", module.compile_data_lab_serialized, data_lab_rooms.data_lab_document(
            f"v{version}")

    def media_insights(version):
        return f"media insights v{version}", module.compile_media_insights_dcr_serialized, media_documents.dcr(
            {f"v{version}": media_documents.compute_payload(version)}, features=media_documents.MEDIA_INSIGHTS_SWITCHES)

    def lookalike(version):
        return (f"lookalike media v{version}", module.compile_lookalike_media_data_room_serialized,
                lookalike_compute_rooms.compute_dcr(version))

    def kd_media(version):
        return f"KD media v{version}", module.compile_kd_media_dcr_serialized, json.dumps(
            {"v0": {"features": kd_media_documents.FEATURES, "consumes": {"optional": [], "required": None},
                    "compute": {f"v{version}": kd_media_documents.COMPUTE}}})

    return [data_lab(2), data_lab(10), media_insights(1), media_insights(3), data_lab(15), media_insights(5),
            lookalike(1), lookalike(2), kd_media(0), kd_media(7)]


class PerfEventAttr(ctypes.Structure):
    _fields_ = [("type", ctypes.c_uint32), ("size", ctypes.c_uint32), ("config", ctypes.c_uint64),
                ("sample_period", ctypes.c_uint64), ("sample_type", ctypes.c_uint64), ("read_format", ctypes.c_uint64),
                ("flags", ctypes.c_uint64), ("wakeup_events", ctypes.c_uint32), ("bp_type", ctypes.c_uint32),
                ("config1", ctypes.c_uint64)]


def syscall_counter(name):
    """A function giving how often this thread has entered the system call `name` since the counter was made, or None
    where the kernel's tracepoints cannot be read (no tracefs, no permission, not x86-64)."""
    if platform.machine() != "x86_64":
        return None
    for events in ("/sys/kernel/tracing/events", "/sys/kernel/debug/tracing/events"):
        try:
            with open(f"{events}/syscalls/sys_enter_{name}/id", encoding="ascii") as f:
                tracepoint = int(f.read())
            break
        except OSError:
            continue
    else:
        return None
    attr = PerfEventAttr(type=2, size=ctypes.sizeof(PerfEventAttr), config=tracepoint)  # PERF_TYPE_TRACEPOINT
    perf_event_open = 298
    descriptor = ctypes.CDLL(None).syscall(perf_event_open, ctypes.byref(attr), 0, -1, -1, 0)
    if descriptor < 0:
        return None
    return lambda: int.from_bytes(os.read(descriptor, 8), "little")


def timed_call(call, text):
    """The call's result and its processor seconds."""
    start = time.thread_time()
    result = call(text)
    return result, time.thread_time() - start


def steady_median(call, text):
    """The median seconds of a call in a steady loop over `text` alone."""
    times = []
    for _ in range(STEADY):
        # Each result is held until the next is made, as in a loop `room = compile(text)`.
        _, seconds = timed_call(call, text)
        times.append(seconds)
    return statistics.median(times[1:])


def measure_mixed(build):
    """In this fresh process: prints, as JSON, each room of the mixed loop with its bytes, its median seconds in the
    mixed loop and in a steady loop, and its page faults a call in the mixed loop; and the mmap and brk calls a round
    of the mixed loop (None where they cannot be counted)."""
    module = data_science_cpython.import_module(build)
    rooms = mixed_rooms(module)
    counters = {name: syscall_counter(name) for name in ("mmap", "brk")}
    result = None  # each result held until the next is made
    for _ in range(WARM_ROUNDS):
        for _, call, text in rooms:
            result = call(text)
    mixed = {label: [] for label, _, _ in rooms}
    steady = {label: [] for label, _, _ in rooms}
    faults = dict.fromkeys(mixed, 0)
    calls = dict.fromkeys(counters, 0)
    for _ in range(BLOCKS):
        before = {name: counter() for name, counter in counters.items() if counter}
        for _ in range(ROUNDS):
            for label, call, text in rooms:
                start = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
                result, seconds = timed_call(call, text)
                faults[label] += resource.getrusage(resource.RUSAGE_SELF).ru_minflt - start
                mixed[label].append(seconds)
        for name, count in before.items():
            calls[name] += counters[name]() - count
        for label, call, text in rooms:
            steady[label].append(steady_median(call, text))
    print(json.dumps({
        "rooms": [(label, len(call(text)), statistics.median(mixed[label]), statistics.median(steady[label]),
                   faults[label] / (BLOCKS * ROUNDS)) for label, call, text in rooms],
        "calls": {name: calls[name] / (BLOCKS * ROUNDS) if counters[name] else None for name in counters}}))


def measure_pair(build, first, second):
    """In this fresh process: prints, as JSON, the median seconds of each of two rooms of the mixed loop after the
    other, taking turns, and after itself."""
    module = data_science_cpython.import_module(build)
    rooms = {label: (call, text) for label, call, text in mixed_rooms(module)}
    pair = (first, second)
    after_other = {label: [] for label in pair}
    result = None  # each result held until the next is made
    for turn in range(2 * (CALLS + PAIR_CALLS)):
        label = pair[turn % 2]
        result, seconds = timed_call(*rooms[label])
        if turn >= 2 * CALLS:
            after_other[label].append(seconds)
    print(json.dumps({label: (statistics.median(after_other[label]), steady_median(*rooms[label]))
                      for label in pair}))


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks",
                                                     "fsmblks", "uordblks", "fordblks", "keepcost")]


def measure(build, function, path):
    """In this fresh process: prints the room's bytes, the median seconds of a call, the minor and major faults per
    call, and the mapped blocks and their bytes held after a call above those held before it, on average."""
    module = data_science_cpython.import_module(build)
    call = getattr(module, function)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    libc = ctypes.CDLL(None)
    libc.mallinfo2.restype = MallInfo2
    result = None
    for _ in range(CALLS):
        result = call(text)
    times, minor, major, blocks, block_bytes = [], 0, 0, 0, 0
    for _ in range(CALLS):
        before_info = libc.mallinfo2()
        before = resource.getrusage(resource.RUSAGE_SELF)
        start = time.perf_counter()
        kept = call(text)
        times.append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_SELF)
        after_info = libc.mallinfo2()
        result = kept
        minor += after.ru_minflt - before.ru_minflt
        major += after.ru_majflt - before.ru_majflt
        blocks += after_info.hblks - before_info.hblks
        block_bytes += after_info.hblkhd - before_info.hblkhd
    room = result.data_room if hasattr(result, "data_room") else result
    print(len(room), statistics.median(times), minor / CALLS, major / CALLS, blocks / CALLS, block_bytes / CALLS)


def run_child(*arguments):
    """The standard output of this script run in a fresh process with `arguments`."""
    return subprocess.run([sys.executable, os.path.abspath(__file__), *arguments], check=True, capture_output=True,
                          text=True).stdout


def child(build, function, text, tmp):
    path = os.path.join(tmp, "document.json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return [float(value) for value in run_child("--measure", build, function, path).split()]


def rows(build):
    """(label, target size, room bytes, seconds, minor faults, major faults, mapped blocks, mapped bytes) per room."""
    module = data_science_cpython.import_module(build)
    result = []
    with tempfile.TemporaryDirectory() as tmp:
        texts = data_science_cpython.definitions(build, DATA_SCIENCE_TABLES)
        for size, tables in zip(SIZES, DATA_SCIENCE_TABLES):
            result.append(("data science v5", size, *child(build, "compile_data_science_data_room", texts[tables], tmp)))
        for label, function, make in families():
            for size, text in zip(SIZES, sized_documents(module, function, make)):
                result.append((label, size, *child(build, function, text, tmp)))
    return result


def report(table):
    print(f"A steady loop of compiles of one room, per call (the medians and means of {CALLS} calls in a fresh "
          "process)")
    print(f"{'room':<22} {'target':>7} {'bytes':>10} {'time':>10} {'minor':>8} {'major':>6} {'mapped':>7} "
          f"{'mapped bytes':>13}")
    for label, size, room, seconds, minor, major, blocks, block_bytes in table:
        print(f"{label:<22} {size / 1e3:>5.0f}kB {room:>10.0f} {seconds * 1e3:>8.3f}ms {minor:>8.1f} {major:>6.1f} "
              f"{blocks:>7.2f} {block_bytes:>13.0f}")
    print("minor, major: page faults per call; mapped: the blocks mapped apart from the heap that a call's result "
          "holds (mallinfo2's hblks after the call less before it), and their bytes")


def mixed(build):
    """The mixed loop's measurements (measure_mixed) and those of each pair (measure_pair)."""
    return (json.loads(run_child("--mixed", build)),
            [json.loads(run_child("--pair", build, *pair)) for pair in PAIRS])


def report_mixed(loop, pairs):
    print(f"A mixed loop over ten rooms, per call (the medians of {BLOCKS * ROUNDS} calls of each room in the mixed loop "
          f"and of {BLOCKS} steady loops' medians of {STEADY - 1} calls, in one fresh process)")
    print(f"{'room':<22} {'bytes':>8} {'mixed':>10} {'steady':>10} {'mixed/steady':>13} {'faults':>7}")
    for label, room, seconds, steady, faults in loop["rooms"]:
        print(f"{label:<22} {room:>8} {seconds * 1e3:>8.3f}ms {steady * 1e3:>8.3f}ms {seconds / steady:>13.2f} "
              f"{faults:>7.1f}")
    calls = ", ".join(f"{name} {'n/a' if count is None else f'{count:.2f}'}" for name, count in loop["calls"].items())
    print(f"system calls a round of the mixed loop: {calls} (mmap: blocks mapped afresh; brk: the heap grown or "
          "given back)")
    print("Two rooms taking turns, the median of each call after the other / after itself")
    for pair, times in zip(PAIRS, pairs):
        for label, other in zip(pair, reversed(pair)):
            after_other, after_itself = times[label]
            print(f"  {label} after {other}: {after_other * 1e3:.3f} ms, after itself: {after_itself * 1e3:.3f} ms")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--measure":
        measure(*sys.argv[2:5])
    elif len(sys.argv) > 1 and sys.argv[1] == "--mixed":
        measure_mixed(sys.argv[2])
    elif len(sys.argv) > 1 and sys.argv[1] == "--pair":
        measure_pair(*sys.argv[2:5])
    else:
        build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
        report(rows(build))
        report_mixed(*mixed(build))
