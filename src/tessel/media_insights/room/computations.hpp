#pragma once

#include <vector>

#include "tessel/media/room_graph.hpp"
#include "tessel/media_insights/room/room_conditions.hpp"

// The computations of a media insights room after the ingestion, declared once for every
// version: the conditions read the room's features and the columns of the version's row.
namespace tessel::media_insights {

using MediaInsightsGraphNode = media::GraphNodeOn<MediaInsightsGraphFacts>;

// In the room's order.
const std::vector<MediaInsightsGraphNode>& media_insights_computations();

}  // namespace tessel::media_insights
