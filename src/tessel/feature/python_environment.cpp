/*
 * Generates the configuration nodes of a custom Python environment and the command that runs a
 * script in it. Data flows from two static nodes, the creation script and the requirements, into a
 * container that builds the environment, and from there into a report container and into the
 * containers that run scripts. The nodes are tied together only by name: each name is the
 * environment's name plus a suffix, formed the same way where a node is added and where it is
 * mounted. A room that uses the run command therefore needs the nodes of both add functions.
 */
#include "tessel/feature/python_environment.hpp"

#include <utility>

#include "tessel/feature/branch_element.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/resources/resources.hpp"

namespace tessel::feature {
namespace {

using messages::ContainerConfiguration;

constexpr std::string_view creation_script_resource = "feature/env/env_creation.py";
constexpr std::string_view activation_script_resource = "feature/env/env_activation.sh";

// Static and container nodes here are named by their ids.
void append_static_node(std::vector<messages::ConfigurationElement>& elements, std::string name,
                        std::string_view content, WorkerEnclave enclave) {
  // The copy is made before the call, because `name` is moved from there.
  std::string node_name = name;
  append_static_content_element(elements, std::move(name), std::move(node_name), content, enclave);
}

void append_container_node(std::vector<messages::ConfigurationElement>& elements, std::string name,
                           ContainerConfiguration container, std::vector<std::string> dependencies,
                           WorkerEnclave enclave) {
  std::string node_name = name;
  append_container_element(elements, std::move(name), std::move(node_name), std::move(container),
                           std::move(dependencies), enclave);
}

}  // namespace

void add_python_environment_nodes(std::vector<messages::ConfigurationElement>& elements,
                                  const PythonEnvironmentInputs& environment) {
  // These three names are kept as variables because each is used again below, as a mount's
  // dependency or in a dependency list.
  const std::string script = suffixed_node_name(environment.name, env_creation_script_suffix);
  const std::string requirements = suffixed_node_name(environment.name, env_requirements_suffix);
  const std::string create = suffixed_node_name(environment.name, env_create_suffix);

  append_static_node(elements, script, resources::get(creation_script_resource), environment.static_content);
  append_static_node(elements, requirements, environment.requirements, environment.static_content);

  // Mount paths are relative to /input, so the path "env_creation.py" is the file the command
  // opens as /input/env_creation.py. Renaming one without the other leaves the command without its
  // script.
  ContainerConfiguration creation{
      .command = {"python", "/input/env_creation.py"},
      .mounts = {{.path = "env_creation.py", .dependency = script},
                 {.path = "requirements.txt", .dependency = requirements}},
      .output_path = "/output",
      .include_logs_on_error = true,
      .include_logs_on_success = true,
      .minimum_container_memory_size = environment.minimum_container_memory_size,
      .extra_chunk_cache_size_to_available_memory_ratio = environment.extra_chunk_cache_size_to_available_memory_ratio,
      .extra_settings = messages::ContainerExtraSettings{.settings = messages::EnvironmentCreationSettings{}},
  };
  // The dependency list names the same two nodes as the mounts; a mount added above needs its node
  // here as well.
  append_container_node(elements, create, std::move(creation), {script, requirements}, environment.python);

  // Mounts the result of the create node as a folder and copies only report.json out of it, so
  // that the report can be retrieved without the environment itself. It gets the same memory
  // settings as the creation.
  ContainerConfiguration report{
      .command = {"cp", "/input/custom_environment/report.json", "/output/report.json"},
      .mounts = {{.path = "custom_environment", .dependency = create}},
      .output_path = "/output",
      .include_logs_on_error = true,
      .include_logs_on_success = true,
      .minimum_container_memory_size = environment.minimum_container_memory_size,
      .extra_chunk_cache_size_to_available_memory_ratio = environment.extra_chunk_cache_size_to_available_memory_ratio,
  };
  append_container_node(elements, format_env_report_node_name(environment.name), std::move(report), {create},
                        environment.python);
}

// Kept apart from add_python_environment_nodes, which does not add this node. The name passed here
// must be the `activation_name` later given to python_environment_run_command.
void add_env_activation_script_node(std::string_view environment_name,
                                    std::vector<messages::ConfigurationElement>& elements,
                                    WorkerEnclave static_content) {
  append_static_node(elements, suffixed_node_name(environment_name, env_activation_script_suffix),
                     resources::get(activation_script_resource), static_content);
}

// The environment and the activation script are named separately, so several environments can
// share one script node. The caller has to mount the script file itself; the names of the two
// nodes used here reach it only as the `dependency` of the new mounts.
std::vector<std::string> python_environment_run_command(std::string_view environment_name,
                                                        std::string_view activation_name, std::string_view script_file,
                                                        std::vector<messages::MountPoint>& mounts) {
  // Existing mounts are kept and not compared with the new ones, so the caller must leave the
  // paths "custom_environment" and "env_activation.sh" free.
  mounts.push_back(
      {.path = "custom_environment", .dependency = suffixed_node_name(environment_name, env_create_suffix)});
  mounts.push_back(
      {.path = "env_activation.sh", .dependency = suffixed_node_name(activation_name, env_activation_script_suffix)});
  // For the script file "main.py" this is: bash /input/env_activation.sh /input/main.py. The
  // activation script receives the script's path as its first argument.
  return {"bash", "/input/env_activation.sh", "/input/" + std::string(script_file)};
}

}  // namespace tessel::feature
