/*
 * Turns a participant's roles into one user permission element and adds it to the room. Role
 * permissions are collected after the base ones and pushed as one element; a second pass over the
 * same roles then finds that element by email and extends it with the validation permissions of
 * owned tables. Those therefore come after the permissions of every role.
 */
#include "tessel/data_science/v4/participant_permissions.hpp"

#include <utility>
#include <variant>

#include "tessel/data_science/shared/node_not_found.hpp"
#include "tessel/data_science/shared/user_permissions.hpp"
#include "tessel/data_science/v4/node_ids.hpp"
#include "tessel/error.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::data_science::v4 {
namespace {

void add_compute_permissions(std::vector<messages::Permission>& permissions, const std::string& target) {
  permissions.push_back({messages::ExecuteComputePermission{target}});
  permissions.push_back({messages::RetrieveComputeResultPermission{target}});
}

// Same two permissions as add_compute_permissions but in the opposite order, so swapping one
// helper for the other changes the compiled list. The target is copied first and moved last.
void add_result_then_execute(std::vector<messages::Permission>& permissions, std::string target) {
  permissions.push_back({messages::RetrieveComputeResultPermission{target}});
  permissions.push_back({messages::ExecuteComputePermission{std::move(target)}});
}

// An unknown id gives false instead of an error.
bool is_table_leaf(const NodeMap<2>& nodes, const std::string& id) {
  const auto found = nodes.find(id);
  if (found == nodes.end()) return false;
  const auto* leaf = std::get_if<LeafNodeV2>(&found->second.kind);
  return leaf != nullptr && std::holds_alternative<TableLeafNodeV2>(leaf->kind);
}

// Searches from the back, so if one email has several elements, the most recently added one is
// returned.
messages::UserPermission* last_user_permission(Elements& elements, const std::string& email) {
  for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
    auto* permission = std::get_if<messages::UserPermission>(&element->element);
    if (permission != nullptr && permission->email == email) return permission;
  }
  return nullptr;
}

}  // namespace

void build_user_permission_element_v4(Participant participant, std::vector<messages::Permission> base,
                                      Elements& elements, const NodeMap<2>& nodes) {
  std::vector<messages::Permission> permissions = std::move(base);
  for (const ParticipantPermission& role : participant.permissions) {
    if (const auto* owner = std::get_if<DataOwnerPermission>(&role)) {
      // The owner of a raw leaf "r" gets all three permissions on "r". For a table "t" the upload
      // permission is on "t_leaf", while execute and retrieve are on its validation node.
      std::optional<std::string> leaf_id = build_data_owner_leaf_id_v4(owner->node_id, nodes);
      // Naming a computation node as owned data ends here too, with the same error as an unknown
      // id.
      if (!leaf_id) throw CompileError(format_no_node_found_error(owner->node_id));
      permissions.push_back({messages::LeafCrudPermission{std::move(*leaf_id)}});
      // The find cannot miss, because a leaf id was returned for the same node id just above.
      add_compute_permissions(permissions, permission_target_for_node_v4(nodes.find(owner->node_id)->second));
    } else if (const auto* analyst = std::get_if<AnalystPermission>(&role)) {
      add_compute_permissions(permissions, permission_target_for_node_v4(require_node_v4(nodes, analyst->node_id)));
    } else {
      // Reached by any role that is neither data owner nor analyst; it is tied to no node.
      permissions.push_back({messages::UpdateDataRoomStatusPermission{}});
    }
  }
  // The element is pushed only after all roles resolved, so a failed lookup above leaves
  // `elements` unchanged. It must be in place before the next call, which searches for it.
  elements.push_back(user_permission_element(participant.user, std::move(permissions)));
  add_validation_permissions_v4(participant, elements, nodes);
}

// Does nothing if the user has no element yet. The pointer stays valid through the loop because
// only the element's own permission list grows, not `elements`.
void add_validation_permissions_v4(const Participant& participant, Elements& elements, const NodeMap<2>& nodes) {
  messages::UserPermission* element = last_user_permission(elements, participant.user);
  if (element == nullptr) return;
  for (const ParticipantPermission& role : participant.permissions) {
    const auto* owner = std::get_if<DataOwnerPermission>(&role);
    if (owner == nullptr || !is_table_leaf(nodes, owner->node_id)) continue;
    // Each owned table adds four permissions: result and execute for the check node, then the same
    // pair for the validation report.
    add_result_then_execute(element->permissions, validation::table_node_id(owner->node_id, validation::check_suffix));
    add_result_then_execute(element->permissions, validation::format_validation_report_node_id(owner->node_id));
  }
}

}  // namespace tessel::data_science::v4
