"""Audience activation: the available lookalike and retarget audiences, the activated lookalike
audiences cut from the scored users, and the user list of one requested audience. Lookalike
audiences are sized on all scored users."""

from .helper import (ActivationBuild, AvailableAudience, CreatedAudienceUserList, RequestedAudience,
                     activation_entry_points, load_available_audiences, load_created_audiences,
                     persist_available_audiences, persist_created_audiences)

__all__ = ["AvailableAudience", "CreatedAudienceUserList", "RequestedAudience", "compute_available_audiences",
           "create_activated_audiences", "get_activated_audience", "load_available_audiences",
           "load_created_audiences", "persist_available_audiences", "persist_created_audiences"]

BUILD = ActivationBuild(offered_size=lambda entry: entry["num_users"], selectable_size=lambda entry: entry["num_users"],
                        excludes_seed=lambda activated: False, absent_file_is_empty=False)

compute_available_audiences, create_activated_audiences, get_activated_audience = activation_entry_points(BUILD)
