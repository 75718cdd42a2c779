#include "tessel/kd_media/first/room_grants.hpp"

#include <string>

#include "tessel/feature/media_features.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::kd_media {
namespace {

using media::execute_permission;
using media::grant;
using media::leaf_permission;
using media::result_permission;
using media::RolePermissionGrant;

// Execute and retrieve-result on `node` for the roles of each.
void add_run_and_read(std::vector<RolePermissionGrant>& grants, const std::string& node, std::string_view run_roles,
                      std::string_view read_roles) {
  grants.push_back(grant(execute_permission(node), run_roles));
  grants.push_back(grant(result_permission(node), read_roles));
}

}  // namespace

std::vector<RolePermissionGrant> kd_media_v0_grants(const std::vector<std::string>& features) {
  const bool lookalike = feature::has_enable_lookalike_audiences_feature(features);
  const bool audiences = lookalike || feature::has_enable_remarketing_feature(features) ||
                         feature::has_enable_rule_based_audiences_feature(features);
  const bool download = feature::has_enable_advertiser_audience_download_feature(features);
  const bool debug = feature::has_enable_debug_mode_feature(features);
  // The audiences dataset's owner: the data partner in rooms with data partners, else the advertiser.
  const std::string_view owner = feature::has_enable_data_partner_feature(features) ? "d" : "a";

  std::vector<RolePermissionGrant> grants{grant({messages::RetrieveDataRoomPermission{}}, "apogd"),
                                          grant({messages::UpdateDataRoomStatusPermission{}}, "apg"),
                                          grant({messages::RetrievePublishedDatasetsPermission{}}, "apogd")};
  add_run_and_read(grants, "compute_overlap_statistics", "apogd", "apogd");
  for (const char* leaf : {"matching", "segments", "demographics", "embeddings"}) {
    grants.push_back(grant(leaf_permission(leaf), "p"));
  }
  grants.push_back(grant({messages::RetrieveAuditLogPermission{}}, "apogd"));
  grants.push_back(grant({messages::ExecuteDevelopmentComputePermission{}}, download ? "apg" : "p"));
  add_run_and_read(grants, "ingest_audiences_report", owner, owner);
  add_run_and_read(grants, validation::format_validation_report_node_id("audiences"), owner, owner);
  grants.push_back(grant(leaf_permission("audiences"), owner));
  if (feature::has_enable_insights_feature(features)) add_run_and_read(grants, "compute_insights", "apogd", "apog");
  if (lookalike) {
    add_run_and_read(grants, "run_create_audience_user_list_lal", "ag", "ag");
    add_run_and_read(grants, "estimate_audience_size_for_publisher_lal", "p", "p");
    add_run_and_read(grants, "estimate_audience_size_for_advertiser_lal", "aog", "aog");
    add_run_and_read(grants, "get_audience_user_list_for_publisher_lal", "p", "p");
    add_run_and_read(grants, "get_lookalike_audience_statistics_id", "apg", "apg");
    if (download) add_run_and_read(grants, "get_audience_user_list_for_advertiser_lal", "ag", "ag");
  }
  if (audiences) {
    add_run_and_read(grants, "get_audiences_for_publisher", "p", "p");
    add_run_and_read(grants, "get_audience_user_list_for_publisher", "p", "p");
    add_run_and_read(grants, "estimate_audience_size_for_publisher", "p", "p");
    add_run_and_read(grants, "get_audiences_for_advertiser", "aogd", "aog");
    grants.push_back(grant(leaf_permission("audiences.json"), "ag"));
    add_run_and_read(grants, "run_create_audience_user_list", "ag", "ag");
    add_run_and_read(grants, "estimate_audience_size_for_advertiser", "aog", "aog");
    add_run_and_read(grants, "get_data_attributes", "ag", "ag");
    if (download) add_run_and_read(grants, "get_audience_user_list_for_advertiser", "ag", "ag");
  }
  if (feature::has_lookalike_audiences_model_performance_evaluation_feature(features)) {
    const std::string_view roles = debug ? "apogdm" : "m";
    add_run_and_read(grants, "retrieve_model_quality_report", roles, roles);
    grants.push_back(grant({messages::RetrieveDataRoomPermission{}}, roles));
    grants.push_back(grant({messages::RetrievePublishedDatasetsPermission{}}, roles));
  }
  return grants;
}

}  // namespace tessel::kd_media
