"""The package's one logger, "lumq-media-dcr", set up when the package is imported: level INFO
(the statistics launchers raise it to DEBUG), one handler on standard output."""
import logging
import sys

__all__ = ["get_logger"]

LOGGER_NAME = "lumq-media-dcr"
LOG_FORMAT = "%(asctime)s - %(name)s - %(levelname)s: %(message)s"
DATE_FORMAT = "%Y-%m-%d %H:%M:%S"


def _configure():
    logger = logging.getLogger(LOGGER_NAME)
    logger.setLevel(logging.INFO)
    for handler in list(logger.handlers):
        logger.removeHandler(handler)
    handler = logging.StreamHandler(sys.stdout)
    handler.setFormatter(logging.Formatter(LOG_FORMAT, datefmt=DATE_FORMAT))
    logger.addHandler(handler)
    return logger


_logger = _configure()


def get_logger():
    return _logger
