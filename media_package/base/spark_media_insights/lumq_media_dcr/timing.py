"""Nested timers of one process and their report "timer_report.csv"."""
import datetime
import functools
import inspect
import json
import os
import sys

import pandas as pd

REPORT_FILE_NAME = "timer_report.csv"
REPORT_COLUMNS = ["scope", "start_ts", "end_ts", "total_seconds", "nr", "error", "tags"]

# Every registered timer of the process by full scope, in creation order; scopes in the order first made.
_timers = {}


class Timer:
    """Times the `with` block it guards."""

    def __init__(self, scope="default", parent=None, tags=None):
        self.scope = scope
        self.parent = parent
        self.tags = dict(tags or {})
        self.did_error = False
        self.start = None
        self.end = None

    @property
    def full_scope(self):
        return self.scope if self.parent is None else f"{self.parent.full_scope}/{self.scope}"

    @property
    def elapsed(self):
        return self.end - self.start

    def nested(self, scope, tags=None):
        return timer(scope, parent=self, tags=tags)

    def __enter__(self):
        self.start = datetime.datetime.now()
        return self

    def __exit__(self, exc_type, exc, traceback):
        self.end = datetime.datetime.now()
        self.did_error = exc_type is not None
        return False


def timer(scope=None, parent=None, tags=None):
    """A new timer, registered under its full scope; without a scope it is named after the caller."""
    if scope is None:
        scope = sys._getframe(1).f_code.co_name
    made = Timer(scope, parent=parent, tags=tags)
    _timers.setdefault(made.full_scope, []).append(made)
    return made


def timed(scope):
    """Runs each call of the decorated entry inside a new root timer of `scope`, handed to it as
    `timer_ref`."""

    def decorate(function):
        @functools.wraps(function)
        def wrapper(*args, **kwargs):
            with timer(scope) as timer_ref:
                return function(*args, timer_ref=timer_ref, **kwargs)

        return wrapper

    return decorate


def _output_dir(function, args, kwargs):
    """The entry's `output_dir` (its default when not passed), else its first positional argument.
    The signature is bound without `timer_ref`, which the timing wrapper supplies."""
    signature = inspect.signature(function)
    parameters = [p for name, p in signature.parameters.items() if name != "timer_ref"]
    bound = signature.replace(parameters=parameters).bind_partial(*args, **kwargs)
    bound.apply_defaults()
    return bound.arguments["output_dir"] if "output_dir" in bound.arguments else args[0]


def with_timer_report(function):
    """Writes the timer report into the entry's output directory after each call that returns."""

    @functools.wraps(function)
    def wrapper(*args, **kwargs):
        result = function(*args, **kwargs)
        write_report_to_dir(_output_dir(function, args, kwargs))
        return result

    return wrapper


def _row(full_scope, nr, t):
    start = t.start.timestamp() if t.start else None
    end = t.end.timestamp() if t.end else None
    total = t.elapsed.total_seconds() if t.start and t.end else None
    return [full_scope, start, end, total, nr, t.did_error, json.dumps(t.tags) if t.tags else ""]


def report():
    """The timer report of every registered timer, as a data frame."""
    rows = [_row(scope, nr, t) for scope, timers in _timers.items() for nr, t in enumerate(timers)]
    return pd.DataFrame(rows, columns=REPORT_COLUMNS)


def write_report_to_dir(output_dir):
    report().to_csv(os.path.join(output_dir, REPORT_FILE_NAME), index=False)


def read_report(dir):
    return pd.read_csv(os.path.join(dir, REPORT_FILE_NAME))


def aggregate(report):
    """The total seconds per full scope, scopes ascending."""
    return report.groupby("scope", as_index=False, sort=True)["total_seconds"].sum()


def calculate_rel_error(new, ref):
    """Per scope, the two aggregated totals and their difference in percent of the reference."""
    assert "nr" not in new.columns and "nr" not in ref.columns, "Report must be aggregated"
    joined = new.merge(ref, how="outer", on="scope", suffixes=("_new", "_ref"))
    joined["rel_diff_percentage"] = ((joined["total_seconds_new"] - joined["total_seconds_ref"])
                                     / joined["total_seconds_ref"] * 100).round(2)
    return joined.sort_values("scope").reset_index(drop=True)
