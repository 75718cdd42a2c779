#include <vector>

#include "tessel/media/room_grants.hpp"
#include "tessel/media_insights/shared/room_version.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::media_insights {

using media::execute_permission;
using media::grant;
using media::leaf_permission;
using media::result_permission;
using media::RolePermissionGrant;

std::vector<RolePermissionGrant> media_insights_grants_v0(const MediaInsightsRoomFeatures& features) {
  const std::string report = validation::format_validation_report_node_id("audiences");
  std::vector<RolePermissionGrant> grants{grant({messages::RetrieveDataRoomPermission{}}, "apog"),
                                          grant({messages::RetrievePublishedDatasetsPermission{}}, "apog"),
                                          grant({messages::UpdateDataRoomStatusPermission{}}, "apg"),
                                          grant(execute_permission("compute_overlap_statistics"), "apog"),
                                          grant(result_permission("compute_overlap_statistics"), "apog"),
                                          grant(leaf_permission("audiences"), "a"),
                                          grant(execute_permission(report), "a"),
                                          grant(result_permission(report), "a"),
                                          grant(leaf_permission("matching"), "p"),
                                          grant(leaf_permission("segments"), "p"),
                                          grant(leaf_permission("demographics"), "p"),
                                          grant(leaf_permission("embeddings"), "p"),
                                          grant(execute_permission("ingest_audiences_report"), "ag"),
                                          grant(result_permission("ingest_audiences_report"), "ag"),
                                          grant({messages::RetrieveAuditLogPermission{}}, "apog"),
                                          grant({messages::ExecuteDevelopmentComputePermission{}}, "p")};
  if (features.insights) {
    grants.insert(grants.end(), {grant(execute_permission("compute_insights"), "apog"),
                                 grant(result_permission("compute_insights"), "apog")});
  }
  if (features.activation()) {
    grants.insert(grants.end(), {grant(execute_permission("get_audiences_for_publisher"), "p"),
                                 grant(result_permission("get_audiences_for_publisher"), "p"),
                                 grant(leaf_permission("activated_audiences.json"), "ag"),
                                 grant(execute_permission("compute_available_audiences"), "apog"),
                                 grant(result_permission("compute_available_audiences"), "ag"),
                                 grant(execute_permission("get_audiences_for_advertiser"), "ag"),
                                 grant(result_permission("get_audiences_for_advertiser"), "ag"),
                                 grant(execute_permission("get_audience_user_list"), "p"),
                                 grant(result_permission("get_audience_user_list"), "p")});
  }
  if (features.model_quality) {
    grants.insert(grants.end(), {grant(execute_permission("retrieve_model_quality_report"), "apog"),
                                 grant(result_permission("retrieve_model_quality_report"), "apog")});
  }
  return grants;
}

}  // namespace tessel::media_insights
