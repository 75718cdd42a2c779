#include "tessel/feature/branch_element.hpp"

#include <utility>

namespace tessel::feature {

void append_branch_element(std::vector<messages::ConfigurationElement>& elements, std::string name,
                           messages::ComputeNodeBranch branch) {
  std::string node_name = name;
  append_branch_element(elements, std::move(name), std::move(node_name), std::move(branch));
}

void append_branch_element(std::vector<messages::ConfigurationElement>& elements, std::string id, std::string node_name,
                           messages::ComputeNodeBranch branch) {
  messages::ConfigurationElement& element = elements.emplace_back();
  element.id = std::move(id);
  auto& node = element.element.emplace<messages::ComputeNode>();
  node.node_name = std::move(node_name);
  node.node.emplace<messages::ComputeNodeBranch>(std::move(branch));
}

}  // namespace tessel::feature
