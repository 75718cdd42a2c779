#pragma once

#include <string>
#include <string_view>

#include "tessel/media/room_context.hpp"
#include "tessel/messages/user_permission.hpp"

// The pieces of the media rooms' grant tables.
namespace tessel::media {

messages::Permission execute_permission(const std::string& node);
messages::Permission result_permission(const std::string& node);
messages::Permission leaf_permission(const std::string& leaf);

// `permission` to the roles that `roles` names by letter: "a" advertiser, "p" publisher,
// "o" observer, "g" agency, "d" data partner, "m" model-quality participant.
RolePermissionGrant grant(messages::Permission permission, std::string_view roles);

}  // namespace tessel::media
