#pragma once

#include <optional>
#include <string_view>

#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/data_science/node_compiler/dataset_sink_input.hpp"
#include "tessel/data_science/node_compiler/elements.hpp"
#include "tessel/data_science/nodes/node.hpp"
#include "tessel/data_science/version_row.hpp"
#include "tessel/messages/container_worker_configuration.hpp"

// What one node compile reads besides the node: the room around it, the switches of the
// configuration, and the version's table validation step.
namespace tessel::data_science {

// Configuration switches that change a node's elements. A version that reads another
// switch adds it here with the value earlier versions behave as.
struct NodeCompileOptions {
  bool force_spark_validation = false;  // enableForceSparkValidation (v8 on); false for a commit's node
};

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
  // The text of the refusal of a Snowflake import; none from v14 on, which compiles them into
  // their environment and import script.
  std::string_view snowflake_import_refusal = "Snowflake import connector nodes are not supported in v9";
  // Whether an S3 sink's upload entry selects all files, zipped (before v11), or has no selection.
  bool s3_sink_selects_all_files = true;
  // How a dataset sink names the one file it takes of a zip input.
  SingleZipFileName dataset_sink_single_file = SingleZipFileName::Unnamed;
  // The extra settings a scripting node's container carries: absent, except for the script
  // of a Snowflake import, which the import arm compiles with the environment-creation ones.
  std::optional<messages::ContainerExtraSettings> container_extension{};
};

}  // namespace tessel::data_science
