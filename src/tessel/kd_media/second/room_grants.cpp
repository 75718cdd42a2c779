#include "tessel/kd_media/second/room_grants.hpp"

#include <string>
#include <utility>
#include <vector>

#include "tessel/feature/compute_permissions.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/kd_media/second/node_graph.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::kd_media {
namespace {

using media::RolePermissionGrant;
using messages::Permission;

// The roles of one grant, in the order advertiser, publisher, observer, agency, data partner,
// model-quality participant.
struct Roles {
  bool advertiser = false, publisher = false, observer = false, agency = false, data_partner = false,
       model_quality = false;
};

constexpr Roles publisher_only{.publisher = true};
constexpr Roles advertiser_only{.advertiser = true};
constexpr Roles data_partner_only{.data_partner = true};
constexpr Roles advertiser_and_agency{.advertiser = true, .agency = true};
constexpr Roles every_role{true, true, true, true, true, false};

RolePermissionGrant grant(Permission permission, Roles roles) {
  return {.permission = std::move(permission),
          .advertiser = roles.advertiser,
          .publisher = roles.publisher,
          .observer = roles.observer,
          .agency = roles.agency,
          .data_partner = roles.data_partner,
          .model_quality = roles.model_quality};
}

// Running `node` and fetching its result, both to `roles`.
void add_run(std::vector<RolePermissionGrant>& grants, const std::string& node, Roles roles, Roles retrieve_roles) {
  grants.push_back(grant(feature::new_execute_compute_permission(node), roles));
  grants.push_back(grant(feature::new_retrieve_compute_result_permission(node), retrieve_roles));
}

void add_run(std::vector<RolePermissionGrant>& grants, const std::string& node, Roles roles) {
  add_run(grants, node, roles, roles);
}

std::vector<RolePermissionGrant> frame_grants(const KdMediaRoomVersion& version) {
  std::vector<RolePermissionGrant> grants;
  grants.push_back(grant({messages::RetrieveDataRoomPermission{}}, every_role));
  grants.push_back(grant({messages::UpdateDataRoomStatusPermission{}}, {true, true, false, true, false, false}));
  grants.push_back(grant({messages::RetrievePublishedDatasetsPermission{}}, every_role));
  add_run(grants, "compute_overlap_statistics", every_role);
  for (const std::string dataset : {"matching", "segments", "demographics"}) {
    grants.push_back(grant(feature::new_leaf_crud_permission(dataset), publisher_only));
    add_run(grants, validation::format_validation_report_node_id(dataset), publisher_only);
    if (version.switches.has(Switch::ValidationEnvironmentPerDataset)) {
      add_run(grants, validation::format_table_validation_env_report_node_id(dataset), publisher_only);
    }
  }
  grants.push_back(grant(feature::new_leaf_crud_permission("embeddings"), publisher_only));
  grants.push_back(grant({messages::RetrieveAuditLogPermission{}}, every_role));
  if (!version.switches.has(Switch::ValidationEnvironmentPerDataset)) {
    add_run(grants, validation::format_validation_env_report_node_id(), every_role);
  }
  return grants;
}

std::vector<RolePermissionGrant> audiences_dataset_grants(const media::RoomContext& context,
                                                          const KdMediaRoomVersion& version) {
  std::vector<RolePermissionGrant> grants;
  const bool data_partners = feature::has_enable_data_partner_feature(context.features);
  const Roles provider = data_partners ? data_partner_only : advertiser_only;
  if (data_partners && version.switches.has(Switch::AudiencesIngestionReportGrants))
    add_run(grants, "ingest_audiences_report", provider);
  add_run(grants, validation::format_validation_report_node_id("audiences"), provider);
  grants.push_back(grant(feature::new_leaf_crud_permission("audiences"), provider));
  return grants;
}

std::vector<RolePermissionGrant> lookalike_grants(bool advertiser_download) {
  std::vector<RolePermissionGrant> grants;
  add_run(grants, "run_create_audience_user_list_lal", advertiser_and_agency);
  add_run(grants, "estimate_audience_size_for_publisher_lal", publisher_only);
  add_run(grants, "estimate_audience_size_for_advertiser_lal", {.advertiser = true, .observer = true, .agency = true});
  add_run(grants, "get_audience_user_list_for_publisher_lal", publisher_only);
  add_run(grants, "get_lookalike_audience_statistics_id", {.advertiser = true, .publisher = true, .agency = true});
  if (advertiser_download) add_run(grants, "get_audience_user_list_for_advertiser_lal", advertiser_and_agency);
  return grants;
}

std::vector<RolePermissionGrant> audience_grants(bool advertiser_download) {
  std::vector<RolePermissionGrant> grants;
  add_run(grants, "get_audiences_for_publisher", publisher_only);
  add_run(grants, "get_audience_user_list_for_publisher", publisher_only);
  add_run(grants, "estimate_audience_size_for_publisher", publisher_only);
  add_run(grants, "get_audiences_for_advertiser",
          {.advertiser = true, .observer = true, .agency = true, .data_partner = true},
          {.advertiser = true, .observer = true, .agency = true});
  grants.push_back(grant(feature::new_leaf_crud_permission("audiences.json"), advertiser_and_agency));
  add_run(grants, "run_create_audience_user_list", advertiser_and_agency);
  add_run(grants, "estimate_audience_size_for_advertiser", {.advertiser = true, .observer = true, .agency = true});
  add_run(grants, "get_data_attributes", advertiser_and_agency);
  if (advertiser_download) add_run(grants, "get_audience_user_list_for_advertiser", advertiser_and_agency);
  return grants;
}

// The model-quality participant's; in debug mode every role's too.
std::vector<RolePermissionGrant> model_quality_grants(bool debug) {
  Roles roles = debug ? every_role : Roles{};
  roles.model_quality = true;
  std::vector<RolePermissionGrant> grants;
  add_run(grants, "retrieve_model_quality_report", roles);
  grants.push_back(grant({messages::RetrieveDataRoomPermission{}}, roles));
  grants.push_back(grant({messages::RetrievePublishedDatasetsPermission{}}, roles));
  return grants;
}

}  // namespace

void grant_environment_report(media::RoomContext& context) {
  std::vector<RolePermissionGrant> grants;
  Roles all = every_role;
  all.model_quality = true;
  add_run(grants, feature::suffixed_node_name(room_python_environment, feature::env_report_suffix), all);
  media::grant_role_permissions(context, std::move(grants));
}

void grant_validation_copies(media::RoomContext& context) {
  std::vector<RolePermissionGrant> grants;
  for (const std::string_view dataset : {"audiences", "matching", "segments", "demographics"}) {
    for (RolePermissionGrant& copy : media::validation_copy_grants(dataset)) grants.push_back(std::move(copy));
  }
  media::grant_role_permissions(context, std::move(grants));
}

void grant_room_permissions(media::RoomContext& context, const KdMediaRoomVersion& version) {
  const std::vector<std::string>& features = context.features;
  const bool advertiser_download = feature::has_enable_advertiser_audience_download_feature(features);
  const bool lookalike = feature::has_enable_lookalike_audiences_feature(features);
  media::grant_role_permissions(context, frame_grants(version));
  const Roles developers =
      advertiser_download ? Roles{.advertiser = true, .publisher = true, .agency = true} : publisher_only;
  media::grant_role_permissions(context, {grant({messages::ExecuteDevelopmentComputePermission{}}, developers)});
  media::grant_role_permissions(context, audiences_dataset_grants(context, version));
  if (feature::has_enable_insights_feature(features)) {
    std::vector<RolePermissionGrant> grants;
    add_run(grants, "compute_insights", every_role, {true, true, true, true, false, false});
    media::grant_role_permissions(context, std::move(grants));
  }
  if (lookalike) media::grant_role_permissions(context, lookalike_grants(advertiser_download));
  if (lookalike || feature::has_enable_remarketing_feature(features) ||
      feature::has_enable_rule_based_audiences_feature(features)) {
    media::grant_role_permissions(context, audience_grants(advertiser_download));
  }
  if (feature::has_lookalike_audiences_model_performance_evaluation_feature(features)) {
    media::grant_role_permissions(context, model_quality_grants(feature::has_enable_debug_mode_feature(features)));
  }
}

}  // namespace tessel::kd_media
