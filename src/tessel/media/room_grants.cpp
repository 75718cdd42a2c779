#include "tessel/media/room_grants.hpp"

#include <string>

#include "tessel/feature/compute_permissions.hpp"

namespace tessel::media {
void grant(RolePermissions& lists, const messages::Permission& permission, Roles roles) {
  if (roles.has(Role::Advertiser)) lists.advertiser.push_back(permission);
  if (roles.has(Role::Publisher)) lists.publisher.push_back(permission);
  if (roles.has(Role::Observer)) lists.observer.push_back(permission);
  if (roles.has(Role::Agency)) lists.agency.push_back(permission);
  if (roles.has(Role::DataPartner)) lists.data_partner.push_back(permission);
  if (roles.has(Role::ModelQuality)) lists.model_quality.push_back(permission);
}

void grant(RolePermissions& lists, GrantKind kind, std::string_view node, Roles roles) {
  const std::string name(node);
  switch (kind) {
    case GrantKind::RetrieveDataRoom:
      return grant(lists, {messages::RetrieveDataRoomPermission{}}, roles);
    case GrantKind::RetrievePublishedDatasets:
      return grant(lists, {messages::RetrievePublishedDatasetsPermission{}}, roles);
    case GrantKind::UpdateDataRoomStatus:
      return grant(lists, {messages::UpdateDataRoomStatusPermission{}}, roles);
    case GrantKind::RetrieveAuditLog:
      return grant(lists, {messages::RetrieveAuditLogPermission{}}, roles);
    case GrantKind::ExecuteDevelopmentCompute:
      return grant(lists, {messages::ExecuteDevelopmentComputePermission{}}, roles);
    case GrantKind::Execute:
      return grant(lists, feature::new_execute_compute_permission(name), roles);
    case GrantKind::Result:
      return grant(lists, feature::new_retrieve_compute_result_permission(name), roles);
    case GrantKind::Run:
      grant(lists, feature::new_execute_compute_permission(name), roles);
      return grant(lists, feature::new_retrieve_compute_result_permission(name), roles);
    case GrantKind::Leaf:
      return grant(lists, feature::new_leaf_crud_permission(name), roles);
  }
}

}  // namespace tessel::media
