#pragma once

#include "tessel/data_science/shared/compile_context.hpp"
#include "tessel/data_science/shared/node.hpp"
#include "tessel/data_science/shared/node_compiler/elements.hpp"

// What one node compile reads besides the node: the room around it, the switches of the
// configuration, and the version's table validation step.
namespace tessel::data_science {

// Configuration switches that change a node's elements. A version that reads another
// switch adds it here with the value earlier versions behave as.
struct NodeCompileOptions {
  bool force_spark_validation = false;  // enableForceSparkValidation (v8 on); false for a commit's node
};

// The version of the validation generator (validation/generators.hpp) that a room's table
// leaves get.
using ValidationGenerator = int;

// How a version's table leaves treat their validation node before the generator runs.
struct TableLeafRules {
  // Refuse `dropInvalidRows: true` (v9 on).
  bool refuse_dropping_invalid_rows = false;
  // Look the static content specification up and give the driver nodes its own protocol;
  // otherwise they take the Python specification's protocol unlooked.
  bool look_up_driver_specification = false;
};

// What every arm of the node compiler of family F appends to and looks up in.
template <int F>
struct NodeScope {
  Elements& elements;
  const EnclaveSpecificationMap& protocols;
  const NodeMap<F>& nodes;  // only the presence of a node there counts
  NodeCompileOptions options;
  ValidationGenerator validation_generator;
  TableLeafRules table_leaf_rules;
};

}  // namespace tessel::data_science
