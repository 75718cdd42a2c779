/*
 * Turns one grant into entries on the permission lists of the roles it names. The overload on a
 * context picks the permissions for a kind and passes them to the overload on the lists, which
 * appends a copy per role. Entries keep the order of the calls, and repeats are not filtered out.
 */
#include "tessel/media/room_grants.hpp"

#include <string>

#include "tessel/feature/compute_permissions.hpp"
#include "tessel/feature/naming.hpp"

namespace tessel::media {
namespace {

void grant_debug_copies(RolePermissions& lists, std::string_view node, Roles roles) {
  for (const messages::Permission& permission : feature::build_log_and_timer_report_entries(node)) {
    grant(lists, permission, roles);
  }
}

}  // namespace

// The tests are independent, so one call can reach several lists: Roles{Role::Advertiser,
// Role::Agency} appends to those two and leaves the other four alone.
void grant(RolePermissions& lists, const messages::Permission& permission, Roles roles) {
  if (roles.has(Role::Advertiser)) lists.advertiser.push_back(permission);
  if (roles.has(Role::Publisher)) lists.publisher.push_back(permission);
  if (roles.has(Role::Observer)) lists.observer.push_back(permission);
  if (roles.has(Role::Agency)) lists.agency.push_back(permission);
  if (roles.has(Role::DataPartner)) lists.data_partner.push_back(permission);
  if (roles.has(Role::ModelQuality)) lists.model_quality.push_back(permission);
}

void grant(RoomContext& context, GrantKind kind, std::string_view node, Roles roles) {
  RolePermissions& lists = context.permissions;
  const std::string name(node);
  // There is no default case: a new GrantKind without a case of its own would grant nothing.
  switch (kind) {
    case GrantKind::RetrieveDataRoom:
      // This kind and the next four ignore `node`, as their permissions concern the room itself.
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
    case GrantKind::DebugCopies:
      if (!node.empty()) return grant_debug_copies(lists, node, roles);
      // Covers the Python nodes recorded so far, so a row without a node must be granted after
      // those nodes are added.
      for (const std::string& python_node : context.python_node_names) grant_debug_copies(lists, python_node, roles);
      return;
    case GrantKind::Rows:
      return;  // granted by grant_rows, which has the facts
  }
}

}  // namespace tessel::media
