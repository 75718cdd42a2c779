#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/feature/branch_element.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/container_worker_configuration.hpp"

// The nodes that build a custom Python environment from a requirements list inside the
// enclave, report what was installed, and unpack and activate it before a script runs.
namespace tessel::feature {

struct PythonEnvironmentInputs {
  std::string_view name;          // the base of every node name
  std::string_view requirements;  // the requirements file, as pip reads it
  WorkerEnclave static_content;   // serves the scripts and the requirements
  WorkerEnclave python;           // runs the creation and report containers
  std::optional<std::uint64_t> minimum_container_memory_size;
  std::optional<float> extra_chunk_cache_size_to_available_memory_ratio;
};

// Appends name + "_env_creation_script", "_env_requirements", "_env_create" and
// "_env_report", in this order.
void add_python_environment_nodes(std::vector<messages::ConfigurationElement>& elements,
                                  const PythonEnvironmentInputs& environment);

// Appends name + "_env_activation_script", the static node holding the activation script.
void add_env_activation_script_node(std::string_view environment_name,
                                    std::vector<messages::ConfigurationElement>& elements,
                                    WorkerEnclave static_content);

// The command of a container that runs /input/<script_file> inside the environment
// `environment_name`, activated by the script node of `activation_name`. Appends the two
// mounts it needs to `mounts`: the built environment, then the activation script.
std::vector<std::string> python_environment_run_command(std::string_view environment_name,
                                                        std::string_view activation_name, std::string_view script_file,
                                                        std::vector<messages::MountPoint>& mounts);

}  // namespace tessel::feature
