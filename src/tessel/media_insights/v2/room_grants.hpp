#pragma once

#include <span>

#include "tessel/media_insights/room/room_version.hpp"

namespace tessel::media_insights {

// The grant table of the rooms from v2 on, which have data partners; from the switch
// ModelQualityParticipant the model-quality report goes to the platform's participant alone.
std::span<const MediaInsightsGrantRow> media_insights_grants_v2();

}  // namespace tessel::media_insights
