#pragma once

#include <variant>

#include "tessel/data_science/node_compiler/arms.hpp"
#include "tessel/data_science/node_compiler/connector_arms.hpp"
#include "tessel/data_science/node_compiler/environment_arm.hpp"
#include "tessel/data_science/node_compiler/leaf_arm.hpp"
#include "tessel/data_science/node_compiler/node_compiler.hpp"
#include "tessel/data_science/node_compiler/preview_sink_arms.hpp"
#include "tessel/data_science/node_compiler/scripting_arms.hpp"
#include "tessel/data_science/node_compiler/sink_match_arms.hpp"
#include "tessel/data_science/node_compiler/snowflake_import_arm.hpp"
#include "tessel/data_science/node_compiler/sql_arms.hpp"
#include "tessel/error.hpp"

// The definition of compile_family_node and of every arm: included by the one unit of each
// node family that instantiates it (per_family/node_compiler.cpp.in), whose dispatch then
// compiles the arms of the family's own kinds. The arms' headers keep their helpers in unnamed
// namespaces, so they are included by that unit alone.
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
  std::visit([&](const auto& kind) { compile_kind(node, kind, scope); }, std::get<ComputationNode<F>>(node.kind).kind);
}

}  // namespace tessel::data_science
