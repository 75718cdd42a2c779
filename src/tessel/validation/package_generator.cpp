#include "tessel/validation/package_generator.hpp"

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

// The package run script is the same text in every version from v8 on.
constexpr std::string_view package_run_script_resource = "validation/v8/run_validation.py";

constexpr std::string_view half_built_environment =
    "The python environment for the validation was not constructed correctly. The environment needs to have both a "
    "creation and an activation node!";

// Adds the environment `environment` unless the list has it; `scope` decides how that is
// told.
void ensure_environment(ConfigurationElements& nodes, const std::string& environment, EnvironmentScope scope,
                        std::string_view requirements, const Enclaves& enclaves) {
  const bool has_activation =
      has_element(nodes, feature::suffixed_node_name(environment, feature::env_activation_script_suffix));
  if (scope == EnvironmentScope::shared) {
    const bool has_create = has_element(nodes, feature::suffixed_node_name(environment, feature::env_create_suffix));
    if (has_activation != has_create) throw CompileError(std::string(half_built_environment));
  }
  if (has_activation) return;
  feature::add_python_environment_nodes(nodes, {.name = environment,
                                                .requirements = requirements,
                                                .static_content = enclaves.static_content,
                                                .python = enclaves.python,
                                                .minimum_container_memory_size = std::nullopt,
                                                .extra_chunk_cache_size_to_available_memory_ratio = std::nullopt});
  feature::add_env_activation_script_node(environment, nodes, enclaves.static_content);
}

}  // namespace

void build_package_validation_nodes(ConfigurationElements& nodes, ValidationRequest request,
                                    const PackageGeneratorSettings& settings) {
  const std::string_view name = request.table_name;
  const std::string_view input = request.input;
  const Enclaves& enclaves = request.enclaves;
  const std::string environment = settings.environment == EnvironmentScope::per_table
                                      ? table_node_id(name, validation_suffix)
                                      : std::string(shared_environment_name);
  ensure_environment(nodes, environment, settings.environment, settings.requirements, enclaves);
  append_script_nodes(nodes, resources::get(package_run_script_resource), enclaves);

  const std::string args_id = table_node_id(name, args_suffix);
  const std::string config = table_node_id(name, config_suffix);
  // The arguments node's compute node bears the configuration node's name.
  append_static_node(nodes, args_id, config, json::write(request.flags), enclaves);
  append_config_node(nodes, config, std::move(request.rules), enclaves);

  std::vector<messages::MountPoint> mounts = {{"run_validation.py", std::string(run_script_node_id)},
                                              {"validation_config", config},
                                              {"input_data", std::string(input)},
                                              {"args.json", args_id}};
  const std::string command =
      container_command(feature::python_environment_run_command(environment, environment, "run_validation.py", mounts));
  const std::vector<messages::MountView> views = mount_views(mounts);
  std::string validation = table_node_id(name, validation_suffix);
  append_container_node(
      nodes,
      {.id = validation,
       .command = command,
       .mounts = views,
       .dependencies = id_list(input, run_script_node_id, config, args_id,
                               feature::suffixed_node_name(environment, feature::env_create_suffix),
                               feature::suffixed_node_name(environment, feature::env_activation_script_suffix)),
       .logs_on_success = true},
      enclaves);
  append_outcome_nodes(nodes, name, std::move(validation), true, enclaves);
}

}  // namespace tessel::validation
