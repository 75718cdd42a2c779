#pragma once

#include <string>
#include <string_view>

#include "tessel/kd_media/v2/room_version.hpp"
#include "tessel/media/room_context.hpp"

namespace tessel::kd_media {

// Appends every element of a second-generation room but the user permissions, in the room's
// order, with `package_archive` as the analytics package, and queues the roles' permissions.
// Throws CompileError for an attestation specification that does not decode.
void build_second_generation_node_graph(media::RoomContext& context, const KdMediaSecondGenerationVersion& version,
                                        std::string_view package_archive);

}  // namespace tessel::kd_media
