#pragma once

#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "tessel/data_science/node_compiler/arms.hpp"
#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/error.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/util/bounded_text.hpp"
#include "tessel/validation/generators.hpp"
#include "tessel/validation/reused_rules.hpp"

namespace tessel::data_science {

template <int F>
void compile_leaf(const Node<F>& node, const LeafNodeV2& leaf, const NodeScope<F>& scope) {
  const auto* table = std::get_if<TableLeafNodeV2>(&leaf.kind);
  if (table == nullptr) {
    append_leaf_element(scope.elements, node.id, node.name, leaf.is_required);
    return;
  }
  const ValidationNodeV2& validation_node = table->validation_node;
  if (scope.refuse_dropping_invalid_rows && validation_node.drop_invalid_rows.value_or(false)) {
    throw CompileError("Validation for table node within a V9 DCR does not support dropping invalid rows");
  }
  const std::string input = leaf_element_id(node.id);
  append_leaf_element(scope.elements, input, feature::suffixed_node_name(node.name, "_leaf"), leaf.is_required);

  const auto python = scope.protocols.find(validation_node.python_specification_id);
  if (python == scope.protocols.end()) {
    throw CompileError(fmt::format("No python enclave specification found for '{}'",
                                   util::bounded(validation_node.python_specification_id)));
  }
  validation::ValidationConfigV0 rules = validation::reused_rules(
      validation_node.validation, table->columns,
      [](const TableLeafNodeColumnV2& column) -> const auto& { return column.validation; });
  std::uint32_t driver_protocol = python->second;
  if (scope.validation_driver_protocol == ValidationDriverProtocol::static_content_specification) {
    const auto driver = scope.protocols.find(validation_node.static_content_specification_id);
    if (driver == scope.protocols.end()) {
      throw CompileError(fmt::format("No driver enclave specification found for '{}'",
                                     util::bounded(validation_node.static_content_specification_id)));
    }
    driver_protocol = driver->second;
  }
  validation::build_validation_nodes(
      scope.validation_generator,
      {.table_name = node.id,
       .input = input,
       .rules = std::move(rules),
       .enclaves = {{validation_node.static_content_specification_id, driver_protocol},
                    {validation_node.python_specification_id, python->second}},
       .flags = {.force_spark = scope.options.force_spark_validation,
                 .drop_invalid_rows = validation_node.drop_invalid_rows.value_or(false)}},
      scope.elements);
}

}  // namespace tessel::data_science
