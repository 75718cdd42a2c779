import logging
import os
import sys

from .sql import quote_table_name

LOGGER_NAME = "lumq-media-dcr"
DEBUG_MODE_VARIABLE = "LUMQ_ENABLE_DEBUG_MODE"
_DATE_FORMAT = "%Y-%m-%d %H:%M:%S"
_DEBUG_FORMAT = "%(asctime)s - %(name)s - RSS: %(rss_size_mb)s MB - %(levelname)s: %(message)s"
_INFO_FORMAT = "%(asctime)s - %(name)s - %(levelname)s: %(message)s"
_STATM = "/proc/self/statm"

_LOGGER = None
# `db.execute` logs the query plan and duration of each statement in debug mode.
LOG_QUERY_PLANS = True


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
    """The package's logger, created on the first call in the mode `LUMQ_ENABLE_DEBUG_MODE` selects."""
    global _LOGGER
    if _LOGGER is None:
        logger = logging.getLogger(LOGGER_NAME)
        logger.addHandler(logging.StreamHandler(sys.stderr))
        _LOGGER = logger
        set_debug_mode(os.environ.get(DEBUG_MODE_VARIABLE) == "true")
    return _LOGGER


def set_debug_mode(enabled):
    """Puts the logger and its handlers into debug mode (DEBUG level, memory in every record) or
    into the ordinary mode (INFO level)."""
    logger = get_logger()
    level, record_format = (logging.DEBUG, _DEBUG_FORMAT) if enabled else (logging.INFO, _INFO_FORMAT)
    logger.setLevel(level)
    for handler in logger.handlers:
        handler.setLevel(level)
        handler.setFormatter(logging.Formatter(record_format, datefmt=_DATE_FORMAT))
    for old in [f for f in logger.filters if isinstance(f, DebugInfoFilter)]:
        logger.removeFilter(old)
    if enabled:
        logger.addFilter(DebugInfoFilter())


def showtable(cursor, table, limit=None):
    """Logs at debug level the table's row count and its rows (all, or the first `limit`)."""
    from tabulate import tabulate

    name = quote_table_name(table)
    num_rows = cursor.execute(f"SELECT COUNT(*) FROM {name}").fetchone()[0]
    if limit is None:
        cursor.execute(f"SELECT * FROM {name}")
    else:
        cursor.execute(f"SELECT * FROM {name} LIMIT ?", (limit,))
    rows = cursor.fetchall()
    headers = [d[0] for d in cursor.description]
    get_logger().debug(f"{table} ({num_rows} rows)\n{tabulate(rows, headers=headers, tablefmt='simple_outline')}\n\n")
