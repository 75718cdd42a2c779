#pragma once

#include <utility>
#include <vector>

#include "tessel/data_science/shared/version_traits.hpp"
#include "tessel/data_science/v4/participant_permissions.hpp"
#include "tessel/data_science/v5/node_compiler.hpp"

namespace tessel::data_science {

// v5 is v4 with validation generator v3; its permissions are v4's.
template <>
struct VersionTraits<5> {
  static constexpr int version = 5;

  static void compile_node(const NodeV2& node, std::vector<messages::ConfigurationElement>& elements,
                           const EnclaveSpecificationMap& protocols, const NodeMap<2>& nodes, bool) {
    v5::compile_data_science_node_v5(node, elements, protocols, nodes);
  }

  static void build_user_permission_element(Participant participant, std::vector<messages::Permission> base,
                                            std::vector<messages::ConfigurationElement>& elements,
                                            const NodeMap<2>& nodes) {
    v4::build_user_permission_element_v4(std::move(participant), std::move(base), elements, nodes);
  }
};

}  // namespace tessel::data_science
