"""The room's configuration file "lm_dcr_config.json", and the switches of this build of the
package (media insights v4 and data lab v5): where the generation's builds differ, each reads its
switch here."""
from .helper import Config, load_config

__all__ = ["Config", "load_config"]

# A lookalike audience's seed size counts only the seed users of the top list, and every model but
# XGBoost's scores the feature frame itself.
SEED_AUDIENCE_SIZE_OF_MERGED_USERS = False
KNN_SCORES_NUMERIC_ARRAY = False

# The data lab statistics (`data_lab.StatisticsSwitches`): a matchable user counts once per row of
# the users dataset in the segments-per-user shares; demographics rows with a missing value count
# under "n/a".
DATA_LAB_STATISTICS = {"matchable_users_once": False, "drop_demographics_rows_missing_a_value": False}
