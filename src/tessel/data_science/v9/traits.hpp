#pragma once

#include <utility>
#include <vector>

#include "tessel/data_science/shared/node_compiler/node_compiler.hpp"
#include "tessel/data_science/shared/node_compiler/participant_permissions.hpp"
#include "tessel/data_science/shared/version_traits.hpp"

namespace tessel::data_science {

// v9 rooms hold nodes of family V9 and validate their tables with generator v6; a table
// leaf may not drop invalid rows and its driver nodes run under the static content
// specification's own protocol. A data owner's validation permissions follow that role.
template <>
struct VersionTraits<9> {
  static constexpr int version = 9;
  static constexpr ValidationGenerator validation_generator = 6;
  static constexpr TableLeafRules table_leaf_rules{.refuse_dropping_invalid_rows = true,
                                                   .look_up_driver_specification = true};

  static void compile_node(const Node<9>& node, const NodeScope<9>& scope) { compile_family_node(node, scope); }

  static void build_user_permission_element(Participant participant, std::vector<messages::Permission> base,
                                            Elements& elements, const NodeMap<9>& nodes) {
    data_science::build_user_permission_element(std::move(participant), std::move(base), elements, nodes,
                                                ValidationPermissionPlace::AfterEachOwnerRole);
  }
};

}  // namespace tessel::data_science
