#include "tessel/media_insights/v0/room_grants.hpp"
#include "tessel/media_insights/v2/room_grants.hpp"
#include "tessel/media_insights/v3/room_version.hpp"

namespace tessel::media_insights {

std::vector<RolePermissionGrant> media_insights_grants_v3(const MediaInsightsRoomFeatures& features) {
  return media_insights_grants_from_v2(features, {grant(execute_permission("retrieve_model_quality_report"), "m"),
                                                  grant(result_permission("retrieve_model_quality_report"), "m"),
                                                  grant({messages::RetrieveDataRoomPermission{}}, "m"),
                                                  grant({messages::RetrievePublishedDatasetsPermission{}}, "m")});
}

}  // namespace tessel::media_insights
