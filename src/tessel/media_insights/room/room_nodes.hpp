#pragma once

#include "tessel/media/room_context.hpp"
#include "tessel/media_insights/room/room_version.hpp"

namespace tessel::media_insights {

// Appends every element of the room but the user permissions, in the room's order, and fills
// the four role permission lists. Throws CompileError for an attestation specification that
// does not decode.
void build_media_insights_nodes(media::RoomContext& context, const MediaInsightsRoomVersion& version);

}  // namespace tessel::media_insights
