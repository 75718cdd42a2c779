#include "tessel/data_science/shared/node_compiler/participant_permissions.hpp"

#include <utility>
#include <variant>

#include "tessel/data_science/shared/node_not_found.hpp"
#include "tessel/data_science/shared/user_permissions.hpp"
#include "tessel/data_science/shared/node_compiler/node_ids.hpp"
#include "tessel/error.hpp"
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

template <int F>
bool names_table_leaf(const NodeMap<F>& nodes, const std::string& id) {
  const auto found = nodes.find(id);
  return found != nodes.end() && is_table_leaf(found->second);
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
void build_user_permission_element(Participant participant, std::vector<messages::Permission> base,
                                   Elements& elements, const NodeMap<F>& nodes) {
  std::vector<messages::Permission> permissions = std::move(base);
  for (const ParticipantPermission& role : participant.permissions) {
    if (const auto* owner = std::get_if<DataOwnerPermission>(&role)) {
      std::optional<std::string> leaf_id = data_owner_leaf_id(owner->node_id, nodes);
      if (!leaf_id) throw CompileError(format_no_node_found_error(owner->node_id));
      permissions.push_back({messages::LeafCrudPermission{std::move(*leaf_id)}});
      add_compute_permissions(permissions, permission_target(nodes.find(owner->node_id)->second));
    } else if (const auto* analyst = std::get_if<AnalystPermission>(&role)) {
      add_compute_permissions(permissions, permission_target(require_node(nodes, analyst->node_id)));
    } else {
      permissions.push_back({messages::UpdateDataRoomStatusPermission{}});
    }
  }
  elements.push_back(user_permission_element(participant.user, std::move(permissions)));
  add_validation_permissions(participant, elements, nodes);
}

template <int F>
void add_validation_permissions(const Participant& participant, Elements& elements, const NodeMap<F>& nodes) {
  messages::UserPermission* element = last_user_permission(elements, participant.user);
  if (element == nullptr) return;
  for (const ParticipantPermission& role : participant.permissions) {
    const auto* owner = std::get_if<DataOwnerPermission>(&role);
    if (owner == nullptr || !names_table_leaf(nodes, owner->node_id)) continue;
    add_result_then_execute(element->permissions, validation::table_node_id(owner->node_id, validation::check_suffix));
    add_result_then_execute(element->permissions, validation::format_validation_report_node_id(owner->node_id));
  }
}

template void build_user_permission_element(Participant, std::vector<messages::Permission>, Elements&,
                                            const NodeMap<2>&);
template void add_validation_permissions(const Participant&, Elements&, const NodeMap<2>&);
template void build_user_permission_element(Participant, std::vector<messages::Permission>, Elements&,
                                            const NodeMap<6>&);
template void add_validation_permissions(const Participant&, Elements&, const NodeMap<6>&);

}  // namespace tessel::data_science
