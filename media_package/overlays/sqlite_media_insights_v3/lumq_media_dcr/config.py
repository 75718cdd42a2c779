"""The room's configuration file "lm_dcr_config.json", with the options to hide absolute values
from the insights and to offer exclusion-targeting audiences, and the switches of this build's data
lab statistics."""

import dataclasses

from .helper import RoomConfig, load_room_config
from .model_quality import ModelEvaluationConfig

__all__ = ["Config", "load_config"]


@dataclasses.dataclass
class Config(RoomConfig):
    enable_exclusion_targeting: bool = False
    hide_absolute_values_from_insights: bool = False


def load_config(path):
    """The room's configuration from its file; sets the logging mode from its "enableDebugMode"."""
    return load_room_config(path, Config, hides_absolute_values=True, offers_exclusion_targeting=True,
                            evaluation_config_type=ModelEvaluationConfig)


# The data lab statistics (`data_lab.StatisticsSwitches`): a matchable user counts once per row of
# the users dataset in the segments-per-user shares, and demographics rows whose age or gender is
# missing are left out.
DATA_LAB_STATISTICS = {"matchable_users_once": False, "drop_demographics_rows_missing_a_value": True}
