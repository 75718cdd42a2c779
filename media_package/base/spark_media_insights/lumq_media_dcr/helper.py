"""Helpers of the media rooms' computations.

The media rooms that carry this package fill the module in; the data lab statistics do not use it."""
__all__ = []
