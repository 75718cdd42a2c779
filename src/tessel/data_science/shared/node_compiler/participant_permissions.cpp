#include "tessel/data_science/shared/node_compiler/participant_permissions.hpp"

#include <algorithm>
#include <cstddef>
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

void add_compute_permissions(std::vector<messages::Permission>& permissions, const std::string& target) {
  permissions.push_back({messages::ExecuteComputePermission{target}});
  permissions.push_back({messages::RetrieveComputeResultPermission{target}});
}

void add_result_then_execute(std::vector<messages::Permission>& permissions, std::string target) {
  permissions.push_back({messages::RetrieveComputeResultPermission{target}});
  permissions.push_back({messages::ExecuteComputePermission{std::move(target)}});
}

// Retrieve then execute on the table's check node, then on its report node.
void add_table_validation_permissions(std::vector<messages::Permission>& permissions, const std::string& table_id) {
  add_result_then_execute(permissions, validation::table_node_id(table_id, validation::check_suffix));
  add_result_then_execute(permissions, validation::format_validation_report_node_id(table_id));
}

template <int F>
bool is_environment(const Node<F>& node) {
  if constexpr (F == 9) {
    const auto* computation = std::get_if<ComputationNode<F>>(&node.kind);
    return computation != nullptr && std::holds_alternative<EnvironmentComputationNode>(computation->kind);
  } else {
    return false;
  }
}

template <int F>
bool names_table_leaf(const NodeMap<F>& nodes, const std::string& id) {
  const auto found = nodes.find(id);
  return found != nodes.end() && is_table_leaf(found->second);
}

// The permissions add_validation_permissions gives `participant`: four for each data owner role on a table leaf.
template <int F>
std::size_t validation_permission_count(const Participant& participant, const NodeMap<F>& nodes) {
  return 4 * static_cast<std::size_t>(
                 std::ranges::count_if(participant.permissions, [&](const ParticipantPermission& role) {
                   const auto* owner = std::get_if<DataOwnerPermission>(&role);
                   return owner != nullptr && names_table_leaf(nodes, owner->node_id);
                 }));
}

// The permissions that the roles of `participant` give it in build_user_permission_element (at most: a role that
// fails the compile counts as if it did not): three of a data owner role (and the four validation ones when they
// follow it), two of an analyst role (four on an environment node), one of a manager role.
template <int F>
std::size_t role_permission_count(const Participant& participant, const NodeMap<F>& nodes, bool inline_validation) {
  std::size_t count = inline_validation ? validation_permission_count(participant, nodes) : 0;
  for (const ParticipantPermission& role : participant.permissions) {
    if (const auto* analyst = std::get_if<AnalystPermission>(&role)) {
      const auto found = nodes.find(analyst->node_id);
      count += found != nodes.end() && is_environment(found->second) ? 4 : 2;
    } else {
      count += std::holds_alternative<DataOwnerPermission>(role) ? 3 : 1;
    }
  }
  return count;
}

messages::UserPermission* last_user_permission(Elements& elements, const std::string& email) {
  for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
    auto* permission = std::get_if<messages::UserPermission>(&element->element);
    if (permission != nullptr && permission->email == email) return permission;
  }
  return nullptr;
}

}  // namespace

template <int F>
void build_user_permission_element(const Participant& participant, std::vector<messages::Permission> base,
                                   Elements& elements, const NodeMap<F>& nodes, ValidationPermissionPlace place) {
  const bool inline_validation = place == ValidationPermissionPlace::AfterEachOwnerRole;
  std::vector<messages::Permission> permissions = std::move(base);
  permissions.reserve(permissions.size() + role_permission_count(participant, nodes, inline_validation));
  for (const ParticipantPermission& role : participant.permissions) {
    if (const auto* owner = std::get_if<DataOwnerPermission>(&role)) {
      std::optional<std::string> leaf_id = data_owner_leaf_id(owner->node_id, nodes);
      if (!leaf_id) throw CompileError(format_no_node_found_error(owner->node_id));
      permissions.push_back({messages::LeafCrudPermission{std::move(*leaf_id)}});
      const Node<F>& node = nodes.find(owner->node_id)->second;
      add_compute_permissions(permissions, permission_target(node));
      if (inline_validation && is_table_leaf(node)) add_table_validation_permissions(permissions, node.id);
    } else if (const auto* analyst = std::get_if<AnalystPermission>(&role)) {
      const Node<F>& node = require_node(nodes, analyst->node_id);
      add_compute_permissions(permissions, permission_target(node));
      if (is_environment(node)) {
        add_compute_permissions(permissions, feature::suffixed_node_name(node.id, feature::env_report_suffix));
      }
    } else {
      permissions.push_back({messages::UpdateDataRoomStatusPermission{}});
    }
  }
  elements.push_back(user_permission_element(participant.user, std::move(permissions)));
  if (!inline_validation) add_validation_permissions(participant, elements, nodes);
}

template <int F>
void add_validation_permissions(const Participant& participant, Elements& elements, const NodeMap<F>& nodes) {
  messages::UserPermission* element = last_user_permission(elements, participant.user);
  if (element == nullptr) return;
  element->permissions.reserve(element->permissions.size() + validation_permission_count(participant, nodes));
  for (const ParticipantPermission& role : participant.permissions) {
    const auto* owner = std::get_if<DataOwnerPermission>(&role);
    if (owner == nullptr || !names_table_leaf(nodes, owner->node_id)) continue;
    add_table_validation_permissions(element->permissions, owner->node_id);
  }
}

#define TESSEL_PERMISSIONS(F)                                                                                   \
  template void build_user_permission_element(const Participant&, std::vector<messages::Permission>, Elements&, \
                                              const NodeMap<F>&, ValidationPermissionPlace);                    \
  template void add_validation_permissions(const Participant&, Elements&, const NodeMap<F>&);
TESSEL_PERMISSIONS(2)
TESSEL_PERMISSIONS(6)
TESSEL_PERMISSIONS(9)
#undef TESSEL_PERMISSIONS

}  // namespace tessel::data_science
