"""The package's one logger "lumq-media-dcr", for every generation; the switches below are each
build's (the later builds set theirs in their profile's `settings`)."""
import logging
import os
import sys

LOGGER_NAME = "lumq-media-dcr"
DEBUG_MODE_VARIABLE = "LUMQ_ENABLE_DEBUG_MODE"
_DATE_FORMAT = "%Y-%m-%d %H:%M:%S"
_DEBUG_FORMAT = "%(asctime)s - %(name)s - RSS: %(rss_size_mb)s MB - %(levelname)s: %(message)s"
_INFO_FORMAT = "%(asctime)s - %(name)s - %(levelname)s: %(message)s"
_STATM = "/proc/self/statm"

# `db.execute` logs the query plan and duration of each statement in debug mode.
LOG_QUERY_PLANS = True
# The level follows the room's debug mode (`LUMQ_ENABLE_DEBUG_MODE` when the logger is made, then
# `set_debug_mode`): DEBUG in debug mode, else INFO. Off: the logger keeps FIXED_LEVEL.
LEVEL_FROM_DEBUG_MODE = True
FIXED_LEVEL = "DEBUG"
# In debug mode every line carries the process's resident memory (`DebugInfoFilter`).
MEMORY_IN_DEBUG_LINES = True
# The logger carries one `DebugInfoFilter` in every mode, whether or not its lines print the
# memory (the Spark media insights builds).
MEMORY_IN_EVERY_RECORD = False
# The stream of the logger's one handler: "stderr" or "stdout".
STREAM = "stderr"
# The logger is set up when the package is imported, not on the first `get_logger` call.
SET_UP_AT_IMPORT = False

_LOGGER = None

__all__ = ["get_logger", "set_debug_mode", "showtable", "DebugInfoFilter"]


class DebugInfoFilter(logging.Filter):
    """Adds the process's resident memory in MB as `rss_size_mb` to every record."""

    def filter(self, record):
        if os.path.exists(_STATM):
            with open(_STATM) as f:
                resident_pages = int(f.read().split(" ")[1])
            record.rss_size_mb = str(resident_pages * 4 / 1000)
        else:
            record.rss_size_mb = "N/A"
        return True


def get_logger():
    """The package's logger, set up on the first call with one handler on STREAM, in the mode
    `LUMQ_ENABLE_DEBUG_MODE` selects where the level follows the debug mode."""
    global _LOGGER
    if _LOGGER is None:
        logger = logging.getLogger(LOGGER_NAME)
        logger.addHandler(logging.StreamHandler(getattr(sys, STREAM)))
        _LOGGER = logger
        if LEVEL_FROM_DEBUG_MODE:
            set_debug_mode(os.environ.get(DEBUG_MODE_VARIABLE) == "true")
        else:
            logger.setLevel(FIXED_LEVEL)
            logger.handlers[0].setLevel(logging.DEBUG)
            logger.handlers[0].setFormatter(logging.Formatter(_INFO_FORMAT, datefmt=_DATE_FORMAT))
            _set_debug_info_filter(logger, MEMORY_IN_EVERY_RECORD)
    return _LOGGER


def set_debug_mode(enabled):
    """Puts the logger and its handlers into debug mode (DEBUG level, with MEMORY_IN_DEBUG_LINES the
    memory in every record) or into the ordinary mode (INFO level)."""
    logger = get_logger()
    level = logging.DEBUG if enabled else logging.INFO
    with_memory = enabled and MEMORY_IN_DEBUG_LINES
    logger.setLevel(level)
    for handler in logger.handlers:
        handler.setLevel(level)
        handler.setFormatter(logging.Formatter(_DEBUG_FORMAT if with_memory else _INFO_FORMAT, datefmt=_DATE_FORMAT))
    _set_debug_info_filter(logger, with_memory or MEMORY_IN_EVERY_RECORD)


def _set_debug_info_filter(logger, present):
    """Leaves the logger with one `DebugInfoFilter` when `present`, else with none."""
    for old in [f for f in logger.filters if isinstance(f, DebugInfoFilter)]:
        logger.removeFilter(old)
    if present:
        logger.addFilter(DebugInfoFilter())


def showtable(cursor, table, limit=None):
    """Logs at debug level the table's row count and its rows (all, or the first `limit`) of a
    SQLite build's database."""
    from tabulate import tabulate

    from .sql import quote_table_name

    name = quote_table_name(table)
    num_rows = cursor.execute(f"SELECT COUNT(*) FROM {name}").fetchone()[0]
    if limit is None:
        cursor.execute(f"SELECT * FROM {name}")
    else:
        cursor.execute(f"SELECT * FROM {name} LIMIT ?", (limit,))
    rows = cursor.fetchall()
    headers = [d[0] for d in cursor.description]
    get_logger().debug(f"{table} ({num_rows} rows)\n{tabulate(rows, headers=headers, tablefmt='simple_outline')}\n\n")


if SET_UP_AT_IMPORT:
    # The package imported a second time replaces the handler of its first import.
    for _handler in list(logging.getLogger(LOGGER_NAME).handlers):
        logging.getLogger(LOGGER_NAME).removeHandler(_handler)
    get_logger()
