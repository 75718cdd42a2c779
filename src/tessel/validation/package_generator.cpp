#include "tessel/validation/package_generator.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessel/error.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/json/json.hpp"
#include "tessel/resources/resources.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::validation {

namespace {

// The package run script is the same text in every version from v8 on: looked up once for every
// table a compile validates.
std::string_view package_run_script() {
  static const std::string_view script = resources::get("validation/v8/run_validation.py");
  return script;
}

// The arguments file of `flags`, written once for each choice of the three flags.
std::string_view arguments_text(const ValidationFlags& flags) {
  static const auto texts = [] {
    std::array<std::string, 8> written;
    for (std::size_t index = 0; index < written.size(); ++index) {
      written[index] = json::write(ValidationFlags{
          .write_parquet = (index & 1) != 0, .force_spark = (index & 2) != 0, .drop_invalid_rows = (index & 4) != 0});
    }
    return written;
  }();
  return texts[(flags.write_parquet ? 1 : 0) | (flags.force_spark ? 2 : 0) | (flags.drop_invalid_rows ? 4 : 0)];
}

constexpr std::string_view half_built_environment =
    "The python environment for the validation was not constructed correctly. The environment needs to have both a "
    "creation and an activation node!";

// What the validation node of a table takes of its environment.
struct ValidationEnvironment {
  std::string name;
  std::string create;      // its creation node
  std::string activation;  // its activation script node
  std::string command;     // the validation node's command, encoded
  // The validation node's container_tail(): what the command mounts of the environment, and logs on success.
  std::string tail;
};

ValidationEnvironment validation_environment(std::string name) {
  std::vector<messages::MountPoint> mounts;
  std::string command =
      container_command(feature::python_environment_run_command(name, name, "run_validation.py", mounts));
  std::string create = feature::suffixed_node_name(name, feature::env_create_suffix);
  std::string activation = feature::suffixed_node_name(name, feature::env_activation_script_suffix);
  return {.name = std::move(name),
          .create = std::move(create),
          .activation = std::move(activation),
          .command = std::move(command),
          .tail = container_tail(std::move(mounts), true)};
}

// The room's environment is the same for every table: made once.
const ValidationEnvironment& shared_validation_environment() {
  static const ValidationEnvironment shared = validation_environment(std::string(shared_environment_name));
  return shared;
}

// Adds the environment unless the list has it; `scope` decides how that is told.
void ensure_environment(ConfigurationElements& nodes, const ValidationEnvironment& environment, EnvironmentScope scope,
                        std::string_view requirements, const Enclaves& enclaves) {
  const bool has_activation = has_element(nodes, environment.activation);
  if (scope == EnvironmentScope::shared) {
    const bool has_create = has_element(nodes, environment.create);
    if (has_activation != has_create) throw CompileError(std::string(half_built_environment));
  }
  if (has_activation) return;
  feature::add_python_environment_nodes(nodes, {.name = environment.name,
                                                .requirements = requirements,
                                                .static_content = enclaves.static_content,
                                                .python = enclaves.python,
                                                .minimum_container_memory_size = std::nullopt,
                                                .extra_chunk_cache_size_to_available_memory_ratio = std::nullopt});
  feature::add_env_activation_script_node(environment.name, nodes, enclaves.static_content);
}

}  // namespace

void build_package_validation_nodes(ConfigurationElements& nodes, ValidationRequest&& request,
                                    const PackageGeneratorSettings& settings) {
  const std::string_view name = request.table_name;
  const std::string_view input = request.input;
  const Enclaves& enclaves = request.enclaves;
  std::optional<ValidationEnvironment> own_environment;
  const ValidationEnvironment& environment =
      settings.environment == EnvironmentScope::per_table
          ? own_environment.emplace(validation_environment(table_node_id(name, validation_suffix)))
          : shared_validation_environment();
  ensure_environment(nodes, environment, settings.environment, settings.requirements, enclaves);
  append_script_nodes(nodes, package_run_script(), enclaves);

  std::string args_id = table_node_id(name, args_suffix);
  std::string config = table_node_id(name, config_suffix);
  // The arguments node's compute node bears the configuration node's name.
  append_static_node(nodes, args_id, config, arguments_text(request.flags), enclaves);
  append_config_node(nodes, config, std::move(request.rules), enclaves);

  std::string validation = table_node_id(name, validation_suffix);
  // The configuration's and the arguments' ids move into the dependencies, and their mounts view
  // them there.
  ContainerNode node{.id = validation,
                     .command = environment.command,
                     .mounts = {},
                     .dependencies = id_list(input, run_script_node_id, std::move(config), std::move(args_id),
                                             environment.create, environment.activation),
                     .tail = environment.tail};
  const messages::MountView table_mounts[] = {{"run_validation.py", run_script_node_id},
                                              {"validation_config", node.dependencies[2]},
                                              {"input_data", input},
                                              {"args.json", node.dependencies[3]}};
  node.mounts = table_mounts;
  append_container_node(nodes, std::move(node), enclaves);
  append_outcome_nodes(nodes, name, std::move(validation), true, enclaves);
}

}  // namespace tessel::validation
