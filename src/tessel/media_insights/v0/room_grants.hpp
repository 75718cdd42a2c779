#pragma once

#include <string>
#include <string_view>

#include "tessel/media_insights/v0/room_context.hpp"
#include "tessel/messages/user_permission.hpp"

// The pieces of the rooms' grant tables.
namespace tessel::media_insights {

messages::Permission execute_permission(const std::string& node);
messages::Permission result_permission(const std::string& node);
messages::Permission leaf_permission(const std::string& leaf);

// `permission` to the roles that `roles` names by letter: "a" advertiser, "p" publisher,
// "o" observer, "g" agency, "d" data partner, "m" model-quality participant.
RolePermissionGrant grant(messages::Permission permission, std::string_view roles);

}  // namespace tessel::media_insights
