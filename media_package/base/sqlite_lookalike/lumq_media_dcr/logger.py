import logging
import os
import sys

LOGGER_NAME = "lumq-media-dcr"
_FORMAT = "%(asctime)s - %(name)s - %(levelname)s: %(message)s"
_DATE_FORMAT = "%Y-%m-%d %H:%M:%S"
_STATM = "/proc/self/statm"

LOG_LEVEL = os.environ.get("LOG_LEVEL", "DEBUG").upper()
# `db.execute` logs every statement at debug level with its duration, without query plans.
LOG_QUERY_PLANS = False

logger = logging.getLogger(LOGGER_NAME)
logger.setLevel(LOG_LEVEL)
_handler = logging.StreamHandler(sys.stderr)
_handler.setLevel(LOG_LEVEL)
_handler.setFormatter(logging.Formatter(_FORMAT, datefmt=_DATE_FORMAT))
logger.addHandler(_handler)


def get_logger():
    return logger


def _resident_memory():
    """(resident pages, megabytes) of this process, both "N/A" where the system does not tell."""
    if not os.path.exists(_STATM):
        return "N/A", "N/A"
    with open(_STATM) as statm:
        pages = int(statm.read().split(" ")[1])
    return pages, pages * 4 / 1000


def log(message, times=None):
    """Logs `message` at debug level with the resident memory and, given (start, end), the
    whole seconds between them when there are any."""
    if LOG_LEVEL != "DEBUG":
        return
    pages, size_mb = _resident_memory()
    text = f"{message} [RSS: {pages} pages, {size_mb} mb"
    if times is not None:
        seconds_elapsed = int((times[1] - times[0]).total_seconds())
        if seconds_elapsed != 0:
            text += f"; elapsed: {seconds_elapsed} s"
    logger.debug(text + "]")
