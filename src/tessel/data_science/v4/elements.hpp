#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/data_science/shared/commit_compile_context.hpp"
#include "tessel/feature/python_environment.hpp"
#include "tessel/messages/compute_node.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/container_worker_configuration.hpp"

// The shapes of the elements the node compilers append: leaves, and branches run by an
// enclave with the worker protocol of its specification and without rate limiting.
namespace tessel::data_science::v4 {

using Elements = std::vector<messages::ConfigurationElement>;

// The enclave specification `id` (the view is `id` itself) with its worker protocol.
// Throws CompileError "No enclave specification found for '<id>'".
feature::WorkerEnclave find_enclave(const EnclaveSpecificationMap& protocols, std::string_view id);

void append_leaf_element(Elements& elements, std::string id, std::string node_name, bool is_required);

// A branch whose `config` is one length-delimited worker configuration.
void append_worker_element(Elements& elements, std::string id, std::string node_name, std::string config,
                           std::vector<std::string> dependencies, messages::ComputeNodeOutputFormat output_format,
                           const feature::WorkerEnclave& enclave);

// A branch whose output is the one file `content`: no dependencies, output Raw.
void append_static_content_element(Elements& elements, std::string id, std::string node_name, std::string content,
                                   const feature::WorkerEnclave& enclave);

// A branch that runs `container` over `dependencies`: output Zip.
void append_container_element(Elements& elements, std::string id, std::string node_name,
                              messages::ContainerConfiguration container, std::vector<std::string> dependencies,
                              const feature::WorkerEnclave& enclave);

}  // namespace tessel::data_science::v4
