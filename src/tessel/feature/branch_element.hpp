#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/messages/compute_node.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/container_worker_configuration.hpp"

// The compute node elements every compiler appends: branches without rate limiting, and the
// two common shapes of branch run by an enclave (a static file, a container).
namespace tessel::feature {

// An enclave that runs nodes: its attestation specification id and worker protocol.
struct WorkerEnclave {
  std::string_view specification_id;
  std::uint32_t protocol = 0;
};

// Appends the element `id` holding the branch compute node `node_name`, without rate limiting,
// run by `enclave`, whose `config` is one length-delimited worker configuration.
void append_worker_element(std::vector<messages::ConfigurationElement>& elements, std::string id, std::string node_name,
                           std::string config, std::vector<std::string> dependencies,
                           messages::ComputeNodeOutputFormat output_format, const WorkerEnclave& enclave);

// A branch whose output is the one file `content`: no dependencies, output Raw.
void append_static_content_element(std::vector<messages::ConfigurationElement>& elements, std::string id,
                                   std::string node_name, std::string_view content, const WorkerEnclave& enclave);
// The same, its `config` already encoded (messages::encode_static_content_config or its
// written_by form).
void append_encoded_static_content_element(std::vector<messages::ConfigurationElement>& elements, std::string id,
                                           std::string node_name, std::string config, const WorkerEnclave& enclave);

// A branch that runs `container` over `dependencies`: output Zip.
void append_container_element(std::vector<messages::ConfigurationElement>& elements, std::string id,
                              std::string node_name, messages::ContainerConfiguration container,
                              std::vector<std::string> dependencies, const WorkerEnclave& enclave);

}  // namespace tessel::feature
