"""Nested timers of one process and their report "timer_report.csv"."""
import csv
import datetime
import functools
import inspect
import json
import os

REPORT_FILE_NAME = "timer_report.csv"
REPORT_COLUMNS = ("scope", "start_ts", "end_ts", "total_seconds", "nr", "error", "tags")

# Every timer of the process by full scope, in creation order; scopes in the order first made.
_timers = {}


class Timer:
    """Times the `with` block it guards; registered under its full scope when made."""

    def __init__(self, scope, parent=None, tags=None):
        self.scope = scope
        self.parent = parent
        self.tags = dict(tags or {})
        self.did_error = False
        self.start = None
        self.end = None
        _timers.setdefault(self.full_scope, []).append(self)

    @property
    def full_scope(self):
        return self.scope if self.parent is None else f"{self.parent.full_scope}/{self.scope}"

    def nested(self, scope, tags=None):
        return timer(scope, parent=self, tags=tags)

    def __enter__(self):
        self.start = datetime.datetime.now()
        return self

    def __exit__(self, exc_type, exc, traceback):
        self.end = datetime.datetime.now()
        self.did_error = exc_type is not None
        return False


def timer(scope, parent=None, tags=None):
    return Timer(scope, parent=parent, tags=tags)


def timed(scope):
    """Runs the decorated function inside a new timer of `scope`, passed to it as `timer_ref`."""

    def decorate(function):
        @functools.wraps(function)
        def wrapper(*args, **kwargs):
            with timer(scope) as timer_ref:
                return function(*args, timer_ref=timer_ref, **kwargs)

        return wrapper

    return decorate


def with_timer_report(function):
    """Writes the timer report into the function's output directory (its `output_dir` or first
    argument) after it returns; nothing when it raises."""

    @functools.wraps(function)
    def wrapper(*args, **kwargs):
        result = function(*args, **kwargs)
        arguments = inspect.signature(function).bind_partial(*args, **kwargs).arguments
        write_report_to_dir(arguments["output_dir"] if "output_dir" in arguments else args[0])
        return result

    return wrapper


def _report_row(full_scope, nr, t):
    start = t.start.timestamp() if t.start else None
    end = t.end.timestamp() if t.end else None
    total = (t.end - t.start).total_seconds() if t.start and t.end else None
    return [full_scope, start, end, total, nr, t.did_error, json.dumps(t.tags) if t.tags else ""]


def write_report_to_dir(output_dir):
    with open(os.path.join(output_dir, REPORT_FILE_NAME), "w", newline="") as report:
        writer = csv.writer(report)
        writer.writerow(REPORT_COLUMNS)
        for full_scope, timers in _timers.items():
            writer.writerows(_report_row(full_scope, nr, t) for nr, t in enumerate(timers))
