#pragma once

#include <vector>

#include "tessel/media/room_context.hpp"
#include "tessel/media/room_graph.hpp"
#include "tessel/media_insights/room/room_conditions.hpp"
#include "tessel/media_insights/room/room_version.hpp"

namespace tessel::media_insights {

// The computations of a media insights room after the ingestion, declared once for every
// version: the conditions read the room's features and the columns of the version's row.
using MediaInsightsGraphNode = media::GraphNodeOn<MediaInsightsGraphFacts>;

// In the room's order.
const std::vector<MediaInsightsGraphNode>& media_insights_computations();

// Appends every element of the room but the user permissions, in the room's order, and fills
// the four role permission lists. Throws CompileError for an attestation specification that
// does not decode.
void build_media_insights_nodes(media::RoomContext& context, const MediaInsightsRoomVersion& version);

}  // namespace tessel::media_insights
