"""The sizes and expected quality of the lookalike audiences that each reach would give."""
import json
import os

from .activation import ROOM_CONFIG_PATH, RocCurveMetrics
from .config import RESULT_MODELS_FROM_API_PACKAGE, load_config
from .error import MediaDcrError
from .rounding import ROUND_FLOATS_TO, round_audience_size
from .score_users import ScoreUsersOutput
from .timing import timed, with_timer_report

__all__ = ["get_lookalike_audience_statistics", "lookalike_audience_statistics", "max_reach_percent"]

if RESULT_MODELS_FROM_API_PACKAGE:  # the model clients read this module's results with
    from lumq_media_dcr_api import LookalikeAudienceStatisticsResult

    __all__ += ["LookalikeAudienceStatisticsResult"]

STATISTICS_FILE = "lookalike_audience.json"


def max_reach_percent(ratio):
    """The ratio rounded to two decimals, in whole percent (0.2913 gives 29)."""
    return int(round(round(ratio, 2) * 100))


def _interpolate(x, xs, ys):
    """Linear interpolation of (xs, ys) at x, holding the end values beyond both ends."""
    if x <= xs[0]:
        return ys[0]
    for i in range(1, len(xs)):
        if x <= xs[i]:
            if xs[i] == xs[i - 1]:
                return ys[i]
            return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1])
    return ys[-1]


def _roc_data(results) -> RocCurveMetrics:
    try:
        return results["model_quality"]["post_merge"]["roc_curve"]["data"]
    except (KeyError, TypeError):
        return None


def _size(value, hide):
    return None if hide else round_audience_size(value)


def lookalike_audience_statistics(results, hide_absolute_values=False):
    """The statistics of one model's scoring results; with `hide_absolute_values` every user count
    (population, seed, audience and test set sizes) is null."""
    addressable = results["num_users"] - results["num_audience_users_in_overlap"]
    population = results["publisher_population_size"]
    ratio = addressable / population if population else 0.0
    roc = _roc_data(results)
    filtered = []
    for k in range(1, max_reach_percent(ratio) + 1):
        r = k / 100
        point = None
        if roc:
            point = {"tpr": round(_interpolate(r, roc["reach"], roc["tpr"]), ROUND_FLOATS_TO),
                     "fpr": round(_interpolate(r, roc["reach"], roc["fpr"]), ROUND_FLOATS_TO)}
        filtered.append({"reach": k, "size": _size(round(r / ratio * addressable), hide_absolute_values),
                         "quality": {"roc_curve": point}})
    quality = None
    if roc:
        quality = {"auc": roc["auc"], "fpr": [round(v, ROUND_FLOATS_TO) for v in roc["fpr"]],
                   "tpr": [round(v, ROUND_FLOATS_TO) for v in roc["tpr"]], "reach": roc["reach"],
                   "test_set_size": _size(roc["test_set_size"], hide_absolute_values),
                   "test_set_positive_examples_size": _size(roc["test_set_positive_examples_size"],
                                                            hide_absolute_values)}
    return {"addressable_audience_size": _size(population, hide_absolute_values),
            "seed_audience_size": _size(results["seed_audience_size"], hide_absolute_values),
            "filtered_audiences": filtered, "quality": {"roc_curve": quality}}


@with_timer_report
@timed("get_lookalike_audience_statistics")
def get_lookalike_audience_statistics(scored_users_dir, timer_ref=None, output_dir="/output", temp_dir="/scratch",
                                      hide_absolute_values=None, config_path=ROOM_CONFIG_PATH):
    """Writes "lookalike_audience.json". Absolute sizes follow `hide_absolute_values`, or, when it
    is not given, the room's "hide absolute audience sizes" setting."""
    results = ScoreUsersOutput.load(scored_users_dir).get_results_for_single_model()
    if results is None:
        raise MediaDcrError.from_safe("No output for scored users")
    if hide_absolute_values is None:
        hide_absolute_values = (os.path.exists(config_path)
                                and load_config(config_path).enable_hide_absolute_audience_sizes)
    with open(os.path.join(output_dir, STATISTICS_FILE), "w") as f:
        json.dump(lookalike_audience_statistics(results, hide_absolute_values), f)
