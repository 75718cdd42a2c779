#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "tessel/data_science/shared/node_compiler/node_compiler.hpp"
#include "tessel/data_science/shared/node_compiler/participant_permissions.hpp"
#include "tessel/data_science/shared/version_traits.hpp"

namespace tessel::data_science {

// v4 rooms hold nodes of family V2 and validate their tables with generator v2. The node
// compiler and the permission builder are those of the version's node family, so a later
// version of another family inherits them.
template <>
struct VersionTraits<4> {
  static constexpr int version = 4;
  static constexpr ValidationGenerator validation_generator = 2;
  static constexpr ValidationDriverProtocol validation_driver_protocol = ValidationDriverProtocol::python_specification;
  static constexpr bool refuse_dropping_invalid_rows = false;
  static constexpr std::string_view snowflake_import_refusal =
      "Snowflake import connector nodes are not supported in v9";
  static constexpr bool s3_sink_selects_all_files = true;
  static constexpr SingleZipFileName dataset_sink_single_file = SingleZipFileName::Unnamed;

  template <int F>
  static void compile_node(const Node<F>& node, const NodeScope<F>& scope) {
    compile_family_node(node, scope);
  }

  template <int F>
  static void build_user_permission_element(const Participant& participant, std::vector<messages::Permission> base,
                                            Elements& elements, const NodeMap<F>& nodes) {
    data_science::build_user_permission_element(participant, std::move(base), elements, nodes);
  }
};

}  // namespace tessel::data_science
