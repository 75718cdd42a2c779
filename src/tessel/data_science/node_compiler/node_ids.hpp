#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/data_science/node_compiler/sql_computation_config.hpp"
#include "tessel/data_science/nodes/node.hpp"
#include "tessel/data_science/nodes/s3_sink_node.hpp"

// How the compiled elements of one node of family F are named when other nodes depend on
// it or participants are given permissions on it. The templates are defined in
// node_ids_definitions.hpp for every node family of versions.def (per_family/node_ids.cpp.in);
// a family's own kinds add their rule there.
namespace tessel::data_science {

// The element of a table leaf that receives the dataset: "<id>_leaf".
inline constexpr std::string_view leaf_suffix = "_leaf";
std::string leaf_element_id(std::string_view node_id);

// The ids that stand for a node's result when another node depends on it: the output id
// and the extra id a dependent lists after it, if any. Raw leaf, "sql", "s3Sink", "post": the node
// id; table leaf: "<id>_validation" with the extra "<id>_validation_check"; "sqlite",
// "scripting", "syntheticData" and a Snowflake import: "<id>_container"; "match":
// "<id>_match_node"; "environment": "<id>_env_create".
struct ComputeNodeIds {
  std::string output_id;
  std::optional<std::string> extra_id;
};

template <int F>
ComputeNodeIds compute_node_ids(const Node<F>& node);

// Appends the output id and then the extra id to `dependencies`; returns the output id.
std::string add_dependency_ids(ComputeNodeIds ids, std::vector<std::string>& dependencies);

// The node stored under `id`. Throws CompileError "No node found for '<id>'".
template <int F>
const Node<F>& require_node(const NodeMap<F>& nodes, std::string_view id);

// The entry of one mapping. Throws as require_node when its node is absent.
template <int F>
ResolvedTableMapping resolve_table_mapping(const TableMapping& mapping, const NodeMap<F>& nodes);
// One entry per mapping, in order. Throws as require_node for the first mapping whose node
// is absent.
template <int F>
std::vector<ResolvedTableMapping> resolve_table_mappings(const std::vector<TableMapping>& mappings,
                                                         const NodeMap<F>& nodes);

// A name of a compiled element in its two parts, a node id and a fixed suffix, for writing it
// without first making the string.
struct NameParts {
  std::string_view base;
  std::string_view suffix;

  std::string joined() const;
};

// The compute node that a participant's execute and retrieve permissions on `node` name:
// the output id, except "<id>_match_filter_node" for a "match" node and no extra id.
template <int F>
std::string permission_target(const Node<F>& node);
template <int F>
NameParts permission_target_parts(const Node<F>& node);

// The leaf a data owner of `node_id` may write: the id of a raw leaf, "<id>_leaf" of a table
// leaf; none for a computation or an id of no node.
template <int F>
std::optional<std::string> data_owner_leaf_id(std::string_view node_id, const NodeMap<F>& nodes);
// The same of a node found: none for a computation.
template <int F>
std::optional<std::string> data_owner_leaf_id(const Node<F>& node);
template <int F>
std::optional<NameParts> data_owner_leaf_parts(const Node<F>& node);

// Whether `node` is a table leaf.
template <int F>
bool is_table_leaf(const Node<F>& node);

// The text of a reference to a node id that the room does not have: "No node found for '<id>'".
std::string format_no_node_found_error(std::string_view id);

// The same text for the upload dependency of an S3 sink.
std::string format_no_node_found_error_for_node(const S3SinkComputationNode& node);

}  // namespace tessel::data_science
