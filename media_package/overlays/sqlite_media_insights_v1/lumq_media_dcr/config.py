"""The room's configuration file "lm_dcr_config.json", with the option to hide absolute values
from the insights."""

import dataclasses

from .helper import RoomConfig, load_room_config

__all__ = ["Config", "load_config"]


@dataclasses.dataclass
class Config(RoomConfig):
    hide_absolute_values_from_insights: bool = False


def load_config(path):
    """The room's configuration from its file; sets the logging mode from its "enableDebugMode"."""
    return load_room_config(path, Config, hides_absolute_values=True)
