#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/error.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/validation/node_names.hpp"

// The definitions of the templates of node_ids.hpp: included by the one unit of each node
// family that instantiates them (per_family/node_ids.cpp.in), and by no other unit (its
// helpers are in unnamed namespaces).
namespace tessel::data_science {
namespace {

template <class Computation, int F>
bool is_computation(const Node<F>& node) {
  const auto* computation = std::get_if<ComputationNode<F>>(&node.kind);
  return computation != nullptr && std::holds_alternative<Computation>(computation->kind);
}

// The suffix that the output id of a computation puts after the node id, by its kind: none unless the kind says
// otherwise.
std::string_view computation_output_suffix(const auto&) { return {}; }
inline std::string_view computation_output_suffix(const SqliteComputationNode&) { return "_container"; }
template <class Language>
std::string_view computation_output_suffix(const ScriptingComputationNodeOf<Language>&) {
  return "_container";
}
inline std::string_view computation_output_suffix(const SyntheticDataComputationNode&) { return "_container"; }
inline std::string_view computation_output_suffix(const MatchingComputationNode&) { return "_match_node"; }
// A Snowflake import is its script's container. In the versions that refuse Snowflake imports
// a room or commit holding one fails, so no name given to it is ever seen.
inline std::string_view computation_output_suffix(const ImportConnectorNodeV9& connector) {
  return std::holds_alternative<SnowflakeConfig>(connector.kind) ? "_container" : "";
}
inline std::string_view computation_output_suffix(const EnvironmentComputationNode&) {
  return feature::env_create_suffix;
}

}  // namespace

template <int F>
bool is_table_leaf(const Node<F>& node) {
  const auto* leaf = std::get_if<LeafNodeV2>(&node.kind);
  return leaf != nullptr && std::holds_alternative<TableLeafNodeV2>(leaf->kind);
}

namespace {

// The output id of compute_node_ids, without its extra id.
template <int F>
NameParts compute_output_parts(const Node<F>& node) {
  if (const auto* computation = std::get_if<ComputationNode<F>>(&node.kind)) {
    return {node.id, std::visit([](const auto& kind) { return computation_output_suffix(kind); }, computation->kind)};
  }
  if (is_table_leaf(node)) return {node.id, validation::validation_suffix};
  return {node.id, {}};
}

}  // namespace

template <int F>
ComputeNodeIds compute_node_ids(const Node<F>& node) {
  ComputeNodeIds ids{compute_output_parts(node).joined(), {}};
  if (is_table_leaf(node)) ids.extra_id = validation::table_node_id(node.id, validation::check_suffix);
  return ids;
}

template <int F>
const Node<F>& require_node(const NodeMap<F>& nodes, std::string_view id) {
  const auto found = nodes.find(id);
  if (found == nodes.end()) throw CompileError(format_no_node_found_error(id));
  return found->second;
}

template <int F>
ResolvedTableMapping resolve_table_mapping(const TableMapping& mapping, const NodeMap<F>& nodes) {
  auto [output_id, extra_id] = compute_node_ids(require_node(nodes, mapping.node_id));
  return {.node_id = mapping.node_id,
          .main_id = std::move(output_id),
          .additional_id = std::move(extra_id),
          .table_name = mapping.table_name};
}

template <int F>
std::vector<ResolvedTableMapping> resolve_table_mappings(const std::vector<TableMapping>& mappings,
                                                         const NodeMap<F>& nodes) {
  std::vector<ResolvedTableMapping> resolved;
  resolved.reserve(mappings.size());
  for (const TableMapping& mapping : mappings) resolved.push_back(resolve_table_mapping(mapping, nodes));
  return resolved;
}

template <int F>
NameParts permission_target_parts(const Node<F>& node) {
  if (is_computation<MatchingComputationNode>(node)) return {node.id, "_match_filter_node"};
  return compute_output_parts(node);
}

template <int F>
std::string permission_target(const Node<F>& node) {
  return permission_target_parts(node).joined();
}

template <int F>
std::optional<NameParts> data_owner_leaf_parts(const Node<F>& node) {
  if (!std::holds_alternative<LeafNodeV2>(node.kind)) return std::nullopt;
  return NameParts{node.id, is_table_leaf(node) ? leaf_suffix : std::string_view()};
}

template <int F>
std::optional<std::string> data_owner_leaf_id(const Node<F>& node) {
  const std::optional<NameParts> parts = data_owner_leaf_parts(node);
  if (!parts) return std::nullopt;
  return parts->joined();
}

template <int F>
std::optional<std::string> data_owner_leaf_id(std::string_view node_id, const NodeMap<F>& nodes) {
  const auto found = nodes.find(node_id);
  if (found == nodes.end()) return std::nullopt;
  return data_owner_leaf_id(found->second);
}

}  // namespace tessel::data_science
