"""Audience activation: the available lookalike and retarget audiences, the activated lookalike
audiences cut from the scored users, and the user list of one requested audience. Lookalike
audiences are sized on the addressable audience, the scored users outside the seed audience, and
each activated one says whether it leaves the seed audience out."""

from .error import MediaDcrError
from .helper import (ActivationBuild, AvailableAudience, CreatedAudienceUserList, RequestedAudience,
                     activation_entry_points, load_available_audiences, load_created_audiences,
                     persist_available_audiences, persist_created_audiences)

__all__ = ["AvailableAudience", "CreatedAudienceUserList", "RequestedAudience", "compute_available_audiences",
           "create_activated_audiences", "get_activated_audience", "load_available_audiences",
           "load_created_audiences", "persist_available_audiences", "persist_created_audiences"]


def _addressable_size(entry):
    return entry["num_users"] - entry["num_audience_users_in_overlap"]


def _selectable_size(entry):
    """All scored users when every one is a seed user, else the addressable audience."""
    num_users, num_seed_users = entry["num_users"], entry["num_audience_users_in_overlap"]
    if num_seed_users > num_users:
        raise MediaDcrError.from_safe(f"Number of audience users in overlap ({num_seed_users}) is greater than the "
                                      f"number of users in the file ({num_users})")
    return num_users if num_seed_users == num_users else num_users - num_seed_users


BUILD = ActivationBuild(offered_size=_addressable_size, selectable_size=_selectable_size,
                        excludes_seed=lambda activated: activated["exclude_seed_audience"], absent_file_is_empty=True)

compute_available_audiences, create_activated_audiences, get_activated_audience = activation_entry_points(BUILD)
