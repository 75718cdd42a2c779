#include "tessel/feature/branch_element.hpp"

#include <utility>

namespace tessel::feature {

void append_branch_element(std::vector<messages::ConfigurationElement>& elements, std::string name,
                           messages::ComputeNodeBranch branch) {
  messages::ComputeNode node{.node_name = name};
  node.node = std::move(branch);
  messages::ConfigurationElement& element = elements.emplace_back();
  element.id = std::move(name);
  element.element = std::move(node);
}

}  // namespace tessel::feature
