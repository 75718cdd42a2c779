"""Audiences of the media rooms available for activation.

The media rooms that carry this package fill the module in; the data lab statistics do not use it."""
__all__ = []
