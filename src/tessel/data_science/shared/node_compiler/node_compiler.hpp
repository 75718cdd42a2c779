#pragma once

#include <string_view>

#include "tessel/data_science/shared/node_compiler/node_scope.hpp"

// The node compiler of family F: one node into the elements of the compiled room, appended
// in the order the room lists them.
namespace tessel::data_science {

// Appends the elements of `node` to `scope.elements`. Throws CompileError; the elements
// appended before the failure stay. Defined for each family built.
template <int F>
void compile_family_node(const Node<F>& node, const NodeScope<F>& scope);

// Whether `id` is that of an element of the Snowflake imports' Python environment, which
// every import of a room appends again under the same ids.
bool is_snowflake_environment_element(std::string_view id);

}  // namespace tessel::data_science
