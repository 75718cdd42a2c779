"""The room's configuration file "lm_dcr_config.json", and the switches of the generation's builds:
where they differ, each reads its switch here. The values below are those of media insights v5 and
data lab v6 to v10; the build of media insights v4 and data lab v5 switches each of them off
(its profile's `settings`)."""
from .helper import Config, load_config

__all__ = ["Config", "load_config"]

# On: a lookalike audience's seed size counts every merged seed user, and the nearest-neighbour
# model scores the features as a plain numeric array. Off: the seed size counts only the seed users
# of the top list, and every model but XGBoost's scores the feature frame itself.
SEED_AUDIENCE_SIZE_OF_MERGED_USERS = True
KNN_SCORES_NUMERIC_ARRAY = True

# The data lab statistics (`data_lab.StatisticsSwitches`): a matchable user counts once in the
# segments-per-user shares (off: once per row of the users dataset); demographics rows with a
# missing value count under "n/a".
DATA_LAB_STATISTICS = {"matchable_users_once": True, "drop_demographics_rows_missing_a_value": False}
