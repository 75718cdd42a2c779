#pragma once

#include <string_view>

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

// The enclave whose worker protocol a table's validation driver nodes (the static ones) run
// with: the Python specification's, the static content one not looked up (v4 to v6), or
// the static content specification's own, which must then exist (v7 on).
enum class ValidationDriverProtocol { python_specification, static_content_specification };

// What every arm of the node compiler of family F appends to and looks up in.
template <int F>
struct NodeScope {
  Elements& elements;
  const EnclaveSpecificationMap& protocols;
  const NodeMap<F>& nodes;  // only the presence of a node there counts
  NodeCompileOptions options;
  ValidationGenerator validation_generator;
  ValidationDriverProtocol validation_driver_protocol = ValidationDriverProtocol::python_specification;
  // Whether a table leaf refuses `dropInvalidRows: true` (v9 on).
  bool refuse_dropping_invalid_rows = false;
  // The text of the refusal of a Snowflake import.
  std::string_view snowflake_import_refusal = "Snowflake import connector nodes are not supported in v9";
  // Whether an S3 sink's upload entry selects all files, zipped (before v11), or has no selection.
  bool s3_sink_selects_all_files = true;
};

}  // namespace tessel::data_science
