/*
 * Maps a node to the ids of the elements that it compiles to. Dependencies, table mappings and
 * permissions all derive their ids here, so the suffixes must match those that the arms give their
 * elements. compute_node_ids_for_node_v4 is the centre: it gives the id to read results from plus
 * extra ids to depend on, and most other functions build on it or adjust it for one purpose.
 */
#include "tessel/data_science/v4/node_ids.hpp"

#include <utility>
#include <variant>

#include "tessel/data_science/shared/node_not_found.hpp"
#include "tessel/error.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::data_science::v4 {
namespace {

// Null both for a computation node and for a leaf that is not a table.
const TableLeafNodeV2* table_of(const NodeV2& node) {
  const auto* leaf = std::get_if<LeafNodeV2>(&node.kind);
  return leaf == nullptr ? nullptr : std::get_if<TableLeafNodeV2>(&leaf->kind);
}

template <class Computation>
bool is_computation(const NodeV2& node) {
  const auto* computation = std::get_if<ComputationNodeV2>(&node.kind);
  return computation != nullptr && std::holds_alternative<Computation>(computation->kind);
}

}  // namespace

std::string leaf_element_id(std::string_view node_id) { return std::string(node_id) + "_leaf"; }

// Only a table has an extra id, its check node, so that a dependent also waits on the check and
// not just on the validated output.
ComputeNodeIds compute_node_ids_for_node_v4(const NodeV2& node) {
  if (table_of(node) != nullptr) {
    return {validation::table_node_id(node.id, validation::validation_suffix),
            {validation::table_node_id(node.id, validation::check_suffix)}};
  }
  // A scripting node "n" is read through "n_container" and a matching node through "n_match_node";
  // the kinds not named here, such as SQL nodes and raw leaves, use plain "n".
  if (is_computation<SqliteComputationNode>(node) || is_computation<ScriptingComputationNode>(node) ||
      is_computation<SyntheticDataComputationNode>(node)) {
    return {node.id + "_container", {}};
  }
  if (is_computation<MatchingComputationNode>(node)) return {node.id + "_match_node", {}};
  return {node.id, {}};
}

// The output id goes first, then the extra ids. It is copied into the list because it is also
// returned, for callers that need to name the input.
std::string add_dependency_ids_v4(ComputeNodeIds ids, std::vector<std::string>& dependencies) {
  dependencies.push_back(ids.output_id);
  for (std::string& id : ids.extra_ids) dependencies.push_back(std::move(id));
  return std::move(ids.output_id);
}

// The reference points into `nodes`, so it is valid only as long as that map entry exists.
const NodeV2& require_node_v4(const NodeMap<2>& nodes, std::string_view id) {
  const auto found = nodes.find(id);
  if (found == nodes.end()) throw CompileError(format_no_node_found_error(id));
  return found->second;
}

// Keeps the order of the mappings and gives a repeated node its own entry each time; the first
// unknown node id throws and no partial list is returned.
std::vector<ResolvedTableMapping> resolve_table_mappings_v4(const std::vector<TableMapping>& mappings,
                                                            const NodeMap<2>& nodes) {
  std::vector<ResolvedTableMapping> resolved;
  resolved.reserve(mappings.size());
  for (const TableMapping& mapping : mappings) {
    auto [output_id, extra_ids] = compute_node_ids_for_node_v4(require_node_v4(nodes, mapping.node_id));
    resolved.push_back({.node_id = mapping.node_id,
                        .main_id = std::move(output_id),
                        .additional_ids = std::move(extra_ids),
                        .table_name = mapping.table_name});
  }
  return resolved;
}

// A matching node is the exception: permissions go to "n_match_filter_node", while dependents read
// "n_match_node".
std::string permission_target_for_node_v4(const NodeV2& node) {
  if (is_computation<MatchingComputationNode>(node)) return node.id + "_match_filter_node";
  return compute_node_ids_for_node_v4(node).output_id;
}

// An unknown id and a node that is not a leaf both give nullopt, so the caller cannot tell them
// apart. A table "t" gives "t_leaf", a raw leaf "r" gives "r".
std::optional<std::string> build_data_owner_leaf_id_v4(std::string_view node_id, const NodeMap<2>& nodes) {
  const auto found = nodes.find(node_id);
  if (found == nodes.end()) return std::nullopt;
  const NodeV2& node = found->second;
  if (!std::holds_alternative<LeafNodeV2>(node.kind)) return std::nullopt;
  return table_of(node) != nullptr ? leaf_element_id(node.id) : node.id;
}

}  // namespace tessel::data_science::v4
