"""The package's logger "lumq-media-dcr": debug level, to standard error."""
import logging
import os
import sys

__all__ = ["get_logger", "DebugInfoFilter"]

LOGGER_NAME = "lumq-media-dcr"
LINE_FORMAT = "%(asctime)s - %(name)s - %(levelname)s: %(message)s"
DATE_FORMAT = "%Y-%m-%d %H:%M:%S"
STATM = "/proc/self/statm"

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
    """The package's logger, made on the first call. This build always logs at debug level."""
    global _logger
    if _logger is None:
        logger = logging.getLogger(LOGGER_NAME)
        logger.setLevel(logging.DEBUG)
        logger.addFilter(DebugInfoFilter())
        handler = logging.StreamHandler(sys.stderr)
        handler.setLevel(logging.DEBUG)
        handler.setFormatter(logging.Formatter(LINE_FORMAT, datefmt=DATE_FORMAT))
        logger.addHandler(handler)
        _logger = logger
    return _logger
