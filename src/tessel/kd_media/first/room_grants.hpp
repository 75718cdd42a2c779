#pragma once

#include <vector>

#include "tessel/media/room_context.hpp"

namespace tessel::kd_media {

// The room's role grants after those of the debug copies, for the room's `features`, in grant order.
std::vector<media::RolePermissionGrant> kd_media_v0_grants(const std::vector<std::string>& features);

}  // namespace tessel::kd_media
