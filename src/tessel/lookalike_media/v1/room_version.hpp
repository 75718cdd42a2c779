#pragma once

#include "tessel/lookalike_media/v0/room_version.hpp"

namespace tessel::lookalike_media {

// Build 0.2.0 of the package; publishers and observers also run "compute_audience_sizes", and
// agencies also edit "activated_audiences.json".
inline constexpr LookalikeMediaRoomVersion lookalike_media_room_v1{.package_edition = "lookalike_media_v1",
                                                                   .archive_mount = "lumq_media_dcr-0.2.0.tar.gz",
                                                                   .scripts_folder = "lookalike_media/v1/",
                                                                   .audience_sizes_runners = "apog",
                                                                   .activated_audiences_editors = "ag"};

}  // namespace tessel::lookalike_media
