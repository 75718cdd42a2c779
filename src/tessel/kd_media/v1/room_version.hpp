#pragma once

#include <array>
#include <string_view>

#include "tessel/kd_media/v0/room_version.hpp"

namespace tessel::kd_media {

// v1 rooms are v0's with their own package edition and the four user list downloads that
// refuse an advertiser target when the room has no remarketing.
inline constexpr std::array<std::string_view, 2> kd_media_v1_script_folders{"kd_media/v1", "kd_media/v0"};

inline constexpr KdMediaRoomVersion kd_media_room_v1{.script_folders = kd_media_v1_script_folders,
                                                     .package_edition = "kd_media_v1",
                                                     .computations = kd_media_v0_computations,
                                                     .grants = kd_media_v0_grants};

}  // namespace tessel::kd_media
