#pragma once

#include <string_view>

#include "tessel/validation/validation_request.hpp"

// The generators v2 to v7, whose run script drives the validation program itself.
namespace tessel::validation {

// What a version of these generators chooses.
struct ProgramGeneratorSettings {
  std::string_view run_script;  // the text of "__validation_script"
  // From v4: a log node follows the validation node, which then includes its logs on
  // success as well.
  bool with_log_node = false;
};

// Appends the script nodes (once per room) and the nodes of the request's table. Of the
// flags, `write_parquet` makes the validated copy dataset.parquet instead of dataset.csv and
// `force_spark` tells the run script "--force-spark".
void build_program_validation_nodes(ConfigurationElements& nodes, ValidationRequest&& request,
                                    const ProgramGeneratorSettings& settings);

}  // namespace tessel::validation
