#pragma once

#include <string_view>

#include "tessel/validation/node_builders.hpp"

// The generators v2 to v7, whose run script drives the validation program itself.
namespace tessel::validation {

// What a version of these generators chooses.
struct ProgramGeneratorSettings {
  std::string_view run_script;  // the text of "__validation_script"
  // From v4: a log node follows the validation node, which then includes its logs on
  // success as well.
  bool with_log_node = false;
  bool write_parquet = false;  // the validated copy is dataset.parquet instead of dataset.csv
  bool force_spark = false;    // the run script is told "--force-spark"
};

// Appends the script nodes (once per room) and the nodes of table `name`, whose data comes
// from the node `input`.
void build_program_validation_nodes(ConfigurationElements& nodes, std::string_view name, std::string_view input,
                                    const ValidationConfigV0& validation, const Enclaves& enclaves,
                                    const ProgramGeneratorSettings& settings);

}  // namespace tessel::validation
