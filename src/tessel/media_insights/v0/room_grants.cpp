#include "tessel/media_insights/v0/room_grants.hpp"

#include <utility>
#include <vector>

#include "tessel/feature/compute_permissions.hpp"
#include "tessel/media_insights/v0/room_version.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::media_insights {

messages::Permission execute_permission(const std::string& node) {
  return feature::new_execute_compute_permission(node);
}

messages::Permission result_permission(const std::string& node) {
  return feature::new_retrieve_compute_result_permission(node);
}

messages::Permission leaf_permission(const std::string& leaf) { return feature::new_leaf_crud_permission(leaf); }

RolePermissionGrant grant(messages::Permission permission, std::string_view roles) {
  const auto has = [&](char role) { return roles.find(role) != std::string_view::npos; };
  return {.permission = std::move(permission),
          .advertiser = has('a'),
          .publisher = has('p'),
          .observer = has('o'),
          .agency = has('g'),
          .data_partner = has('d'),
          .model_quality = has('m')};
}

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
