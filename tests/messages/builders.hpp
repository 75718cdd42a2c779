/*
 * Wraps one concrete kind in the message that carries it, so that a row of a case table can build
 * the message in a single expression. The type passed must be one that the message's variant
 * accepts. Fields that are not passed keep their defaults.
 */
#pragma once

#include <utility>

#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/data_room.hpp"

// Short ways to build the messages of the case tables.
namespace tessel::test {

using namespace tessel::messages;

template <class Kind>
ComputeNode node(std::string name, Kind kind) {
  ComputeNode n{.node_name = std::move(name)};
  n.node = std::move(kind);
  return n;
}

template <class Kind>
ConfigurationElement element(std::string id, Kind kind) {
  ConfigurationElement e{.id = std::move(id)};
  e.element = std::move(kind);
  return e;
}

template <class Kind>
Permission permission(Kind kind) {
  Permission p;
  p.permission = std::move(kind);
  return p;
}

template <class Kind>
AttestationSpecification attestation(Kind kind) {
  AttestationSpecification a;
  a.attestation_specification = std::move(kind);
  return a;
}

template <class Kind>
ConfigurationModification modification(Kind kind) {
  ConfigurationModification m;
  m.modification = std::move(kind);
  return m;
}

// The policy is copied into place, where the other builders move their kind.
template <class Policy>
GovernanceProtocol governance(Policy policy) {
  GovernanceProtocol g;
  g.policy = policy;
  return g;
}

}  // namespace tessel::test
