#pragma once

#include <string_view>

#include "tessel/data_science/shared/node_compiler/node_scope.hpp"
#include "tessel/messages/export_selection.hpp"

// The arms of the node compiler, one per node kind, over the node family F: overloads of
// one name that the dispatch (node_compiler.cpp) picks by the kind's type. A family adds an
// overload for each kind of its own. Defined for each family built, in the arm's file.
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

// The import of one object of an AWS S3 bucket, the "aws" kind of every family's import
// connector: one branch that depends on the credentials node's output id only. Looks up
// the credentials node, then the enclave specification, then requires the object key.
template <int F>
void compile_aws_import(const Node<F>& node, const AwsConfig& aws, std::string_view credentials_dependency,
                        std::string_view specification_id, const NodeScope<F>& scope);

// What an export takes of the exported node's output.
messages::ExportSelection export_selection(const ExportType& type);

// Throws CompileError "Post computation nodes no longer supported".
template <int F>
void compile_kind(const Node<F>& node, const PostComputationNode& post, const NodeScope<F>& scope);

}  // namespace tessel::data_science
