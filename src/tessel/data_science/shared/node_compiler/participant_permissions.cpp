/*
 * Turns a participant's roles into the permission list of one user permission element and appends
 * that element to the room. The roles are first matched to their nodes, giving a list parallel to
 * participant.permissions that the size estimate and both later passes index together. The
 * permissions given as `base` come first, then those of each role in role order, with the table
 * validation ones either right after their owner role or gathered at the end. A role whose node
 * cannot be resolved throws before the element is appended, so `elements` then stays as it was.
 */
#include "tessel/data_science/shared/node_compiler/participant_permissions.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "tessel/data_science/shared/node_compiler/node_ids.hpp"
#include "tessel/data_science/shared/node_not_found.hpp"
#include "tessel/data_science/shared/user_permissions.hpp"
#include "tessel/error.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::data_science {
namespace {

// Appends the permission of kind `Kind` on `target`, made in its place in the list.
template <class Kind>
void add_permission(std::vector<messages::Permission>& permissions, std::string target) {
  permissions.emplace_back().permission.emplace<Kind>(std::move(target));
}

// Execute comes before retrieve here and the other way round in add_result_then_execute. The list
// keeps the order of the appends, so the two helpers are not interchangeable.
void add_compute_permissions(std::vector<messages::Permission>& permissions, std::string target) {
  add_permission<messages::ExecuteComputePermission>(permissions, target);
  add_permission<messages::RetrieveComputeResultPermission>(permissions, std::move(target));
}

void add_result_then_execute(std::vector<messages::Permission>& permissions, std::string target) {
  add_permission<messages::RetrieveComputeResultPermission>(permissions, target);
  add_permission<messages::ExecuteComputePermission>(permissions, std::move(target));
}

// Retrieve then execute on the table's check node, then on its report node.
void add_table_validation_permissions(std::vector<messages::Permission>& permissions, const std::string& table_id) {
  add_result_then_execute(permissions, validation::table_node_id(table_id, validation::check_suffix));
  add_result_then_execute(permissions, validation::format_validation_report_node_id(table_id));
}

template <int F>
bool is_environment(const Node<F>& node) {
  // std::holds_alternative does not compile for a type that the variant lacks, so the test is
  // built for family 9 alone and other families get a constant false.
  if constexpr (F == 9) {
    const auto* computation = std::get_if<ComputationNode<F>>(&node.kind);
    return computation != nullptr && std::holds_alternative<EnvironmentComputationNode>(computation->kind);
  } else {
    return false;
  }
}

// The node each role of `participant` names, in role order: null for a manager role and for an id of no node.
template <int F>
std::vector<const Node<F>*> role_nodes(const Participant& participant, const NodeMap<F>& nodes) {
  // The pointers refer to entries inside `nodes`, so the map must not change while the list is in
  // use.
  std::vector<const Node<F>*> found;
  found.reserve(participant.permissions.size());
  for (const ParticipantPermission& role : participant.permissions) {
    const Node<F>* node = nullptr;
    if (const auto* owner = std::get_if<DataOwnerPermission>(&role)) {
      const auto entry = nodes.find(owner->node_id);
      if (entry != nodes.end()) node = &entry->second;
    } else if (const auto* analyst = std::get_if<AnalystPermission>(&role)) {
      const auto entry = nodes.find(analyst->node_id);
      if (entry != nodes.end()) node = &entry->second;
    }
    // A null is pushed as well, so that index i here always belongs to role i.
    found.push_back(node);
  }
  return found;
}

template <int F>
bool owns_table_leaf(const ParticipantPermission& role, const Node<F>* node) {
  // An analyst role on a table leaf gives false, so only its data owner gets the validation
  // permissions.
  return node != nullptr && std::holds_alternative<DataOwnerPermission>(role) && is_table_leaf(*node);
}

// The permissions that the roles of `participant` give it (at most: a role that fails the compile counts as if it
// did not): three of a data owner role and the four validation ones of a table leaf, two of an analyst role (four on
// an environment node), one of a manager role.
template <int F>
std::size_t role_permission_count(const Participant& participant, const std::vector<const Node<F>*>& found) {
  // For an owner of a table leaf, an analyst of an ordinary node and a manager, the count is 3 +
  // 4, then 2, then 1, in all 10. It only sizes a reserve, so a wrong count would cost memory or a
  // reallocation but not change the list.
  std::size_t count = 0;
  for (std::size_t index = 0; index < found.size(); ++index) {
    const ParticipantPermission& role = participant.permissions[index];
    if (std::holds_alternative<AnalystPermission>(role)) {
      count += found[index] != nullptr && is_environment(*found[index]) ? 4 : 2;
    } else {
      count += std::holds_alternative<DataOwnerPermission>(role) ? 3 : 1;
    }
    if (owns_table_leaf(role, found[index])) count += 4;
  }
  return count;
}

}  // namespace

template <int F>
void build_user_permission_element(const Participant& participant, std::vector<messages::Permission> base,
                                   Elements& elements, const NodeMap<F>& nodes, ValidationPermissionPlace place) {
  const bool inline_validation = place == ValidationPermissionPlace::AfterEachOwnerRole;
  const std::vector<const Node<F>*> found = role_nodes(participant, nodes);
  std::vector<messages::Permission> permissions = std::move(base);
  permissions.reserve(permissions.size() + role_permission_count(participant, found));
  for (std::size_t index = 0; index < found.size(); ++index) {
    const ParticipantPermission& role = participant.permissions[index];
    const Node<F>* node = found[index];
    if (const auto* owner = std::get_if<DataOwnerPermission>(&role)) {
      // A missing node and a node for which data_owner_leaf_id yields nothing end in the same
      // error, which names the id from the role.
      std::optional<std::string> leaf_id = node == nullptr ? std::nullopt : data_owner_leaf_id(*node);
      if (!leaf_id) throw CompileError(format_no_node_found_error(owner->node_id));
      add_permission<messages::LeafCrudPermission>(permissions, std::move(*leaf_id));
      add_compute_permissions(permissions, permission_target(*node));
      if (inline_validation && is_table_leaf(*node)) add_table_validation_permissions(permissions, node->id);
    } else if (const auto* analyst = std::get_if<AnalystPermission>(&role)) {
      if (node == nullptr) throw CompileError(format_no_node_found_error(analyst->node_id));
      add_compute_permissions(permissions, permission_target(*node));
      // An environment node has a report node beside it, so the analyst gets a second execute and
      // retrieve pair on the id with the report suffix.
      if (is_environment(*node)) {
        add_compute_permissions(permissions, feature::suffixed_node_name(node->id, feature::env_report_suffix));
      }
    } else {
      // What remains is the manager role, which names no node, so its permission has no target.
      permissions.emplace_back().permission.emplace<messages::UpdateDataRoomStatusPermission>();
    }
  }
  // With owner roles on table leaves t1 and t2, inline placement gives three for t1, four
  // validation ones for t1, then the same for t2; this pass instead leaves three for t1 and three
  // for t2 first, followed by four for each. The first loop has already thrown for unresolved
  // owner roles, so none reach this point.
  if (!inline_validation) {
    for (std::size_t index = 0; index < found.size(); ++index) {
      if (owns_table_leaf(participant.permissions[index], found[index])) {
        add_table_validation_permissions(permissions, found[index]->id);
      }
    }
  }
  elements.push_back(user_permission_element(participant.user, std::move(permissions)));
}

// The template is defined in this unit, so each family that calls it needs its own line below.
#define TESSEL_PERMISSIONS(F)                                                                                   \
  template void build_user_permission_element(const Participant&, std::vector<messages::Permission>, Elements&, \
                                              const NodeMap<F>&, ValidationPermissionPlace);
TESSEL_PERMISSIONS(2)
TESSEL_PERMISSIONS(6)
TESSEL_PERMISSIONS(9)
#undef TESSEL_PERMISSIONS

}  // namespace tessel::data_science
