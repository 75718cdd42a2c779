"""Imports a built edition of the Spark package with the harness on the path. One process may
load several editions one after the other: loading one drops the modules of the edition loaded
before."""

import importlib
import os
import sys

from editions import extracted
from runner import HARNESS

_extracted = {}


def load_edition(name):
    """The package `lumq_media_dcr` of the built archive of edition `name`."""
    # The model libraries take every processor by default; the machine is shared.
    os.environ.setdefault("OMP_NUM_THREADS", "2")
    if name not in _extracted:
        _extracted[name] = extracted(name)
    for module in [m for m in sys.modules if m == "lumq_media_dcr" or m.startswith("lumq_media_dcr.")]:
        del sys.modules[module]
    sys.path[:] = [p for p in sys.path if p not in set(_extracted.values())]
    sys.path[:0] = [str(HARNESS), _extracted[name]]
    package = importlib.import_module("lumq_media_dcr")
    package.timing._timers.clear()
    return package
