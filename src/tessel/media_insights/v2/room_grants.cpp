#include "tessel/media_insights/v2/room_grants.hpp"

#include <string>
#include <utility>

#include "tessel/media/room_grants.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::media_insights {

using media::execute_permission;
using media::grant;
using media::leaf_permission;
using media::result_permission;
using media::RolePermissionGrant;

std::vector<RolePermissionGrant> media_insights_grants_from_v2(const MediaInsightsRoomFeatures& features,
                                                               std::vector<RolePermissionGrant> model_quality) {
  std::vector<RolePermissionGrant> grants{
      grant({messages::RetrieveDataRoomPermission{}}, "apogd"),
      grant({messages::UpdateDataRoomStatusPermission{}}, "apg"),
      grant({messages::RetrievePublishedDatasetsPermission{}}, "apogd"),
      grant(execute_permission("compute_overlap_statistics"), "apogd"),
      grant(result_permission("compute_overlap_statistics"), "apogd"),
      grant(leaf_permission("matching"), "p"),
      grant(leaf_permission("segments"), "p"),
      grant(leaf_permission("demographics"), "p"),
      grant(leaf_permission("embeddings"), "p"),
      grant({messages::RetrieveAuditLogPermission{}}, "apogd"),
      grant({messages::ExecuteDevelopmentComputePermission{}}, features.advertiser_download ? "apg" : "p")};
  // The advertiser's audiences are managed by the data partners where the room has them.
  const char* audiences_manager = features.data_partner ? "d" : "a";
  const std::string report = validation::format_validation_report_node_id("audiences");
  grants.insert(grants.end(), {grant(execute_permission("ingest_audiences_report"), audiences_manager),
                               grant(result_permission("ingest_audiences_report"), audiences_manager),
                               grant(execute_permission(report), audiences_manager),
                               grant(result_permission(report), audiences_manager),
                               grant(leaf_permission("audiences"), audiences_manager)});
  if (features.insights) {
    grants.insert(grants.end(), {grant(execute_permission("compute_insights"), "apogd"),
                                 grant(result_permission("compute_insights"), "apog")});
  }
  if (features.activation()) {
    grants.insert(grants.end(), {grant(execute_permission("get_audiences_for_publisher"), "p"),
                                 grant(result_permission("get_audiences_for_publisher"), "p"),
                                 grant(execute_permission("get_audience_user_list"), "p"),
                                 grant(result_permission("get_audience_user_list"), "p"),
                                 grant(execute_permission("compute_available_audiences"), "apogd"),
                                 grant(result_permission("compute_available_audiences"), "ag"),
                                 grant(execute_permission("get_audiences_for_advertiser"), "apogd"),
                                 grant(result_permission("get_audiences_for_advertiser"), "aog"),
                                 grant(leaf_permission("activated_audiences.json"), "ag")});
    if (features.advertiser_download) {
      grants.insert(grants.end(), {grant(execute_permission("get_audience_user_list_for_advertiser"), "ag"),
                                   grant(result_permission("get_audience_user_list_for_advertiser"), "ag")});
    }
  }
  if (features.model_quality) {
    for (RolePermissionGrant& report_grant : model_quality) grants.push_back(std::move(report_grant));
  }
  return grants;
}

std::vector<RolePermissionGrant> media_insights_grants_v2(const MediaInsightsRoomFeatures& features) {
  return media_insights_grants_from_v2(features, {grant(execute_permission("retrieve_model_quality_report"), "apogd"),
                                                  grant(result_permission("retrieve_model_quality_report"), "apog")});
}

}  // namespace tessel::media_insights
