/*
 * Builds the permissions on companion nodes and marks which roles receive each one. Both public
 * builders first collect a flat list of permissions, then pass it through to_participants, which
 * keeps its order and sets the same role flags on every entry.
 */
#include "tessel/kd_media/data_room/permission_grants.hpp"

#include <string>
#include <utility>

#include "tessel/feature/compute_permissions.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::kd_media {
namespace {

// Each permission for the advertisers, publishers, observers, agencies and data partners.
std::vector<NodePermissionGrant> to_participants(std::vector<messages::Permission> permissions) {
  std::vector<NodePermissionGrant> grants;
  grants.reserve(permissions.size());
  for (messages::Permission& permission : permissions) {
    // model_quality_participant is not named here, so it keeps its default of false.
    grants.push_back({.permission = std::move(permission),
                      .advertisers = true,
                      .publishers = true,
                      .observers = true,
                      .agencies = true,
                      .data_partners = true});
  }
  return grants;
}

}  // namespace

std::vector<NodePermissionGrant> build_log_and_timer_report_grants(std::string_view node_name) {
  return to_participants(feature::build_log_and_timer_report_entries(node_name));
}

std::vector<NodePermissionGrant> build_validation_and_validation_log_grants(std::string_view dataset) {
  std::vector<messages::Permission> permissions;
  // Two suffixes with two permissions each give four grants: for the dataset "matching", execute
  // then retrieve-result on "matching_validation", then the same pair on
  // "matching_validation_log".
  for (std::string_view suffix : {validation::validation_suffix, validation::log_suffix}) {
    const std::string node = feature::suffixed_node_name(dataset, suffix);
    permissions.push_back(feature::new_execute_compute_permission(node));
    permissions.push_back(feature::new_retrieve_compute_result_permission(node));
  }
  return to_participants(std::move(permissions));
}

}  // namespace tessel::kd_media
