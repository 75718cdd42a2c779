#pragma once

#include <vector>

#include "tessel/media/room_context.hpp"
#include "tessel/media_insights/shared/room_features.hpp"

// The media::grant tables of the rooms from v2 on, which have data partners.
namespace tessel::media_insights {

// The grants of a v2 or later room whose model-quality report is granted by `model_quality`.
std::vector<media::RolePermissionGrant> media_insights_grants_from_v2(
    const MediaInsightsRoomFeatures& features, std::vector<media::RolePermissionGrant> model_quality);

// v2 rooms media::grant the model-quality report to the participants.
std::vector<media::RolePermissionGrant> media_insights_grants_v2(const MediaInsightsRoomFeatures& features);

// The grants of v2, the model-quality report going to the platform's participant alone (v3 on).
std::vector<media::RolePermissionGrant> media_insights_grants_v3(const MediaInsightsRoomFeatures& features);

}  // namespace tessel::media_insights
