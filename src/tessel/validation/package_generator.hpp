#pragma once

#include <string_view>

#include "tessel/validation/validation_request.hpp"

// The generators v8 to v15, whose run script hands the table to the validation package
// installed in a Python environment of the room.
namespace tessel::validation {

enum class EnvironmentScope {
  // v8: each table has its environment "{name}_validation", added unless its activation
  // node exists.
  per_table,
  // v9 on: one environment "__validation_python_env" for the room, added when neither its
  // create nor its activation node exists; exactly one of them is an error.
  shared,
};

struct PackageGeneratorSettings {
  EnvironmentScope environment = EnvironmentScope::shared;
  std::string_view requirements;  // the environment's requirements file, byte for byte
};

// Appends the environment, the script nodes (each when absent) and the nodes of the
// request's table, whose arguments file holds the request's flags. Throws CompileError,
// before appending anything, when the shared environment is half built.
void build_package_validation_nodes(ConfigurationElements& nodes, ValidationRequest&& request,
                                    const PackageGeneratorSettings& settings);

}  // namespace tessel::validation
