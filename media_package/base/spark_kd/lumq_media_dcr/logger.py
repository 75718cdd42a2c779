"""The package's one logger, "lumq-media-dcr", writing to standard error."""
import logging
import sys

__all__ = ["get_logger"]

LOGGER_NAME = "lumq-media-dcr"
LOG_FORMAT = "%(asctime)s - %(name)s - %(levelname)s: %(message)s"
DATE_FORMAT = "%Y-%m-%d %H:%M:%S"

_configured = False


def get_logger():
    """The logger, configured on the first call (level DEBUG, one handler on standard error)."""
    global _configured
    logger = logging.getLogger(LOGGER_NAME)
    if not _configured:
        logger.setLevel(logging.DEBUG)
        handler = logging.StreamHandler(sys.stderr)
        handler.setLevel(logging.DEBUG)
        handler.setFormatter(logging.Formatter(LOG_FORMAT, datefmt=DATE_FORMAT))
        logger.addHandler(handler)
        _configured = True
    return logger
