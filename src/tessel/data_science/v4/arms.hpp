#pragma once

#include "tessel/data_science/v4/node_compiler.hpp"

// The arms of the V2 node compiler, one per node kind (node_compiler.cpp dispatches).
namespace tessel::data_science::v4 {

// What every arm appends to and looks up in.
struct NodeScope {
  Elements& elements;
  const EnclaveSpecificationMap& protocols;
  const NodeMap<2>& nodes;
};

// A raw leaf: one leaf element. A table leaf: "<id>_leaf", then the generator's elements.
void compile_leaf_node_v4(const NodeV2& node, const LeafNodeV2& leaf, const NodeScope& scope,
                          ValidationGenerator generator);

void compile_sql_node_v4(const NodeV2& node, const SqlComputationNode& sql, const NodeScope& scope);
void compile_sqlite_node_v4(const NodeV2& node, const SqliteComputationNode& sqlite, const NodeScope& scope);
void compile_scripting_node_v4(const NodeV2& node, const ScriptingComputationNode& scripting, const NodeScope& scope);
void compile_synthetic_data_node_v4(const NodeV2& node, const SyntheticDataComputationNode& synthetic,
                                    const NodeScope& scope);
void compile_s3_sink_node_v4(const NodeV2& node, const S3SinkComputationNode& sink, const NodeScope& scope);
void compile_match_node_v4(const NodeV2& node, const MatchingComputationNode& match, const NodeScope& scope);

}  // namespace tessel::data_science::v4
