from quarlex_util.error import SafeError

__all__ = ["MediaDcrError"]


class MediaDcrError(SafeError):
    """A failure with a text the room's users may see (`safe_str`) and one for the log only (`str`)."""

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
