import re

from quarlex_util.error import SafeError

# Database error texts that can be shown to the room's users, each with the text shown instead.
_SQLITE_MESSAGES = (
    (re.compile(r'near "(.*)": syntax error'), "Syntax error near '{}'"),
    (re.compile(r"no such column: (\w+)"), "No column '{}' in input data"),
    (re.compile(r"no such table: (\w+)"), "Cannot read from input node '{}' as it is not available"),
)


class MediaDcrError(SafeError):
    """An error with a text for the room's users (`safe_str`) and a full one (`str`)."""

    def __init__(self, *, safe, unsafe):
        super().__init__(safe)
        self.safe_message = safe
        self.unsafe_message = unsafe

    def safe_str(self):
        return self.safe_message

    def __str__(self):
        return self.unsafe_message

    @staticmethod
    def from_safe(message):
        return MediaDcrError(safe=message, unsafe=message)

    @staticmethod
    def from_sqlite(error):
        text = str(error)
        for pattern, message in _SQLITE_MESSAGES:
            match = pattern.fullmatch(text)
            if match:
                return MediaDcrError.from_safe(message.format(match.group(1)))
        return MediaDcrError(safe="SQL engine internal error", unsafe=text)

    @staticmethod
    def from_sqlite_cli_result(result):
        return MediaDcrError(
            safe=f"Data import failed with exit code {result.returncode}",
            unsafe=f"Data import failed, output:\n{result.stdout}\nerror:\n{result.stderr}",
        )
