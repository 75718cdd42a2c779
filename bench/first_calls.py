"""Times the first call of a fresh process against the steady calls of that process, for a compile of every
family: data science rooms (those of bench_data_science_v5, in data_science_cpython.py), and here data lab, media
insights, lookalike media and KD media documents of several versions, the documents of the module tests.

    python3.12 bench/first_calls.py [build directory]
"""

import json
import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
sys.path.insert(0, here)
import data_science_cpython  # noqa: E402

PROCESSES = 5


def documents():
    """(family, version, compile function name, document) of each call measured."""
    sys.path.insert(0, os.path.join(root, "tests", "python"))
    import data_lab_rooms
    import lookalike_rooms
    import media_insights_rooms
    import media_insights_rooms_v2_v3
    result = [("data lab", version, "compile_data_lab_serialized", data_lab_rooms.data_lab_document(version))
              for version in ("v2", "v10", "v15")]
    result.append(("media insights", "v1", "compile_media_insights_dcr_serialized", media_insights_rooms.dcr(1)))
    result.append(("media insights", "v3", "compile_media_insights_dcr_serialized",
                   media_insights_rooms_v2_v3.dcr(3)))
    result.append(("lookalike media", "v0", "compile_lookalike_media_data_room_serialized",
                   json.dumps({"v0": lookalike_rooms.room()})))
    kd_compute = {**media_insights_rooms.compute(), "dataPartnerEmails": ["d@x"], "matchingIdFormat": "STRING"}
    for version in (0, 7):
        result.append(("KD media", f"v{version}", "compile_kd_media_dcr_serialized", json.dumps(
            {"v0": {"features": [], "consumes": {"optional": [], "required": None},
                    "compute": {f"v{version}": kd_compute}}})))
    return result


def measure(build, function, path):
    """In this fresh process: the seconds of the first call and the median of the next nine."""
    module = data_science_cpython.import_module(build)
    call = getattr(module, function)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    first = data_science_cpython.timed(lambda: call(text))
    steady = statistics.median(data_science_cpython.timed(lambda: call(text)) for _ in range(9))
    print(first, steady)


def first_call_ratio(build, function, path):
    """The median over PROCESSES fresh processes of the first call / the steady median of the same process."""
    ratios = []
    for _ in range(PROCESSES):
        output = subprocess.run([sys.executable, os.path.abspath(__file__), "--measure", build, function, path],
                                check=True, capture_output=True, text=True).stdout.split()
        first, steady = (float(value) for value in output)
        ratios.append(first / steady)
    return statistics.median(ratios)


def rows(build, tmp):
    """(family, version, ratio) for each document."""
    result = []
    for index, (family, version, function, text) in enumerate(documents()):
        path = os.path.join(tmp, f"document_{index}.json")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        result.append((family, version, first_call_ratio(build, function, path)))
    return result


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--measure":
        measure(*sys.argv[2:5])
    else:
        import tempfile
        with tempfile.TemporaryDirectory() as directory:
            for family, version, ratio in rows(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"),
                                               directory):
                print(f"{family} {version}: first call / steady call {ratio:.2f}")
