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
"""

import ctypes
import json
import os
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


def child(build, function, text, tmp):
    path = os.path.join(tmp, "document.json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    output = subprocess.run([sys.executable, os.path.abspath(__file__), "--measure", build, function, path],
                            check=True, capture_output=True, text=True).stdout.split()
    return [float(value) for value in output]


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


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--measure":
        measure(*sys.argv[2:5])
    else:
        report(rows(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")))
