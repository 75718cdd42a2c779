#pragma once

#include <cstdint>
#include <string_view>

#include "tessel/data_science/shared/compile_context.hpp"
#include "tessel/data_science/shared/node.hpp"
#include "tessel/data_science/shared/node_compiler/elements.hpp"
#include "tessel/validation/validation_config.hpp"

// What one node compile reads besides the node: the room around it, the switches of the
// configuration, and the version's table validation step.
namespace tessel::data_science {

// Configuration switches that change a node's elements. A version that reads another
// switch adds it here with the value earlier versions behave as.
struct NodeCompileOptions {
  bool force_spark_validation = false;  // enableForceSparkValidation (v8 on); false for a commit's node
};

// The validation elements of one table leaf: the table (node id), the leaf element that
// receives the dataset, the rules, and the enclaves of the static and Python nodes.
struct TableValidationRequest {
  Elements& elements;
  std::string_view table_name;
  std::string_view input;
  const validation::ValidationConfigV0& rules;
  feature::WorkerEnclave static_content;
  feature::WorkerEnclave python;
};

// A validation generator of src/tessel/validation (generators.hpp), as its entry points take
// their arguments: elements, table name, input element, rules, then the static content and
// Python specification ids, each with its worker protocol.
using ValidationGenerator = void (*)(Elements& elements, std::string_view name, std::string_view input,
                                     const validation::ValidationConfigV0& validation,
                                     std::string_view static_specification_id, std::uint32_t static_protocol,
                                     std::string_view python_specification_id, std::uint32_t python_protocol);

// What every arm of the node compiler of family F appends to and looks up in.
template <int F>
struct NodeScope {
  Elements& elements;
  const EnclaveSpecificationMap& protocols;
  const NodeMap<F>& nodes;  // only the presence of a node there counts
  NodeCompileOptions options;
  ValidationGenerator validation_generator;
};

}  // namespace tessel::data_science
