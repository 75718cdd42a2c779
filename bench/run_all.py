"""Runs every benchmark of a (Release) build and prints the ratios the performance goals are
stated in, each next to its goal.

    python3.12 bench/run_all.py [build directory]
"""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import data_science_cpython  # noqa: E402
import error_paths  # noqa: E402
import first_calls  # noqa: E402
import mappings  # noqa: E402


def run(build, name, *arguments):
    """The benchmarks of bench/<name> by their names, from its JSON report."""
    binary = os.path.join(build, "bench", name)
    output = subprocess.run([binary, "--benchmark_format=json", *arguments], check=True, capture_output=True,
                            text=True).stdout
    return {entry["name"]: entry for entry in json.loads(output)["benchmarks"]}


def goal(text, value, target, at_least):
    met = value >= target if at_least else value <= target
    print(f"  {text:<58} {value:>8.2f}   goal {'>=' if at_least else '<='} {target:<6} {'met' if met else 'NOT met'}")


def codec_goals(label, runs, encode, decode, owning_decode, memcpy, decode_goal):
    """`decode` decodes into views, `owning_decode` into the message structs (shown for comparison, and the decode
    that the encode of the same structs is measured against)."""
    times = {key: runs[key]["real_time"] for key in (encode, decode, owning_decode, memcpy)}
    goal(f"{label}: decode time / memcpy time", times[decode] / times[memcpy], decode_goal, False)
    goal(f"{label}: encode time / decode time (message structs)", times[encode] / times[owning_decode], 1, False)
    print(f"  {label}: {runs[decode]['allocations']:.0f} allocations and {runs[decode]['page_faults']:.0f} page faults "
          "per decode")
    print(f"  {label}, decoding into the message structs: {times[owning_decode] / times[memcpy]:.2f}x memcpy, "
          f"{runs[owning_decode]['allocations']:.0f} allocations and {runs[owning_decode]['page_faults']:.0f} page "
          "faults per decode")


# glibc's allocator neither trims the heap nor maps the blocks of a decoded room.
STEADY_HEAP = "glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=33554432"


def libprotobuf_goal(build):
    """libprotobuf's arena decode of the compiled 1,000-table room against tessel's, when the build has
    the comparison (configured with -DTESSEL_BENCH_LIBPROTOBUF=ON)."""
    if not os.path.exists(os.path.join(build, "bench", "bench_libprotobuf_decode")):
        print("  decode time against libprotobuf's generated C++ on an arena: not built (goal: 2x faster; "
              "configure with -DTESSEL_BENCH_LIBPROTOBUF=ON)")
        return
    text = data_science_cpython.definitions(build, (1000,))[1000]
    room = data_science_cpython.import_module(build).compile_data_science_data_room(text).data_room
    with tempfile.NamedTemporaryFile(suffix=".bin") as file:
        file.write(room)
        file.flush()
        os.environ["TESSEL_BENCH_ROOM"] = file.name
        # Alone in a fresh process, glibc hands each freed tree back to the system and the next decode faults it in
        # again; with a heap that stays (as in a process that has run other work, like bench_data_science_v5's
        # decode) each side's time is its decoding's.
        for heap, tunables in (("fresh heap", None), ("steady heap", STEADY_HEAP)):
            if tunables:
                os.environ["GLIBC_TUNABLES"] = tunables
            runs = run(build, "bench_libprotobuf_decode")
            os.environ.pop("GLIBC_TUNABLES", None)
            times = {name: runs[f"{name}/repeats:5_median"]["real_time"]
                     for name in ("BM_TesselDecode", "BM_TesselOwningDecode", "BM_LibprotobufArenaDecode")}
            goal(f"1,000-table room, {heap}: libprotobuf arena decode / decode",
                 times["BM_LibprotobufArenaDecode"] / times["BM_TesselDecode"], 2, True)
            goal(f"{heap}: libprotobuf arena decode / owning decode",
                 times["BM_LibprotobufArenaDecode"] / times["BM_TesselOwningDecode"], 3, True)


def simdjson_goal(build, texts):
    """The compile against simdjson's DOM parse + serialize of the same text (a fresh parser each), when the build
    has the comparison (configured with -DTESSEL_BENCH_SIMDJSON=ON)."""
    if not os.path.exists(os.path.join(build, "bench", "bench_simdjson_round_trip")):
        print("  compile time against simdjson's parse + serialize: not built (goal: <= 1.0; configure with "
              "-DTESSEL_BENCH_SIMDJSON=ON)")
        return
    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, "room_")
        for tables, text in texts.items():
            with open(f"{prefix}{tables}.json", "w", encoding="utf-8") as f:
                f.write(text)
        os.environ["TESSEL_BENCH_DEFINITIONS"] = prefix
        runs = run(build, "bench_simdjson_round_trip", "--benchmark_enable_random_interleaving=true")
    for tables in texts:
        times = {name: runs[f"{name}/{tables}/repeats:5_median"]["real_time"]
                 for name in ("BM_Compile", "BM_SimdjsonParseSerialize")}
        goal(f"{tables} tables: compile / simdjson parse + serialize (fresh)",
             times["BM_Compile"] / times["BM_SimdjsonParseSerialize"], 1.0, False)


def main(build):
    rooms = data_science_cpython.rows(build)
    data_science_cpython.report(rooms)
    print()
    print("Goals")
    for row in rooms:
        if row["tables"] in data_science_cpython.LARGE:
            goal(f"{row['tables']} tables: CPython read + write time / compile time", row["cpython"] / row["compile"],
                 8, True)
            goal(f"{row['tables']} tables: compile peak memory / CPython's",
                 row["memory"]["compile"] / row["memory"]["cpython"], 0.5, False)
    simdjson_goal(build, data_science_cpython.definitions(build, data_science_cpython.LARGE))
    for row in rooms:
        goal(f"{row['tables']} tables: verify time / compile time", row["verify"] / row["compile"], 1.05, False)
    for row in rooms:
        goal(f"{row['tables']} tables: failing verify time / compile time", row["failing"] / row["compile"], 3, False)
    for row in rooms:
        goal(f"{row['tables']} tables: first compile of a process / steady compile", row["first"] / row["steady"],
             1.5, False)
    for label, ratio, target in error_paths.rows(build):
        goal(f"{label} / compile", ratio, target, False)
    with tempfile.TemporaryDirectory() as tmp:
        for family, version, ratio in first_calls.rows(build, tmp):
            goal(f"{family} {version}: first call of a process / steady call", ratio, 1.5, False)
    per_node = [row["compile"] / row["nodes"] for row in rooms]
    print(f"  cost per node: {', '.join(f'{cost * 1e6:.2f} us' for cost in per_node)} (linear when alike)")
    compiles = run(build, "bench_data_science_v5", "--benchmark_filter=BM_CompileV5Room/1000/")
    print(f"  allocations per node: {compiles['BM_CompileV5Room/1000/repeats:5_median']['allocations_per_node']:.1f}")

    leaf_ids = run(build, "bench_data_science_v5", "--benchmark_filter=BM_CompileLeafIds")
    for count in (100000, 1000000):
        times = [leaf_ids[f"BM_CompileLeafIds/ids:{count}/crafted:{crafted}/iterations:1/repeats:3_median"]["real_time"]
                 for crafted in (1, 0)]
        goal(f"{count:,} leaves: ids crafted to collide / random ids", times[0] / times[1], 2, False)

    codec_goals("1,000-table room", run(build, "bench_data_science_v5", "--benchmark_filter=V5Room$"),
                "BM_EncodeV5Room", "BM_DecodeV5Room", "BM_OwningDecodeV5Room", "BM_MemcpyV5Room", 10)
    libprotobuf_goal(build)
    codec_goals("proto bench room", run(build, "bench_proto_codec"), "Encode", "Decode", "OwningDecode", "Memcpy",
                5)

    documents = run(build, "bench_json_document", "--benchmark_filter=BM_Read")
    read = documents["BM_Read/iterations:1/manual_time"]
    document = documents["BM_ReadWrite/iterations:1/manual_time"]
    goal("JSON read + write of the bench document, MB/s", document["bytes_per_second"] / 1e6, 1000, True)
    goal("JSON read alone, MB/s", read["bytes_per_second"] / 1e6, 1300, True)
    print(f"  JSON read alone: {read['allocations']:.0f} allocations")
    print()
    mappings.report(mappings.rows(build))
    print()
    mappings.report_mixed(*mappings.mixed(build))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(data_science_cpython.root, "build"))
