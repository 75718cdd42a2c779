import contextlib
import sys


class SafeError(Exception):
    """An error whose `safe_str` may be shown to the room's users; `str` goes to the log only."""

    def safe_str(self):
        return "Internal error"


@contextlib.contextmanager
def catch_safe_error(path_transforms=None):
    """Reports a SafeError by its safe text on stderr and exits with status 1; other errors pass."""
    try:
        yield
    except SafeError as error:
        sys.stderr.write(f"SafeError: {error.safe_str()}\n")
        sys.exit(1)
