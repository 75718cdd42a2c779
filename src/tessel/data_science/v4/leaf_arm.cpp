/*
 * Compiles a leaf node, either to a single leaf element or, for a table, to an input leaf followed
 * by validation elements. The table path gathers the table's rules and the column rules into one
 * configuration and passes it to the validation generator together with the input's id.
 */
#include <fmt/format.h>

#include "tessel/data_science/v4/arms.hpp"
#include "tessel/data_science/v4/node_ids.hpp"
#include "tessel/error.hpp"
#include "tessel/validation/generators.hpp"

namespace tessel::data_science::v4 {

void compile_leaf_node_v4(const NodeV2& node, const LeafNodeV2& leaf, const NodeScope& scope,
                          ValidationGenerator generator) {
  // A null result means that the leaf is not a table; it then keeps the node's own id, and the
  // generator version plays no part.
  const auto* table = std::get_if<TableLeafNodeV2>(&leaf.kind);
  if (table == nullptr) {
    append_leaf_element(scope.elements, node.id, node.name, leaf.is_required);
    return;
  }
  // For a table node "t" the uploaded data lives in "t_leaf", and this id is also what the
  // validation elements read as input.
  const std::string input = leaf_element_id(node.id);
  append_leaf_element(scope.elements, input, node.name + "_leaf", leaf.is_required);

  const ValidationNodeV2& validation_node = table->validation_node;
  // The lookup comes after the leaf was appended, so a missing specification throws with that leaf
  // already in the elements.
  const auto python = scope.protocols.find(validation_node.python_specification_id);
  if (python == scope.protocols.end()) {
    throw CompileError(
        fmt::format("No python enclave specification found for '{}'", validation_node.python_specification_id));
  }
  // Column rules are copied in the table's column order, one entry for each column, including
  // columns that repeat the same rules.
  validation::ValidationConfigV0 rules{.table = validation_node.validation};
  rules.columns.reserve(table->columns.size());
  for (const TableLeafNodeColumnV2& column : table->columns) rules.columns.push_back(column.validation);
  // Both specifications carry the Python specification's protocol; the static content one
  // is not looked up.
  validation::build_validation_nodes(generator,
                                     {.table_name = node.id,
                                      .input = input,
                                      .rules = rules,
                                      .enclaves = {{validation_node.static_content_specification_id, python->second},
                                                   {validation_node.python_specification_id, python->second}},
                                      .flags = {}},
                                     scope.elements);
}

}  // namespace tessel::data_science::v4
