"""Calls under an address-space limit (a service under `ulimit -v` or strict overcommit). A call
that runs out of memory raises MemoryError, on any thread, and never aborts the process. A size
hint may make a call faster, never make it fail: the room encoder, the JSON writer and the array
reader start from the size of the last result of their kind on the thread, and after one large
call a small one must still succeed under a limit too tight to hold the large result again."""

import os
import subprocess
import sys
import unittest

# Under AddressSanitizer the process maps terabytes of shadow memory: no address-space limit fits,
# so the sanitizer tree leaves the file out.
SANITIZER_TREE = False

CHILD = r"""
import resource, threading
import _tessel_py as m
from data_science_rooms import room, script, table_leaf
from media_documents import compute_payload, dcr

LARGE = 40 << 20  # what each large call leaves as its kind's hint, about
MARGIN = 24 << 20  # the address space the small call may use beyond what the process has


def address_space():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[0]) * resource.getpagesize()


def scripted(content):
    node = script("p", "Py", "python", "main.py")
    node["kind"]["computation"]["kind"]["scripting"]["mainScript"]["content"] = content
    return room(5, [table_leaf("t", "Table"), node])


def media_dcr(emails):
    return dcr({"v3": compute_payload(3, dataPartnerEmails=emails)})


cases = {
    # The data science room encoder, after a room of 40 MiB.
    "data room encoder": (lambda: m.compile_data_science_data_room(scripted("x" * LARGE)),
                          lambda: m.compile_data_science_data_room(scripted("print(1)"))),
    # The JSON writer, after writing a 40 MiB document of the same type.
    "JSON writer": (lambda: m.upgrade_data_science_data_room_to_latest(scripted("x" * LARGE)),
                    lambda: m.upgrade_data_science_data_room_to_latest(scripted("print(1)"))),
    # The array reader, after an array of 1.3 million texts (40 MiB of std::string), the last array read.
    "array reader": (lambda: m.upgrade_media_insights_dcr_to_latest(media_dcr(["p@x"] * (LARGE // 32))),
                     lambda: m.upgrade_media_insights_dcr_to_latest(media_dcr(["p@x"]))),
}
soft, hard = resource.getrlimit(resource.RLIMIT_AS)


def limited(call):  # the outcome of `call` under the limit
    resource.setrlimit(resource.RLIMIT_AS, (address_space() + MARGIN, hard))
    try:
        call()
        return "ok"
    except BaseException as error:
        return f"{type(error).__name__}: {error}"[:200]
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))


for label, (large, small) in cases.items():
    try:
        large()
    except OSError:
        pass
    print(f"{label}: {limited(small)}")

# A room that cannot be read within the limit; the thread's first call of the module, then a small one.
too_large = scripted("x" * (2 * LARGE))
print(f"main thread: {limited(lambda: m.compile_data_science_data_room(too_large))}")
outcomes = []
thread = threading.Thread(target=lambda: outcomes.extend(
    limited(lambda: m.compile_data_science_data_room(room)) for room in [too_large, scripted("print(1)")]))
thread.start()
thread.join()
print(f"fresh thread: {outcomes}")
"""


class MemoryLimitsTest(unittest.TestCase):
    def test_calls_under_an_address_space_limit(self):
        here = os.path.dirname(os.path.abspath(__file__))
        # Every large block is mapped and unmapped on its own (the allocator's threshold fixed), so that what the
        # large call freed is given back, not kept for the small one to reuse.
        env = dict(os.environ, PYTHONPATH=os.pathsep.join([here, os.environ["PYTHONPATH"]]),
                   GLIBC_TUNABLES="glibc.malloc.mmap_threshold=131072")
        run = subprocess.run([sys.executable, "-P", "-c", CHILD], cwd=here, capture_output=True, text=True, timeout=60,
                             env=env)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines(), [
            "data room encoder: ok", "JSON writer: ok", "array reader: ok",
            "main thread: MemoryError: ", "fresh thread: ['MemoryError: ', 'ok']"])


if __name__ == "__main__":
    unittest.main()
