#pragma once

#include <string>
#include <vector>

#include "tessel/messages/compute_node.hpp"
#include "tessel/messages/configuration_element.hpp"

namespace tessel::feature {

// Appends the element `name` holding the branch compute node of the same name, without
// rate limiting.
void append_branch_element(std::vector<messages::ConfigurationElement>& elements, std::string name,
                           messages::ComputeNodeBranch branch);

// The same with a compute node name of its own.
void append_branch_element(std::vector<messages::ConfigurationElement>& elements, std::string id, std::string node_name,
                           messages::ComputeNodeBranch branch);

}  // namespace tessel::feature
