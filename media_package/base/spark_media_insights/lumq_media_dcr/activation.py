"""What the advertiser can activate (retargeting, exclusion-targeting and lookalike audiences)
and the user lists of the activated ones."""
import dataclasses
import json
import math
import os
import shutil
import typing

import numpy as np

from . import config as build
from .error import MediaDcrError
from .logger import get_logger
from .overlap import SEED_VARIABLE, generate_seed, make_add_noise_fn
from .score_users import ScoreUsersOutput
from .timing import timed, timer, with_timer_report
from .utils import write_df_as_single_file

__all__ = ["RequestedAudience", "CreatedAudienceUserList", "CreateActivatedAudiencesOutput",
           "ComputeAvailableAudiencesOutput", "compute_available_audiences", "create_activated_audiences",
           "get_activated_audience", "ROUND_QUALITY_FLOATS_DIGITS"]

ROUND_QUALITY_FLOATS_DIGITS = 2
LOOKALIKE, RETARGET, EXCLUSION_TARGETING = "lookalike", "retarget", "exclusion_targeting"
AVAILABLE_AUDIENCES_FILE = "available_audiences.json"
ACTIVATED_AUDIENCE_USERS_FILE = "activated_audience_users.json"


@dataclasses.dataclass
class RequestedAudience:
    audience_type: str
    reach: typing.Optional[float]
    activation_type: str


@dataclasses.dataclass
class CreatedAudienceUserList:
    audience_type: str
    reach: int
    num_users: int
    users_file: str


@dataclasses.dataclass
class CreateActivatedAudiencesOutput:
    activated_audiences: typing.List[CreatedAudienceUserList]

    @staticmethod
    def path(output_dir):
        return os.path.join(output_dir, ACTIVATED_AUDIENCE_USERS_FILE)

    def store(self, output_dir):
        with open(self.path(output_dir), "w") as stored:
            json.dump({"activated_audiences": [dataclasses.asdict(a) for a in self.activated_audiences]}, stored,
                      indent=2)

    @classmethod
    def load(cls, output_dir):
        with open(cls.path(output_dir)) as stored:
            return cls([CreatedAudienceUserList(**a) for a in json.load(stored)["activated_audiences"]])


@dataclasses.dataclass
class ComputeAvailableAudiencesOutput:
    available_audiences: dict

    def store(self, output_dir):
        with open(os.path.join(output_dir, AVAILABLE_AUDIENCES_FILE), "w") as stored:
            json.dump({"available_audiences": self.available_audiences}, stored)

    @classmethod
    def load(cls, output_dir):
        with open(os.path.join(output_dir, AVAILABLE_AUDIENCES_FILE)) as stored:
            return cls(**json.load(stored))


def _post_merge_roc_curve(result):
    model_quality = result.model_quality or {}
    data = (((model_quality.get("post_merge") or {}).get("roc_curve")) or {}).get("data")
    return data or None


def _rated_point(roc, reach, minimum_distance):
    tpr = float(np.interp(reach, roc["reach"], roc["tpr"]))
    fpr = float(np.interp(reach, roc["reach"], roc["fpr"]))
    score = (1 - math.hypot(fpr, tpr - 1)) / (1 - minimum_distance) if minimum_distance < 1 else 0.0
    return {key: round(value, ROUND_QUALITY_FLOATS_DIGITS) for key, value in (("tpr", tpr), ("fpr", fpr),
                                                                              ("score", score))}


def lookalike_audience(result):
    """The available lookalike audience of one scored result: every whole reach percentage up to
    the largest the scored list supports, its size (at most the addressable users) and, when the
    model was evaluated after the scope merge, its rating on the ROC curve."""
    addressable = result.num_users - result.num_audience_users_in_overlap
    population = result.publisher_population_size
    ratio = addressable / population
    largest_reach = round(round(ratio, 2) * 100)
    roc = _post_merge_roc_curve(result)
    minimum_distance = float(np.min(np.hypot(roc["fpr"], np.asarray(roc["tpr"]) - 1))) if roc else None
    levels = []
    for reach in range(1, largest_reach + 1):
        size = min(round(reach / 100 / ratio * addressable), addressable)
        point = _rated_point(roc, reach / 100, minimum_distance) if roc else None
        levels.append({"audience_type": result.audience_type, "reach": reach, "size": size,
                       "quality": {"roc_curve": point}})
    quality = None
    if roc:
        quality = {"roc_curve": {**roc, **{key: [round(v, ROUND_QUALITY_FLOATS_DIGITS) for v in roc[key]]
                                           for key in ("fpr", "tpr")}}}
    seed_size = result.seed_audience_size if build.SEED_AUDIENCE_SIZE_OF_MERGED_USERS \
        else result.num_audience_users_in_overlap
    return {"audience_type": result.audience_type, "addressable_audience_size": population,
            "seed_audience_size": seed_size, "filtered_audiences": levels, "quality": quality}


def _overlap_sizes(ss, overlap_path):
    statistics = ss.read.parquet(os.path.join(os.path.dirname(overlap_path), "overlap_statistics.parquet"))
    return [(r["audience_type"], r["overlap_size"]) for r in statistics.orderBy("audience_type").collect()]


def _exclusion_targeting_sizes(ss, overlap_path, matching_path, audience_types):
    """Per audience type, the distinct publisher users outside its overlap, noised once."""
    from pyspark.sql import functions as F

    users = ss.read.parquet(matching_path).select("user_id").distinct().cache()
    overlap = ss.read.parquet(overlap_path)
    noise, _ = make_add_noise_fn(True, generate_seed() if os.environ.get(SEED_VARIABLE) is not None else None)
    sizes = []
    for audience_type in audience_types:
        audience = overlap.filter(F.col("audience_type") == audience_type).select("user_id")
        sizes.append((audience_type, noise(users.subtract(audience).count(), f"exclusion_targeting/{audience_type}")))
    users.unpersist()
    return sizes


@with_timer_report
@timed("compute_available_audiences")
def compute_available_audiences(output_dir, scored_users_dir, overlap_path, matching_path, enable_lookalike,
                                enable_retargeting, enable_exclusion_targeting, timer_ref, ss, temp_dir="/scratch"):
    if not (enable_lookalike or enable_retargeting or enable_exclusion_targeting):
        raise MediaDcrError.from_safe("This data room was not configured to support any activation scheme")
    available = {"retarget": [], "lookalike": [], "exclusion_targeting": []}
    if enable_lookalike:
        if scored_users_dir is None:
            raise MediaDcrError.from_safe("No input directory with scored users specified")
        results = ScoreUsersOutput.load(scored_users_dir).get_results_for_single_model()
        available["lookalike"] = [lookalike_audience(result) for result in results]
    if enable_retargeting or enable_exclusion_targeting:
        if overlap_path is None:
            raise MediaDcrError.from_safe("No overlap statistics available as input")
        sizes = _overlap_sizes(ss, overlap_path)
        if enable_retargeting:
            available["retarget"] = [{"audience_type": name, "size": size} for name, size in sizes]
        if enable_exclusion_targeting:
            if matching_path is None:
                raise MediaDcrError.from_safe("Matching file not available as input")
            available["exclusion_targeting"] = [
                {"audience_type": name, "size": size}
                for name, size in _exclusion_targeting_sizes(ss, overlap_path, matching_path, [n for n, _ in sizes])]
    ComputeAvailableAudiencesOutput(available).store(output_dir)


def read_activated_audiences(path):
    """The "activated_audiences" of the file; none when it is missing or empty."""
    if not os.path.exists(path) or os.path.getsize(path) == 0:
        return []
    with open(path) as activated:
        return json.load(activated).get("activated_audiences", [])


def users_to_select(reach_percent, num_users, num_in_overlap, population, audience_type):
    """How many scored users an activated lookalike audience of `reach_percent` takes."""
    logger = get_logger()
    if num_users == 0:
        logger.warning(f"There are no scored users available for audience '{audience_type}'")
    if num_in_overlap > num_users:
        raise MediaDcrError.from_safe(f"Number of audience users in overlap ({num_in_overlap}) is greater than the "
                                      f"number of users in the file ({num_users})")
    addressable = num_users if num_in_overlap == num_users else num_users - num_in_overlap
    ratio = addressable / population if population else 0
    selected = int(reach_percent / 100 / ratio * addressable) if ratio > 0 else 0
    if selected > addressable:
        logger.warning(f"Trying to select {selected} users while only {addressable} exist, "
                       f"will select all {addressable} users.")
        selected = addressable
    return selected


@with_timer_report
@timed("create_activated_audiences")
def create_activated_audiences(ss, output_dir, scored_users_dir, activated_audiences_path, timer_ref,
                               temp_dir="/scratch"):
    from pyspark.sql import functions as F

    logger = get_logger()
    results = {r.audience_type: r for r in ScoreUsersOutput.load(scored_users_dir).get_results_for_single_model()}
    lookalikes = [a for a in read_activated_audiences(activated_audiences_path) if a["activation_type"] == LOOKALIKE]
    created, seen, sorted_lists = [], set(), {}
    for ix, activated in enumerate(lookalikes):
        audience_type, reach_percent = activated["audience_type"], activated["reach"]
        if audience_type not in results:
            raise MediaDcrError.from_safe(f"No set of scored users exists for requested audience type "
                                          f"'{audience_type}'")
        tags = {"audience_type": audience_type, "reach": reach_percent}
        with timer("select_users", tags=tags) as select_timer:
            assert 0 <= reach_percent <= 100, f"Reach value '{reach_percent}' must be within [0, 100]"
            if (audience_type, reach_percent) in seen:
                continue
            seen.add((audience_type, reach_percent))
            result = results[audience_type]
            count = users_to_select(reach_percent, result.num_users, result.num_audience_users_in_overlap,
                                    result.publisher_population_size, audience_type)
            logger.debug(f"Selecting {count} users for activated audience ({audience_type}, {reach_percent})")
            if audience_type not in sorted_lists:
                scored = ss.read.parquet(os.path.join(scored_users_dir, os.path.basename(result.path)))
                sorted_lists[audience_type] = scored.orderBy(F.col("score").desc()).cache()
            with select_timer.nested("read_users", tags=tags):
                users = sorted_lists[audience_type]
                if activated["exclude_seed_audience"]:
                    users = users.filter(F.col("in_overlap") == 0)
                users = users.limit(count).select("user_id").cache()
            num_users = users.count()
            users_file = f"users_{ix}.csv"
            with select_timer.nested("write_users", tags=tags):
                write_df_as_single_file(users, os.path.join(output_dir, users_file), temp_dir)
            users.unpersist()
            created.append(CreatedAudienceUserList(audience_type, reach_percent, num_users, users_file))
    CreateActivatedAudiencesOutput(created).store(output_dir)
    for users in sorted_lists.values():
        users.unpersist()


def allowed_audiences(activated, require_is_published):
    """(lookalike (audience type, reach) pairs, retargeting types, exclusion-targeting types) that
    may be served."""
    allowed = {LOOKALIKE: set(), RETARGET: set(), EXCLUSION_TARGETING: set()}
    for entry in activated:
        if require_is_published and not entry.get("is_published", False):
            continue
        activation_type = entry["activation_type"]
        if activation_type not in allowed:
            raise MediaDcrError.from_safe(f"Unknown activation type: '{activation_type}'")
        key = (entry["audience_type"], entry["reach"]) if activation_type == LOOKALIKE else entry["audience_type"]
        allowed[activation_type].add(key)
    return allowed


def _not_available(requested_audience):
    return MediaDcrError.from_safe(f"The requested audience '{requested_audience.audience_type}' is not available")


@with_timer_report
@timed("get_activated_audience")
def get_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir, overlap_path,
                           matching_path, lookalike_audiences_config_path, output_csv_path, require_is_published,
                           timer_ref, ss, output_dir="/output", temp_dir="/scratch"):
    from .exclusion_targeting import exclusion_targeting
    from .retarget import retargeting

    logger = get_logger()
    allowed = allowed_audiences(read_activated_audiences(activated_audiences_path), require_is_published)
    activation_type = requested_audience.activation_type
    if activation_type == LOOKALIKE:
        with open(lookalike_audiences_config_path) as index_file:
            index = json.load(index_file)["activated_audiences"]
        # The list files lie in the lists' folder: a name never leads out of it.
        lists = {(a["audience_type"], a["reach"]):
                 os.path.join(lookalike_audiences_dir, os.path.basename(a["users_file"])) for a in index}
        requested = (requested_audience.audience_type, requested_audience.reach)
        logger.debug(f"Available audiences: {lists}")
        logger.debug(f"Requested LAL audience: {requested}")
        if requested not in allowed[LOOKALIKE]:
            raise _not_available(requested_audience)
        users_path = lists[requested]
        if not os.path.exists(users_path):
            raise MediaDcrError.from_safe(f"No file '{users_path}' containing the requested audience users")
        shutil.copyfile(users_path, output_csv_path)
    elif activation_type == RETARGET:
        if requested_audience.audience_type not in allowed[RETARGET]:
            raise _not_available(requested_audience)
        logger.debug(f"Exporting users for '{requested_audience.audience_type}' to '{output_csv_path}'")
        retargeting(overlap_path, output_csv_path, requested_audience.audience_type, ss, temp_dir)
    elif activation_type == EXCLUSION_TARGETING:
        if matching_path is None or not os.path.exists(matching_path):
            raise MediaDcrError.from_safe(f"No file '{matching_path}' containing the publisher users")
        if requested_audience.audience_type not in allowed[EXCLUSION_TARGETING]:
            raise _not_available(requested_audience)
        logger.debug(f"Exporting users for '{requested_audience.audience_type}' to '{output_csv_path}'")
        exclusion_targeting(overlap_path, matching_path, output_csv_path, requested_audience.audience_type, ss,
                            temp_dir)
    else:
        raise MediaDcrError.from_safe(f"Unknown activation type: '{activation_type}'")
