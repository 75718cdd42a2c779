"""The room's configuration file "lm_dcr_config.json"."""

from .helper import RoomConfig, load_room_config

__all__ = ["Config", "load_config"]

Config = RoomConfig


def load_config(path):
    """The room's configuration from its file; sets the logging mode from its "enableDebugMode"."""
    return load_room_config(path, Config)
