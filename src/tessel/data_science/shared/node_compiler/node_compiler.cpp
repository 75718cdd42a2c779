/*
 * Routes one node to the arm that compiles it: leaves go straight to compile_leaf, computations
 * through std::visit to the compile_kind overload for their kind.
 */
#include "tessel/data_science/shared/node_compiler/node_compiler.hpp"

#include <variant>

#include "tessel/data_science/shared/node_compiler/arms.hpp"
#include "tessel/error.hpp"

namespace tessel::data_science {

template <int F>
void compile_kind(const Node<F>&, const PostComputationNode&, const NodeScope<F>&) {
  throw CompileError("Post computation nodes no longer supported");
}

// A leaf, or the arm of the computation's kind.
template <int F>
void compile_family_node(const Node<F>& node, const NodeScope<F>& scope) {
  if (const auto* leaf = std::get_if<LeafNodeV2>(&node.kind)) {
    compile_leaf(node, *leaf, scope);
    return;
  }
  // Overload resolution happens at build time, so a kind added to a family's variant without a
  // usable compile_kind overload stops the build.
  std::visit([&](const auto& kind) { compile_kind(node, kind, scope); }, std::get<ComputationNode<F>>(node.kind).kind);
}

template void compile_family_node(const Node<2>&, const NodeScope<2>&);
template void compile_family_node(const Node<6>&, const NodeScope<6>&);
template void compile_family_node(const Node<9>&, const NodeScope<9>&);

}  // namespace tessel::data_science
