#pragma once

#include <utility>
#include <vector>

#include "tessel/data_science/shared/version_traits.hpp"
#include "tessel/data_science/v4/node_compiler.hpp"
#include "tessel/data_science/v4/participant_permissions.hpp"

namespace tessel::data_science {

// v4 nodes validate their tables with generator v2; no switch reaches the node compiler.
template <>
struct VersionTraits<4> {
  static constexpr int version = 4;

  static void compile_node(const NodeV2& node, std::vector<messages::ConfigurationElement>& elements,
                           const EnclaveSpecificationMap& protocols, const NodeMap<2>& nodes, bool) {
    v4::compile_data_science_node_v4(node, elements, protocols, nodes);
  }

  static void build_user_permission_element(Participant participant, std::vector<messages::Permission> base,
                                            std::vector<messages::ConfigurationElement>& elements,
                                            const NodeMap<2>& nodes) {
    v4::build_user_permission_element_v4(std::move(participant), std::move(base), elements, nodes);
  }
};

}  // namespace tessel::data_science
