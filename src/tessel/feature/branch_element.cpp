#include "tessel/feature/branch_element.hpp"

#include <utility>

namespace tessel::feature {

void append_branch_element(std::vector<messages::ConfigurationElement>& elements, std::string name,
                           messages::ComputeNodeBranch branch) {
  messages::ConfigurationElement& element = elements.emplace_back();
  element.id = name;
  auto& node = element.element.emplace<messages::ComputeNode>();
  node.node_name = std::move(name);
  node.node.emplace<messages::ComputeNodeBranch>(std::move(branch));
}

}  // namespace tessel::feature
