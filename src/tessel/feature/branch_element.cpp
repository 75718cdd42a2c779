#include "tessel/feature/branch_element.hpp"

#include <utility>

#include "tessel/messages/static_content_configuration.hpp"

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

void append_worker_element(std::vector<messages::ConfigurationElement>& elements, std::string id, std::string node_name,
                           std::string config, std::vector<std::string> dependencies,
                           messages::ComputeNodeOutputFormat output_format, const WorkerEnclave& enclave) {
  append_branch_element(elements, std::move(id), std::move(node_name),
                        {.config = std::move(config),
                         .dependencies = std::move(dependencies),
                         .output_format = output_format,
                         .protocol = messages::ComputeNodeProtocol{enclave.protocol},
                         .attestation_specification_id = std::string(enclave.specification_id)});
}

void append_static_content_element(std::vector<messages::ConfigurationElement>& elements, std::string id,
                                   std::string node_name, std::string_view content, const WorkerEnclave& enclave) {
  append_worker_element(elements, std::move(id), std::move(node_name), messages::encode_static_content_config(content),
                        {}, messages::ComputeNodeOutputFormat::Raw, enclave);
}

void append_container_element(std::vector<messages::ConfigurationElement>& elements, std::string id,
                              std::string node_name, messages::ContainerConfiguration container,
                              std::vector<std::string> dependencies, const WorkerEnclave& enclave) {
  append_worker_element(elements, std::move(id), std::move(node_name),
                        messages::encode_container_worker_config(std::move(container)), std::move(dependencies),
                        messages::ComputeNodeOutputFormat::Zip, enclave);
}

}  // namespace tessel::feature
