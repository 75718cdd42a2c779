"""Nested timers of one process and their report "timer_report.csv"."""
import datetime
import functools
import inspect
import json
import os

__all__ = []

REPORT_FILE_NAME = "timer_report.csv"
REPORT_COLUMNS = ["scope", "start_ts", "end_ts", "total_seconds", "nr", "error", "tags"]

# Every timer of the process by full scope, in creation order; scopes in the order first made.
_timers = {}


class Timer:
    """Times the `with` block it guards; registered under its full scope when made."""

    def __init__(self, scope="default", parent=None, tags=None):
        self.scope = scope
        self.parent = parent
        self.tags = dict(tags or {})
        self.did_error = False
        self.start = None
        self.end = None
        self.duration = None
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
        self.duration = self.end - self.start
        if exc_type is not None:
            self.did_error = True
        return False


def timer(scope=None, parent=None, tags=None):
    """A new registered timer; without a scope it is named after the calling function."""
    if scope is None:
        scope = inspect.stack()[1].function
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


def _output_dir(function, args, kwargs):
    if "output_dir" in kwargs:
        return kwargs["output_dir"]
    if args:
        return args[0]
    parameter = inspect.signature(function).parameters.get("output_dir")
    if parameter is None or parameter.default is inspect.Parameter.empty:
        raise TypeError(f"{function.__name__} was called without an output directory for its timer report")
    return parameter.default


def with_timer_report(function):
    """Writes the timer report into the function's output directory (its `output_dir` keyword,
    else its first positional argument, else the default of `output_dir`) after it returns;
    nothing when it raises. The arguments are not bound to the signature: `timer_ref`, which an
    inner `timed` supplies, needs no value here."""

    @functools.wraps(function)
    def wrapper(*args, **kwargs):
        result = function(*args, **kwargs)
        write_report_to_dir(_output_dir(function, args, kwargs))
        return result

    return wrapper


def _tags_text(tags):
    return json.dumps(tags) if tags else ""


def report_rows():
    """The report's rows as lists of REPORT_COLUMNS, grouped by full scope in registry order."""
    rows = []
    for full_scope, timers in _timers.items():
        for nr, t in enumerate(timers):
            start = t.start.timestamp() if t.start else None
            end = t.end.timestamp() if t.end else None
            total = t.duration.total_seconds() if t.duration is not None else None
            rows.append([full_scope, start, end, total, nr, t.did_error, _tags_text(t.tags)])
    return rows


def report():
    import pandas as pd

    return pd.DataFrame(report_rows(), columns=REPORT_COLUMNS)


def write_report_to_dir(output_dir):
    import csv

    with open(os.path.join(output_dir, REPORT_FILE_NAME), "w", newline="") as report_file:
        writer = csv.writer(report_file)
        writer.writerow(REPORT_COLUMNS)
        for row in report_rows():
            writer.writerow(["" if value is None else value for value in row])


def read_report(dir):
    import pandas as pd

    return pd.read_csv(os.path.join(dir, REPORT_FILE_NAME), keep_default_na=False, na_values=[""])


def aggregate(report):
    return report.groupby("scope", as_index=False)["total_seconds"].sum()


def calculate_rel_error(new, ref):
    assert "nr" not in new.columns and "nr" not in ref.columns, "Report must be aggregated"
    joined = new.merge(ref, on="scope", how="outer", suffixes=("_new", "_ref"))
    joined["rel_diff_percentage"] = ((joined["total_seconds_new"] - joined["total_seconds_ref"])
                                     / joined["total_seconds_ref"] * 100).round(2)
    return joined.sort_values("scope").reset_index(drop=True)
