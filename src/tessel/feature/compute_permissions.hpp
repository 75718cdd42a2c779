#pragma once

#include <string>

#include "tessel/messages/user_permission.hpp"

// The two permissions that let a participant run a compute node and read its result, and the
// one that lets a participant publish and remove a leaf's dataset.
namespace tessel::feature {

messages::Permission new_execute_compute_permission(std::string compute_node_id);
messages::Permission new_retrieve_compute_result_permission(std::string compute_node_id);
messages::Permission new_leaf_crud_permission(std::string leaf_node_id);

}  // namespace tessel::feature
