"""Audience activation: the available lookalike and retarget audiences, the activated lookalike
audiences cut from the scored users, and the user list of one requested audience. Lookalike
audiences are sized on the addressable audience, the scored users outside the seed audience, and
each activated one says whether it leaves the seed audience out."""

from .helper import (ADDRESSABLE_AUDIENCE_BUILD, AvailableAudience, CreatedAudienceUserList, RequestedAudience,
                     activation_entry_points, load_available_audiences, load_created_audiences,
                     persist_available_audiences, persist_created_audiences)

__all__ = ["AvailableAudience", "CreatedAudienceUserList", "RequestedAudience", "compute_available_audiences",
           "create_activated_audiences", "get_activated_audience", "load_available_audiences",
           "load_created_audiences", "persist_available_audiences", "persist_created_audiences"]

compute_available_audiences, create_activated_audiences, get_activated_audience = activation_entry_points(
    ADDRESSABLE_AUDIENCE_BUILD)
