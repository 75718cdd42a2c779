/*
 * Gives the v3 room its role grants by passing the room's features and four further grants, for
 * role "m", to the builder that starts from v2.
 */
#include "tessel/media/room_grants.hpp"
#include "tessel/media_insights/v2/room_grants.hpp"

namespace tessel::media_insights {

using media::execute_permission;
using media::grant;
using media::result_permission;
using media::RolePermissionGrant;

std::vector<RolePermissionGrant> media_insights_grants_v3(const MediaInsightsRoomFeatures& features) {
  // Running the report and reading its result are separate permissions built from one name, so a
  // rename has to reach both.
  return media_insights_grants_from_v2(features, {grant(execute_permission("retrieve_model_quality_report"), "m"),
                                                  grant(result_permission("retrieve_model_quality_report"), "m"),
                                                  grant({messages::RetrieveDataRoomPermission{}}, "m"),
                                                  grant({messages::RetrievePublishedDatasetsPermission{}}, "m")});
}

}  // namespace tessel::media_insights
