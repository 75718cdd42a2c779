#include "tessel/data_science/node_compiler/elements.hpp"

#include <utility>

#include "tessel/data_science/engine/enclave_specification_decoding.hpp"

namespace tessel::data_science {

feature::WorkerEnclave find_enclave(const EnclaveSpecificationMap& protocols, std::string_view id) {
  return {.specification_id = id, .protocol = find_worker_protocol(protocols, id)};
}

void append_leaf_element(Elements& elements, std::string id, std::string node_name, bool is_required) {
  messages::ConfigurationElement& element = elements.emplace_back();
  element.id = std::move(id);
  auto& node = element.element.emplace<messages::ComputeNode>();
  node.node_name = std::move(node_name);
  node.node = messages::ComputeNodeLeaf{.is_required = is_required};
}

void append_airlock_element(Elements& elements, std::string id, std::string node_name, std::uint64_t quota_bytes,
                            std::string dependency) {
  messages::ConfigurationElement& element = elements.emplace_back();
  element.id = std::move(id);
  auto& node = element.element.emplace<messages::ComputeNode>();
  node.node_name = std::move(node_name);
  node.node = messages::ComputeNodeAirlock{.quota_bytes = quota_bytes, .airlocked_dependency = std::move(dependency)};
}

}  // namespace tessel::data_science
