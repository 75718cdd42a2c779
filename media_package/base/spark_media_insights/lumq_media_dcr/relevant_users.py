"""Selection of the media rooms' relevant users.

The media rooms that carry this package fill the module in; the data lab statistics do not use it."""
__all__ = []
