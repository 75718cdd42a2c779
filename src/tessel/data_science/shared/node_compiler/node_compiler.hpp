#pragma once

#include "tessel/data_science/shared/node_compiler/node_scope.hpp"

// The node compiler of family F: one node into the elements of the compiled room, appended
// in the order the room lists them.
namespace tessel::data_science {

// Appends the elements of `node` to `scope.elements`. Throws CompileError; the elements
// appended before the failure stay. Defined for every node family of versions.def, in the
// family's unit (per_family/node_compiler.cpp.in).
template <int F>
void compile_family_node(const Node<F>& node, const NodeScope<F>& scope);

}  // namespace tessel::data_science
