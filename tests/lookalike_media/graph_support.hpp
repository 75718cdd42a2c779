// What the lookalike graph tests read from a compiled room: elements by id, their nodes,
// container settings and static contents, and a role's grants as short texts.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessel/media/participants.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/container_worker_configuration.hpp"
#include "tessel/messages/static_content_configuration.hpp"
#include "tessel/messages/user_permission.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::lookalike_media {

using messages::ComputeNode;
using messages::ComputeNodeBranch;
using messages::ConfigurationElement;
using messages::Permission;

// An advertiser "a", a publisher "p", an observer "o" and an agency "g", each the only one of
// their role.
inline media::Participants test_participants() {
  return {.id = "r",
          .name = "R",
          .main_publisher_email = "p",
          .main_advertiser_email = "a",
          .publisher_emails = {"p"},
          .advertiser_emails = {"a"},
          .observer_emails = {"o"},
          .agency_emails = {"g"}};
}

// The driver enclave "driver" on protocol 1, the Python enclave "python" on protocol 2.
inline media::Enclaves test_enclaves() {
  return {.authentication_root_certificate_pem = "pem",
          .driver_enclave_specification = {.id = "driver", .attestation_proto_base64 = "AA==", .worker_protocol = 1},
          .python_enclave_specification = {.id = "python", .attestation_proto_base64 = "AA==", .worker_protocol = 2}};
}

inline const ConfigurationElement& element(const std::vector<ConfigurationElement>& elements, const std::string& id) {
  const auto found = std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.id == id; });
  if (found == elements.end()) throw std::runtime_error("no element " + id);
  return *found;
}

inline const ComputeNode& node(const std::vector<ConfigurationElement>& elements, const std::string& id) {
  return std::get<ComputeNode>(element(elements, id).element);
}

inline const ComputeNodeBranch& branch(const std::vector<ConfigurationElement>& elements, const std::string& id) {
  return std::get<ComputeNodeBranch>(node(elements, id).node);
}

inline messages::ContainerConfiguration container(const std::vector<ConfigurationElement>& elements,
                                                  const std::string& id) {
  return proto::decode_length_delimited<messages::ContainerWorkerConfiguration>(branch(elements, id).config)
      .container.value();
}

inline const std::vector<Permission>& permissions(const std::vector<ConfigurationElement>& elements,
                                                  const std::string& id) {
  return std::get<messages::UserPermission>(element(elements, id).element).permissions;
}

// The nodes a role may run or read, and the leaves it may write, in grant order.
inline std::vector<std::string> granted(const std::vector<Permission>& list) {
  std::vector<std::string> names;
  for (const Permission& permission : list) {
    if (const auto* run = std::get_if<messages::ExecuteComputePermission>(&permission.permission)) {
      names.push_back("run " + run->compute_node_id);
    } else if (const auto* read = std::get_if<messages::RetrieveComputeResultPermission>(&permission.permission)) {
      names.push_back("read " + read->compute_node_id);
    } else if (const auto* leaf = std::get_if<messages::LeafCrudPermission>(&permission.permission)) {
      names.push_back("leaf " + leaf->leaf_node_id);
    } else if (std::holds_alternative<messages::RetrieveAuditLogPermission>(permission.permission)) {
      names.push_back("audit log");
    } else if (std::holds_alternative<messages::ExecuteDevelopmentComputePermission>(permission.permission)) {
      names.push_back("dev");
    } else {
      names.push_back("room");
    }
  }
  return names;
}

inline std::string content(const std::vector<ConfigurationElement>& elements, const std::string& id) {
  const auto config = proto::decode_length_delimited<messages::StaticContentConfiguration>(branch(elements, id).config);
  return std::get<messages::StaticContent>(config.configuration).content;
}

}  // namespace tessel::lookalike_media
