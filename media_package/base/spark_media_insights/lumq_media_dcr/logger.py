"""The package's logger "lumq-media-dcr", to standard error: debug level in a room in debug mode."""
import logging
import os
import sys

__all__ = ["get_logger", "DebugInfoFilter"]

LOGGER_NAME = "lumq-media-dcr"
LINE_FORMAT = "%(asctime)s - %(name)s - %(levelname)s: %(message)s"
DATE_FORMAT = "%Y-%m-%d %H:%M:%S"
STATM = "/proc/self/statm"
DEBUG_MODE_VARIABLE = "LUMQ_ENABLE_DEBUG_MODE"

_logger = None


class DebugInfoFilter(logging.Filter):
    """Lets every record pass and gives it the process's resident memory in MB as `rss_size_mb`."""

    def filter(self, record):
        if os.path.exists(STATM):
            with open(STATM) as statm:
                resident_pages = int(statm.read().split(" ")[1])
            record.rss_size_mb = str(resident_pages * 4 / 1000)
        else:
            record.rss_size_mb = "N/A"
        return True


def get_logger():
    """The package's logger, made on the first call in the mode `LUMQ_ENABLE_DEBUG_MODE` says."""
    global _logger
    if _logger is None:
        logger = logging.getLogger(LOGGER_NAME)
        logger.addFilter(DebugInfoFilter())
        handler = logging.StreamHandler(sys.stderr)
        handler.setFormatter(logging.Formatter(LINE_FORMAT, datefmt=DATE_FORMAT))
        logger.addHandler(handler)
        _logger = logger
        set_debug_mode(os.environ.get(DEBUG_MODE_VARIABLE) == "true")
    return _logger


def set_debug_mode(enabled):
    """Debug level for a room in debug mode, info level otherwise."""
    level = logging.DEBUG if enabled else logging.INFO
    logger = get_logger()
    logger.setLevel(level)
    for handler in logger.handlers:
        handler.setLevel(level)
