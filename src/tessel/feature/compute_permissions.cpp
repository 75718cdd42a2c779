/*
 * Wraps a node id in one of three permission messages. Each function takes the id by value and
 * moves it into the struct it assigns to `permission`, so a caller can hand over its string; the
 * id is not checked, and an empty one passes through.
 */
#include "tessel/feature/compute_permissions.hpp"

#include <utility>

namespace tessel::feature {

messages::Permission new_execute_compute_permission(std::string compute_node_id) {
  messages::Permission permission;
  permission.permission = messages::ExecuteComputePermission{.compute_node_id = std::move(compute_node_id)};
  return permission;
}

messages::Permission new_retrieve_compute_result_permission(std::string compute_node_id) {
  messages::Permission permission;
  permission.permission = messages::RetrieveComputeResultPermission{.compute_node_id = std::move(compute_node_id)};
  return permission;
}

messages::Permission new_leaf_crud_permission(std::string leaf_node_id) {
  messages::Permission permission;
  permission.permission = messages::LeafCrudPermission{.leaf_node_id = std::move(leaf_node_id)};
  return permission;
}

}  // namespace tessel::feature
