"""The package's error type, for every generation (the Spark and KD editions borrow this module);
`from_sqlite` and `from_sqlite_cli_result` serve the SQLite generations' database access."""
import re

from quarlex_util.error import SafeError

# SQLite error texts that can be shown to users, each with the text shown in its place.
_SQLITE_MESSAGES = (
    (re.compile(r'near "(.*)": syntax error'), "Syntax error near '{}'"),
    (re.compile(r"no such column: (\w+)"), "No column '{}' in input data"),
    (re.compile(r"no such table: (\w+)"), "Cannot read from input node '{}' as it is not available"),
)


class MediaDcrError(SafeError):
    """An error with a text for the room's users (`safe_str`) and one for the log only (`str`)."""

    def __init__(self, *, safe, unsafe):
        self.safe_message = safe
        self.unsafe_message = unsafe

    def safe_str(self):
        return self.safe_message

    def __str__(self):
        return self.unsafe_message

    @classmethod
    def from_safe(cls, message):
        """The failure whose two texts are both `message`."""
        return cls(safe=message, unsafe=message)

    @classmethod
    def from_sqlite(cls, error):
        text = str(error)
        for pattern, message in _SQLITE_MESSAGES:
            m = pattern.fullmatch(text)
            if m:
                return cls.from_safe(message.format(m.group(1)))
        return cls(safe="SQL engine internal error", unsafe=text)

    @classmethod
    def from_sqlite_cli_result(cls, result):
        return cls(
            safe=f"Data import failed with exit code {result.returncode}",
            unsafe=f"Data import failed, output:\n{result.stdout}\nerror:\n{result.stderr}",
        )
