#pragma once

#include "tessel/lookalike_media/v0/room_version.hpp"

namespace tessel::lookalike_media {

// Build 0.3.0 of the package; the grants of v1; the audiences and the matching ids ingested
// apart, with the audiences report; the audiences validated without a uniqueness rule.
inline constexpr LookalikeMediaRoomVersion lookalike_media_room_v2{.package_edition = "lookalike_media_v2",
                                                                   .archive_mount = "lumq_media_dcr-0.3.0.tar.gz",
                                                                   .scripts_folder = "lookalike_media/v2/",
                                                                   .audience_sizes_runners = "apog",
                                                                   .activated_audiences_editors = "ag",
                                                                   .separate_audiences_ingestion = true,
                                                                   .unique_audience_rows = false};

}  // namespace tessel::lookalike_media
