/*
 * Appends compute node elements to a list that the caller owns. Every path ends in
 * `append_worker_element`, which alone fills in the nested messages; the other functions encode a
 * worker configuration where needed and fix the output format. Static content passes through the
 * encoded form on its way there.
 */
#include "tessel/feature/branch_element.hpp"

#include <utility>

#include "tessel/messages/static_content_configuration.hpp"

namespace tessel::feature {

// An element is added at the end whether or not `id` is already in `elements`; keeping ids unique
// is left to the caller.
void append_worker_element(std::vector<messages::ConfigurationElement>& elements, std::string id, std::string node_name,
                           std::string config, std::vector<std::string> dependencies,
                           messages::ComputeNodeOutputFormat output_format, const WorkerEnclave& enclave) {
  // Built in place: the strings move once, into the element.
  messages::ConfigurationElement& element = elements.emplace_back();
  // `element` refers into the vector, so nothing may be appended to `elements` until the last
  // field is set.
  element.id = std::move(id);
  auto& node = element.element.emplace<messages::ComputeNode>();
  node.node_name = std::move(node_name);
  auto& branch = node.node.emplace<messages::ComputeNodeBranch>();
  branch.config = std::move(config);
  branch.dependencies = std::move(dependencies);
  branch.output_format = output_format;
  branch.protocol = messages::ComputeNodeProtocol{enclave.protocol};
  branch.attestation_specification_id = enclave.specification_id;
}

void append_static_content_element(std::vector<messages::ConfigurationElement>& elements, std::string id,
                                   std::string node_name, std::string_view content, const WorkerEnclave& enclave) {
  // The content is encoded before the call begins, so an encoding that throws leaves `elements` as
  // it was.
  append_encoded_static_content_element(elements, std::move(id), std::move(node_name),
                                        messages::encode_static_content_config(content), enclave);
}

void append_encoded_static_content_element(std::vector<messages::ConfigurationElement>& elements, std::string id,
                                           std::string node_name, std::string config, const WorkerEnclave& enclave) {
  append_worker_element(elements, std::move(id), std::move(node_name), std::move(config), {},
                        messages::ComputeNodeOutputFormat::Raw, enclave);
}

void append_container_element(std::vector<messages::ConfigurationElement>& elements, std::string id,
                              std::string node_name, messages::ContainerConfiguration container,
                              std::vector<std::string> dependencies, const WorkerEnclave& enclave) {
  // Here too the configuration is encoded first, and `container` is moved into the encoder, being
  // this function's own copy.
  append_worker_element(elements, std::move(id), std::move(node_name),
                        messages::encode_container_worker_config(std::move(container)), std::move(dependencies),
                        messages::ComputeNodeOutputFormat::Zip, enclave);
}

}  // namespace tessel::feature
