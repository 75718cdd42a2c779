"""Audience activation: the available retarget, lookalike and exclusion-targeting audiences (one list
per activation type, the lookalike reach levels rated on the model's ROC curve), the activated
lookalike audiences cut from the scored users of the single scored model type, and the user list of
one requested audience."""

import dataclasses

from .helper import (ADDRESSABLE_AUDIENCE_BUILD, AVAILABLE_AUDIENCES_FILE, CREATED_AUDIENCES_FILE,
                     CreatedAudienceUserList, RequestedAudience, StoredDocument, activation_entry_points,
                     list_audiences_by_activation_type, serve_activated_audience)
from .score_users import ScoreUsersOutput
from .timing import timed, with_timer_report

__all__ = ["ComputeAvailableAudiencesOutput", "CreateActivatedAudiencesOutput", "CreatedAudienceUserList",
           "RequestedAudience", "compute_available_audiences", "create_activated_audiences", "get_activated_audience"]

BUILD = dataclasses.replace(ADDRESSABLE_AUDIENCE_BUILD, offers_exclusion_targeting=True,
                            scored_entries=lambda d: ScoreUsersOutput.load(d).get_results_for_single_model())

_, create_activated_audiences, _ = activation_entry_points(BUILD)


class ComputeAvailableAudiencesOutput(StoredDocument):
    """available_audiences.json: {"available_audiences": {"retarget": [...], "lookalike": [...],
    "exclusion_targeting": [...]}}."""
    file_name, key = AVAILABLE_AUDIENCES_FILE, "available_audiences"


class CreateActivatedAudiencesOutput(StoredDocument):
    """activated_audience_users.json: {"activated_audiences": [CreatedAudienceUserList, ...]}."""
    file_name, key, indent = CREATED_AUDIENCES_FILE, "activated_audiences", 2


@with_timer_report
@timed("compute_available_audiences")
def compute_available_audiences(*, output_dir, scored_users_dir, overlap_path, matching_path, enable_lookalike,
                                enable_retargeting, enable_exclusion_targeting, timer_ref=None):
    """Writes available_audiences.json: the retarget, lookalike and exclusion-targeting audiences."""
    ComputeAvailableAudiencesOutput(list_audiences_by_activation_type(
        output_dir, scored_users_dir, overlap_path, matching_path, enable_lookalike, enable_retargeting,
        enable_exclusion_targeting, BUILD)).store(output_dir)


@with_timer_report
@timed("get_activated_audience")
def get_activated_audience(*, requested_audience, activated_audiences_path, lookalike_audiences_dir, overlap_db_path,
                           matching_db_path, lookalike_audiences_config_path, output_csv_path, output_dir,
                           require_is_published, timer_ref=None):
    """Writes the requested audience's users to `output_csv_path` when the activated audiences file
    lists it, as published when `require_is_published`."""
    serve_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir, overlap_db_path,
                             lookalike_audiences_config_path, output_csv_path, output_dir, BUILD,
                             require_is_published=require_is_published, matching_db_path=matching_db_path)
