#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/data_science/permissions/participant_permissions.hpp"
#include "tessel/data_science/permissions/user_permissions.hpp"
#include "tessel/error.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/feature/room_elements.hpp"
#include "tessel/messages/user_permission_writing.hpp"
#include "tessel/validation/node_names.hpp"

// The definitions of participant_permissions.hpp: included by the one unit of each node family
// that instantiates them (per_family/node_ids.cpp.in), and by no other unit (its helpers are in
// an unnamed namespace).
namespace tessel::data_science {
namespace {

// Where the permissions of one participant go: into a list of messages, or into a list of the parts of their names,
// which its UserPermission is written from.
struct PermissionList {
  std::vector<messages::Permission>& permissions;

  template <class Kind>
  void add(NameParts name) {
    permissions.emplace_back().permission.emplace<Kind>(Kind{name.joined()});
  }
  template <class Kind>
  void add() {
    permissions.emplace_back().permission.emplace<Kind>();
  }
};

struct PermissionPartsList {
  std::vector<messages::PermissionParts>& permissions;

  template <class Kind>
  void add(NameParts name) {
    permissions.push_back(messages::PermissionParts::of<Kind>(name.base, name.suffix));
  }
  template <class Kind>
  void add() {
    permissions.push_back(messages::PermissionParts::of<Kind>());
  }
};

template <class Sink>
void add_compute_permissions(Sink& sink, NameParts target) {
  sink.template add<messages::ExecuteComputePermission>(target);
  sink.template add<messages::RetrieveComputeResultPermission>(target);
}

template <class Sink>
void add_result_then_execute(Sink& sink, NameParts target) {
  sink.template add<messages::RetrieveComputeResultPermission>(target);
  sink.template add<messages::ExecuteComputePermission>(target);
}

// Retrieve then execute on the table's check node, then on its report node.
template <class Sink>
void add_table_validation_permissions(Sink& sink, std::string_view table_id) {
  add_result_then_execute(sink, {table_id, validation::check_suffix});
  add_result_then_execute(sink, {table_id, feature::validation_report_suffix});
}

// An analyst of an environment node also gets the permissions on its report, in every family
// whose nodes have environments.
template <int F>
bool is_environment(const Node<F>& node) {
  if constexpr (has_computation_kind<F, EnvironmentComputationNode>) {
    const auto* computation = std::get_if<ComputationNode<F>>(&node.kind);
    return computation != nullptr && std::holds_alternative<EnvironmentComputationNode>(computation->kind);
  } else {
    return false;
  }
}

// The node each role of `participant` names, in role order: null for a manager role and for an id of no node.
template <int F>
std::vector<const Node<F>*> role_nodes(const Participant& participant, const NodeMap<F>& nodes) {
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
    found.push_back(node);
  }
  return found;
}

template <int F>
bool owns_table_leaf(const ParticipantPermission& role, const Node<F>* node) {
  return node != nullptr && std::holds_alternative<DataOwnerPermission>(role) && is_table_leaf(*node);
}

// The permissions that the roles of `participant` give it (at most: a role that fails the compile counts as if it
// did not): three of a data owner role and the four validation ones of a table leaf, two of an analyst role (four on
// an environment node), one of a manager role.
template <int F>
std::size_t role_permission_count(const Participant& participant, const std::vector<const Node<F>*>& found) {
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

// Gives `sink` the permissions that the roles of `participant`, whose nodes are `found`, give it.
template <int F, class Sink>
void add_role_permissions(const Participant& participant, const std::vector<const Node<F>*>& found,
                          ValidationPermissionPlace place, Sink& sink) {
  const bool inline_validation = place == ValidationPermissionPlace::AfterEachOwnerRole;
  for (std::size_t index = 0; index < found.size(); ++index) {
    const ParticipantPermission& role = participant.permissions[index];
    const Node<F>* node = found[index];
    if (const auto* owner = std::get_if<DataOwnerPermission>(&role)) {
      const std::optional<NameParts> leaf = node == nullptr ? std::nullopt : data_owner_leaf_parts(*node);
      if (!leaf) throw CompileError(format_no_node_found_error(owner->node_id));
      sink.template add<messages::LeafCrudPermission>(*leaf);
      add_compute_permissions(sink, permission_target_parts(*node));
      if (inline_validation && is_table_leaf(*node)) add_table_validation_permissions(sink, node->id);
    } else if (const auto* analyst = std::get_if<AnalystPermission>(&role)) {
      if (node == nullptr) throw CompileError(format_no_node_found_error(analyst->node_id));
      add_compute_permissions(sink, permission_target_parts(*node));
      if (is_environment(*node)) add_compute_permissions(sink, {node->id, feature::env_report_suffix});
    } else {
      sink.template add<messages::UpdateDataRoomStatusPermission>();
    }
  }
  if (!inline_validation) {
    for (std::size_t index = 0; index < found.size(); ++index) {
      if (owns_table_leaf(participant.permissions[index], found[index])) {
        add_table_validation_permissions(sink, found[index]->id);
      }
    }
  }
}

}  // namespace

template <int F>
void build_user_permission_element(const Participant& participant, std::vector<messages::Permission> base,
                                   Elements& elements, const NodeMap<F>& nodes, ValidationPermissionPlace place) {
  const std::vector<const Node<F>*> found = role_nodes(participant, nodes);
  std::vector<messages::Permission> permissions = std::move(base);
  permissions.reserve(permissions.size() + role_permission_count(participant, found));
  PermissionList list{permissions};
  add_role_permissions(participant, found, place, list);
  elements.push_back(user_permission_element(participant.user, std::move(permissions)));
}

template <int F>
void encode_user_permission_element(const Participant& participant, const std::vector<messages::Permission>& base,
                                    messages::DataRoomEncoder& encoder, const NodeMap<F>& nodes,
                                    ValidationPermissionPlace place) {
  const std::vector<const Node<F>*> found = role_nodes(participant, nodes);
  // The parts view the nodes' ids and the base permissions, which outlive the writing.
  std::vector<messages::PermissionParts> permissions;
  permissions.reserve(base.size() + role_permission_count(participant, found));
  for (const messages::Permission& permission : base) permissions.push_back(messages::PermissionParts::of(permission));
  PermissionPartsList list{permissions};
  add_role_permissions(participant, found, place, list);
  encoder.add_user_permission(participant_element_id(participant.user), participant.user, permissions,
                              feature::authentication_method_id);
}

}  // namespace tessel::data_science
