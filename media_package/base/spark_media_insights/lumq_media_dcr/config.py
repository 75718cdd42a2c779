"""The room's configuration file "lm_dcr_config.json", and the switches of this build of the
package (media insights v5 and data lab v6 to v10): where the generation's builds differ, each
reads its switch here."""
from .helper import Config, load_config

__all__ = ["Config", "load_config"]

# A lookalike audience's seed size counts every merged seed user (not only those of the top list),
# and the nearest-neighbour model scores the features as a plain numeric array.
SEED_AUDIENCE_SIZE_OF_MERGED_USERS = True
KNN_SCORES_NUMERIC_ARRAY = True

# The data lab statistics (`data_lab.StatisticsSwitches`): a matchable user counts once in the
# segments-per-user shares; demographics rows with a missing value count under "n/a".
DATA_LAB_STATISTICS = {"matchable_users_once": True, "drop_demographics_rows_missing_a_value": False}
