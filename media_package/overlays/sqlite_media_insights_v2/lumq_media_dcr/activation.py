"""Audience activation: the available lookalike and retarget audiences, the activated lookalike
audiences cut from the scored users, and the user list of one requested audience. Lookalike
audiences are sized on the addressable audience, the scored users outside the seed audience; each
activated one says whether it leaves the seed audience out, and the caller of a user list says
whether the audience must be published."""

from .helper import (ADDRESSABLE_AUDIENCE_BUILD, AvailableAudience, CreatedAudienceUserList, RequestedAudience,
                     activation_entry_points, load_available_audiences, load_created_audiences,
                     persist_available_audiences, persist_created_audiences, serve_activated_audience)
from .timing import timed, with_timer_report

__all__ = ["AvailableAudience", "CreatedAudienceUserList", "RequestedAudience", "compute_available_audiences",
           "create_activated_audiences", "get_activated_audience", "load_available_audiences",
           "load_created_audiences", "persist_available_audiences", "persist_created_audiences"]

compute_available_audiences, create_activated_audiences, _ = activation_entry_points(ADDRESSABLE_AUDIENCE_BUILD)


@with_timer_report
@timed("get_activated_audience")
def get_activated_audience(*, requested_audience, activated_audiences_path, lookalike_audiences_dir, overlap_db_path,
                           lookalike_audiences_config_path, output_csv_path, output_dir, require_is_published,
                           timer_ref=None):
    """Writes the requested audience's users to `output_csv_path` when the activated audiences file
    lists it, as published when `require_is_published`."""
    serve_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir, overlap_db_path,
                             lookalike_audiences_config_path, output_csv_path, output_dir, ADDRESSABLE_AUDIENCE_BUILD,
                             require_is_published=require_is_published)
