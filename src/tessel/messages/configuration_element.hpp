/*
 * Puts an id on one of four kinds of configuration item, so that nodes, attestation
 * specifications, permissions and authentication methods can be handled as one type.
 */
#pragma once

#include <string>

#include "tessel/messages/attestation_specification.hpp"
#include "tessel/messages/compute_node.hpp"
#include "tessel/messages/user_permission.hpp"
#include "tessel/proto/compiled_once.hpp"
#include "tessel/proto/schema.hpp"

namespace tessel::messages {

// One named item of a room's configuration.
struct ConfigurationElement {
  std::string id{};
  proto::Oneof<ComputeNode, AttestationSpecification, UserPermission, AuthenticationMethod> element{};
  bool operator==(const ConfigurationElement&) const = default;
};

constexpr auto describe(proto::Of<ConfigurationElement>) {
  using M = ConfigurationElement;
  // The id takes field 1, so the alternatives count from 2 in the order of the Oneof's types: a
  // compute node goes out as field 2, an authentication method as field 5.
  return proto::message("ConfigurationElement", proto::string(1, "id", &M::id),
                        proto::oneof("element", &M::element, proto::member(2, "ComputeNode"),
                                     proto::member(3, "AttestationSpecification"), proto::member(4, "UserPermission"),
                                     proto::member(5, "AuthenticationMethod")));
}

bool configuration_element_equal(const ConfigurationElement& a, const ConfigurationElement& b);

}  // namespace tessel::messages

TESSEL_PROTO_COMPILED_ONCE(extern, tessel::messages::ConfigurationElement)
