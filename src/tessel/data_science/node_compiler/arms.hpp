#pragma once

#include "tessel/data_science/node_compiler/node_scope.hpp"
#include "tessel/messages/export_selection.hpp"

// The arms of the node compiler, one per node kind, over the node family F: overloads of
// one name that the dispatch (family_node_compiler.hpp) picks by the kind's type. A family adds
// an overload for each kind of its own. Defined in the arms' headers, which the node compiler
// unit of each family (per_family/node_compiler.cpp.in) includes: a family compiles the arms of
// the kinds its nodes have.
namespace tessel::data_science {

// A raw leaf: one leaf element. A table leaf: "<id>_leaf", then the validation elements.
template <int F>
void compile_leaf(const Node<F>& node, const LeafNodeV2& leaf, const NodeScope<F>& scope);

template <int F>
void compile_kind(const Node<F>& node, const SqlComputationNode& sql, const NodeScope<F>& scope);
template <int F>
void compile_kind(const Node<F>& node, const SqliteComputationNode& sqlite, const NodeScope<F>& scope);
template <int F>
void compile_kind(const Node<F>& node, const ScriptingComputationNode& scripting, const NodeScope<F>& scope);
// Family V9: the same, or inside the custom environment that the Python options name.
template <int F>
void compile_kind(const Node<F>& node, const ScriptingComputationNodeV9& scripting, const NodeScope<F>& scope);
template <int F>
void compile_kind(const Node<F>& node, const SyntheticDataComputationNode& synthetic, const NodeScope<F>& scope);
template <int F>
void compile_kind(const Node<F>& node, const S3SinkComputationNode& sink, const NodeScope<F>& scope);
template <int F>
void compile_kind(const Node<F>& node, const MatchingComputationNode& match, const NodeScope<F>& scope);
// From node family V6 on: an airlock over the dependency's output id, one branch per
// connector, one dataset sink branch.
template <int F>
void compile_kind(const Node<F>& node, const PreviewComputationNode& preview, const NodeScope<F>& scope);
template <int F>
void compile_kind(const Node<F>& node, const ImportConnectorNode& connector, const NodeScope<F>& scope);
template <int F>
void compile_kind(const Node<F>& node, const ExportConnectorNode& connector, const NodeScope<F>& scope);
template <int F>
void compile_kind(const Node<F>& node, const DatasetSinkComputationNode& sink, const NodeScope<F>& scope);

// What an export takes of the exported node's output.
messages::ExportSelection export_selection(const ExportType& type);

// Five elements that build, report and activate the environment "<id>".
template <int F>
void compile_kind(const Node<F>& node, const EnvironmentComputationNode& environment, const NodeScope<F>& scope);
// Family V9: one element that imports from, or exports to, an object store or Azure.
template <int F>
void compile_kind(const Node<F>& node, const ImportConnectorNodeV9& connector, const NodeScope<F>& scope);
template <int F>
void compile_kind(const Node<F>& node, const ExportConnectorNodeV9& connector, const NodeScope<F>& scope);
// v14 on: a Snowflake import compiles, through the node compiler, into the environment
// "snowflake-python-environment" and a Python node of the import's id and name that runs the
// import program over the output of `credentials`, the credentials node's output id.
template <int F>
void compile_snowflake_import(const Node<F>& node, const SnowflakeConfig& snowflake, std::string credentials,
                              std::string_view specification_id, const NodeScope<F>& scope);
// Throws CompileError "Post computation nodes no longer supported".
template <int F>
void compile_kind(const Node<F>& node, const PostComputationNode& post, const NodeScope<F>& scope);

}  // namespace tessel::data_science
