"""The KD media package generation imported from a built edition's archive, for tests that call
its functions with direct paths (on the driver's module path only, as a room script puts it)."""

import importlib
import subprocess
import sys
import tempfile

from editions import BUILD, extracted
from runner import HARNESS

PACKAGE = "lumq_media_dcr"
KD_EDITIONS = tuple(f"kd_media_v{v}" for v in range(8))
DATA_LAB_EDITIONS = ("data_lab_v11", "data_lab_v13", "data_lab_v15")
# The editions that import the API package's result models, with the API package they carry beside them.
API_PACKAGE_OF = {"data_lab_v13": "data_lab_api_v13", "data_lab_v15": "data_lab_api_v13"}


def archive(name):
    return BUILD / "resources" / "packages" / f"{name}.tar.gz"


def module_path(name):
    """The folders an edition imports from: the harness, the API package where the edition needs
    it, the edition's own."""
    api = [extracted(API_PACKAGE_OF[name])] if name in API_PACKAGE_OF else []
    return [str(HARNESS)] + api + [extracted(name)]


def import_edition(name):
    """The package of `name`, imported in this process in place of any edition imported before."""
    for module in [m for m in sys.modules if m == PACKAGE or m.startswith(PACKAGE + ".")]:
        del sys.modules[module]
    sys.path[:] = [p for p in sys.path if not p.startswith(tempfile.gettempdir() + "/tessel-")]
    sys.path[:0] = module_path(name)
    return importlib.import_module(PACKAGE)


def run_in_edition(name, code):
    """Standard output of `code` run by this interpreter with the edition imported as `lumq`."""
    program = f"import sys\nsys.path[:0] = {module_path(name)!r}\nimport {PACKAGE} as lumq\n{code}"
    return subprocess.run([sys.executable, "-P", "-c", program], check=True, capture_output=True, text=True).stdout
