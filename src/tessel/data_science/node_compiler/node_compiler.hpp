#pragma once

#include <string_view>
#include <variant>

#include "tessel/data_science/node_compiler/node_scope.hpp"

// The node compiler of family F: one node into the elements of the compiled room, appended
// in the order the room lists them.
namespace tessel::data_science {

// Appends the elements of `node` to `scope.elements`. Throws CompileError; the elements
// appended before the failure stay. Defined for every node family of versions.def, in the
// family's unit (per_family/node_compiler.cpp.in).
template <int F>
void compile_family_node(const Node<F>& node, const NodeScope<F>& scope);

// The Python environment of the Snowflake imports.
inline constexpr std::string_view snowflake_environment_id = "snowflake-python-environment";

// Whether `id` is that of an element of the Snowflake imports' Python environment.
inline bool is_snowflake_environment_element_id(std::string_view id) {
  return id.starts_with(snowflake_environment_id) && id.substr(snowflake_environment_id.size()).starts_with("_env_");
}

// Whether `node` made the element `id` as one of that environment's, which every Snowflake
// import of a room appends again under the same ids.
template <int F>
bool is_snowflake_environment_element(const Node<F>& node, std::string_view id) {
  if constexpr (has_computation_kind<F, ImportConnectorNodeV9>) {
    const auto* computation = std::get_if<ComputationNode<F>>(&node.kind);
    const auto* import = computation ? std::get_if<ImportConnectorNodeV9>(&computation->kind) : nullptr;
    return import && std::holds_alternative<SnowflakeConfig>(import->kind) && is_snowflake_environment_element_id(id);
  } else {
    return false;
  }
}

}  // namespace tessel::data_science
