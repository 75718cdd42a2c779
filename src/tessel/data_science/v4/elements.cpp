/*
 * Builds the compute elements that node arms append to a compiled room. Leaves are filled in
 * directly, while branches go through append_worker_element: the static content and container
 * helpers encode their own configuration, fix the output format and delegate to it. The enclave
 * that a branch runs in comes from find_enclave, which pairs a specification id with its worker
 * protocol.
 */
#include "tessel/data_science/v4/elements.hpp"

#include <utility>

#include "tessel/data_science/shared/enclave_specification_decoding.hpp"
#include "tessel/feature/branch_element.hpp"
#include "tessel/messages/static_content_configuration.hpp"

namespace tessel::data_science::v4 {

// The result keeps `id` as a view, so the caller's string must outlive the returned WorkerEnclave.
feature::WorkerEnclave find_enclave(const EnclaveSpecificationMap& protocols, std::string_view id) {
  return {.specification_id = id, .protocol = find_worker_protocol(protocols, id)};
}

// The reference from emplace_back is valid only until the vector grows again, so the element is
// filled in before anything else is appended.
void append_leaf_element(Elements& elements, std::string id, std::string node_name, bool is_required) {
  messages::ConfigurationElement& element = elements.emplace_back();
  element.id = std::move(id);
  auto& node = element.element.emplace<messages::ComputeNode>();
  node.node_name = std::move(node_name);
  node.node = messages::ComputeNodeLeaf{.is_required = is_required};
}

// The strings are taken by value and moved on; the specification id is copied into a string of its
// own, because the enclave holds it only as a view.
void append_worker_element(Elements& elements, std::string id, std::string node_name, std::string config,
                           std::vector<std::string> dependencies, messages::ComputeNodeOutputFormat output_format,
                           const feature::WorkerEnclave& enclave) {
  feature::append_branch_element(elements, std::move(id), std::move(node_name),
                                 {.config = std::move(config),
                                  .dependencies = std::move(dependencies),
                                  .output_format = output_format,
                                  .protocol = messages::ComputeNodeProtocol{enclave.protocol},
                                  .attestation_specification_id = std::string(enclave.specification_id)});
}

// The content travels inside the encoded configuration, which is why the branch needs no input
// element.
void append_static_content_element(Elements& elements, std::string id, std::string node_name, std::string content,
                                   const feature::WorkerEnclave& enclave) {
  append_worker_element(elements, std::move(id), std::move(node_name),
                        messages::encode_static_content_config(std::move(content)), {},
                        messages::ComputeNodeOutputFormat::Raw, enclave);
}

// Encodes the container itself, so callers pass the struct here, whereas append_worker_element
// expects bytes that are already encoded.
void append_container_element(Elements& elements, std::string id, std::string node_name,
                              messages::ContainerConfiguration container, std::vector<std::string> dependencies,
                              const feature::WorkerEnclave& enclave) {
  append_worker_element(elements, std::move(id), std::move(node_name),
                        messages::encode_container_worker_config(std::move(container)), std::move(dependencies),
                        messages::ComputeNodeOutputFormat::Zip, enclave);
}

}  // namespace tessel::data_science::v4
