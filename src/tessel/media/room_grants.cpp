#include "tessel/media/room_grants.hpp"

#include <utility>

#include "tessel/feature/compute_permissions.hpp"

namespace tessel::media {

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

}  // namespace tessel::media
