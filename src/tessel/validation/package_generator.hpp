#pragma once

#include <string_view>

#include "tessel/json/describe.hpp"
#include "tessel/validation/node_builders.hpp"

// The generators v8 to v15, whose run script hands the table to the validation package
// installed in a Python environment of the room.
namespace tessel::validation {

// The arguments file that the run script reads ("args.json").
struct ValidationArgs {
  bool should_write_parquet = false;
  bool force_spark_validation = false;
  bool should_drop_invalid_rows = false;
  bool operator==(const ValidationArgs&) const = default;
};

constexpr auto describe(json::Type<ValidationArgs>) {
  using T = ValidationArgs;
  return json::record("ValidationArgs", json::field("should_write_parquet", &T::should_write_parquet),
                      json::field("force_spark_validation", &T::force_spark_validation),
                      json::field("should_drop_invalid_rows", &T::should_drop_invalid_rows));
}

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

// Appends the environment, the script nodes (each when absent) and the nodes of table
// `name`, whose data comes from the node `input`. Throws CompileError, before appending
// anything, when the shared environment is half built.
void build_package_validation_nodes(ConfigurationElements& nodes, std::string_view name, std::string_view input,
                                    const ValidationConfigV0& validation, const Enclaves& enclaves,
                                    const ValidationArgs& args, const PackageGeneratorSettings& settings);

}  // namespace tessel::validation
