/*
 * Turns descriptions of leaves, parameters, scripts and Python computations into configuration
 * elements appended to `context.elements`. A script goes through `add_script_node` or an ingest
 * function, which add it as static content and mount it, then through `add_python_compute_node`,
 * which picks the command, and `append_python_container`, which builds the container. Python nodes
 * record their names in `context.python_node_names`, which the debug copies read, so those copies
 * must be added after the last Python node.
 */
#include "tessel/media/node_builders.hpp"

#include <utility>
#include <variant>

#include "tessel/error.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/feature/python_environment.hpp"
#include "tessel/feature/room_elements.hpp"
#include "tessel/messages/container_worker_configuration.hpp"
#include "tessel/resources/resources.hpp"

namespace tessel::media {
namespace {

// The container memory and chunk cache ratio of the Python nodes that ask for them.
constexpr std::uint64_t container_memory_size = 2147483648;
constexpr float chunk_cache_size_to_available_memory_ratio = 1.0f;

// An InputMount lists the file name first and the source node second; swapping them in a braced
// initializer still compiles, since both are strings.
std::vector<messages::MountPoint> mount_points(const std::vector<InputMount>& mounts) {
  std::vector<messages::MountPoint> points;
  for (const InputMount& mount : mounts) points.push_back({.path = mount.file_name, .dependency = mount.source_node});
  return points;
}

// A container that runs `command` over the output of `upstream`, mounted as "upstream", and
// keeps its logs whatever the features: the report and debug copies.
void append_copy_container(std::vector<messages::ConfigurationElement>& elements, std::string name,
                           std::vector<std::string> command, const std::string& upstream,
                           const feature::WorkerEnclave& enclave) {
  messages::ContainerConfiguration container{.command = std::move(command),
                                             .mounts = {{.path = "upstream", .dependency = upstream}},
                                             .output_path = "/output",
                                             .include_logs_on_error = true,
                                             .include_logs_on_success = true};
  // `upstream` is given twice, as the mount's source above and as a dependency here, and the two
  // must stay the same node.
  feature::append_container_element(elements, name, name, std::move(container), {upstream}, enclave);
}

// The container of `python_node` running `command`.
void append_python_container(std::vector<messages::ConfigurationElement>& elements, PythonComputeNodeSpec python_node,
                             std::vector<std::string> command, bool keep_logs, const feature::WorkerEnclave& enclave) {
  // Every mounted node becomes a dependency without being listed by the caller;
  // `extra_dependencies` is for nodes to wait on whose output is not mounted. Duplicates are not
  // dropped here.
  std::vector<std::string> dependencies;
  for (const InputMount& mount : python_node.mounts) dependencies.push_back(mount.source_node);
  for (std::string& dependency : python_node.extra_dependencies) dependencies.push_back(std::move(dependency));
  messages::ContainerConfiguration container{.command = std::move(command),
                                             .mounts = mount_points(python_node.mounts),
                                             .output_path = "/output",
                                             .include_logs_on_error = keep_logs,
                                             .include_logs_on_success = keep_logs};
  if (!python_node.no_resource_settings) {
    container.minimum_container_memory_size = container_memory_size;
    container.extra_chunk_cache_size_to_available_memory_ratio = chunk_cache_size_to_available_memory_ratio;
  }
  std::string name = python_node.name;
  feature::append_container_element(elements, name, name, std::move(container), std::move(dependencies), enclave);
  // The limit is set on the element just appended, so nothing may be appended between the two
  // steps. `std::get` throws if that last element is not a compute node.
  if (python_node.rate_limiting) {
    auto& node = std::get<messages::ComputeNode>(elements.back().element);
    node.rate_limiting = messages::RateLimitingConfig{.method = *python_node.rate_limiting};
  }
}

}  // namespace

std::string script_text(std::string_view resource_path) { return std::string(resources::get(resource_path)); }

void add_static_content_node(RoomContext& context, std::string name, std::string_view content) {
  // The copy is made before the call because `name` is moved in the same argument list, where the
  // order of evaluation is not fixed.
  std::string node_name = name;
  feature::append_static_content_element(context.elements, std::move(name), std::move(node_name), content,
                                         context.driver_enclave());
}

// Takes the last component of a path, skipping empty ones and ".": "/input/ingest.py" gives
// "ingest.py", and "a/b/./" gives "b" after two skipped components.
std::string script_file_name(std::string_view path) {
  std::string_view last;
  while (!path.empty()) {
    const std::size_t slash = path.rfind('/');
    const std::string_view component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    if (component.empty() || component == ".") continue;
    last = component;
    break;
  }
  // "/" and "" leave no component, and "a/.." ends in one that names no file; all three throw.
  if (last.empty() || last == "..") throw CompileError("Unable to get file name");
  return std::string(last);
}

// Without a Python environment the container runs python3 on the script directly. With one, a node
// holding the activation script is added first, and the command and further mounts come from the
// environment helpers.
void add_python_compute_node(RoomContext& context, PythonComputeNodeSpec python_node) {
  // The room can turn the resource settings off for all its Python nodes, but it never turns them
  // on for a node that opted out.
  if (!context.container_resource_settings) python_node.no_resource_settings = true;
  std::vector<std::string> command{"python3", python_node.script_path};
  if (!context.python_environment.empty()) {
    feature::add_env_activation_script_node(python_node.name, context.elements, context.driver_enclave());
    std::vector<messages::MountPoint> environment_mounts;
    command = feature::python_environment_run_command(context.python_environment, python_node.name,
                                                      script_file_name(python_node.script_path), environment_mounts);
    // `environment_mounts` was filled by the call above. Joining the node's own mounts here,
    // before the container is built, also makes their sources dependencies.
    for (messages::MountPoint& mount : environment_mounts) {
      python_node.mounts.push_back({std::move(mount.path), std::move(mount.dependency)});
    }
  }
  // The name has to be recorded before `python_node` is moved into the call below.
  context.python_node_names.push_back(python_node.name);
  // Logs are kept on error and on success alike, in debug mode; otherwise neither is kept.
  append_python_container(context.elements, std::move(python_node), std::move(command),
                          feature::has_enable_debug_mode_feature(context.features), context.python_enclave());
}

void add_leaf(RoomContext& context, const std::string& name, bool is_required, bool rate_limited) {
  std::optional<messages::WindowRateLimitingConfig> rate_limit;
  if (rate_limited) {
    const ComputeFields& compute = context.compute;
    // With the default fields this allows 10 executions per window of 604800 seconds.
    rate_limit =
        messages::WindowRateLimitingConfig{.time_window_seconds = compute.rate_limit_publish_data_window_seconds,
                                           .num_max_executions = compute.rate_limit_publish_data_num_per_window};
  }
  add_leaf_with_rate_limit(context, name, is_required, rate_limit);
}

void add_leaf_with_rate_limit(RoomContext& context, const std::string& name, bool is_required,
                              const std::optional<messages::WindowRateLimitingConfig>& rate_limit) {
  // Built whole, never assigned into: GCC 12 under the sanitizers takes an assignment into the
  // empty `node` for a read of an uninitialised string.
  messages::ComputeNode node{
      .node_name = name,
      .rate_limiting = rate_limit ? std::optional{messages::RateLimitingConfig{.method = *rate_limit}} : std::nullopt,
      .node = messages::ComputeNodeLeaf{.is_required = is_required}};
  context.elements.push_back({.id = name, .element = std::move(node)});
}

void add_parameter(RoomContext& context, const std::string& name) {
  context.elements.push_back({.id = name,
                              .element = messages::ComputeNode{
                                  .node_name = name, .node = messages::ComputeNodeParameter{.is_required = true}}});
}

// Mounts a node's output under the node's own name, so a script finds the output of "x" at
// "/input/x".
InputMount output_of(const std::string& node) { return {node, node}; }

void add_script_node(RoomContext& context, const std::string& name, std::string_view script,
                     std::vector<InputMount> inputs, bool no_resource_settings, const std::string& file_name,
                     std::string script_node, const std::string& parameter) {
  // By default a node "score_users" gets its script from a static node "score_users_script.py". A
  // caller that passes its own name must keep it distinct from the room's other elements.
  if (script_node.empty()) script_node = name + "_script.py";
  add_static_content_node(context, script_node, script_text(script));
  // This creates the parameter node but does not mount it; a script that reads the parameter needs
  // it among `inputs` as well.
  if (!parameter.empty()) add_parameter(context, parameter);
  // The script is mounted under `file_name`, and `script_path` below is built from the same
  // string, so the command finds it whatever its static node is called.
  std::vector<InputMount> mounts{{file_name, script_node}};
  for (InputMount& input : inputs) mounts.push_back(std::move(input));
  add_python_compute_node(context, {.mounts = std::move(mounts),
                                    .name = name,
                                    .script_path = "/input/" + file_name,
                                    .no_resource_settings = no_resource_settings});
}

void add_authentication_method(RoomContext& context) {
  context.elements.push_back(
      feature::authentication_method_element(context.compute.authentication_root_certificate_pem));
}

// For the leaf "audiences" with `validated` true, the node mounts "audiences_validation" and waits
// on "audiences_validation_check". The mount path stays "audiences" either way, so the script
// needs no knowledge of the validation.
void add_dataset_ingest_node(RoomContext& context, const std::string& name, std::string script, const std::string& leaf,
                             bool validated) {
  const std::string script_node = name + "_script";
  add_static_content_node(context, script_node, std::move(script));
  std::vector<std::string> extra_dependencies;
  // The check is a dependency without a mount: the ingestion is tied to it but reads none of its
  // output.
  if (validated) extra_dependencies.push_back(leaf + "_validation_check");
  add_python_compute_node(context, {.mounts = {{"ingest.py", script_node},
                                               {leaf, validated ? leaf + "_validation" : leaf},
                                               {"lumq_media_dcr.tar.gz", "lumq_media_dcr"},
                                               {std::string(context.config_node), std::string(context.config_node)}},
                                    .extra_dependencies = std::move(extra_dependencies),
                                    .name = name,
                                    .script_path = "/input/ingest.py"});
}

// Matching data is ingested together with the output of `ingest_audiences`, so the room needs a
// node of that name as well as the "matching" leaf.
void add_ingest_matching_node(RoomContext& context, std::string script) {
  add_static_content_node(context, "ingest_matching_script", std::move(script));
  add_python_compute_node(context, {.mounts = {{"ingest.py", "ingest_matching_script"},
                                               {"ingest_audiences", "ingest_audiences"},
                                               {"matching", "matching"},
                                               {"lumq_media_dcr.tar.gz", "lumq_media_dcr"},
                                               {std::string(context.config_node), std::string(context.config_node)}},
                                    .name = "ingest_matching",
                                    .script_path = "/input/ingest.py"});
}

// Copies the report alone out of the ingestion output, so that a grant on this node does not need
// to cover the ingested audiences. Unlike the debug copies, the command fails when the file is
// missing.
void add_ingest_audiences_report_node(RoomContext& context) {
  append_copy_container(context.elements, "ingest_audiences_report",
                        {"cp", "/input/upstream/report.json", "/output/report.json"}, "ingest_audiences",
                        context.python_enclave());
}

// The `|| :` ending makes the shell succeed when the file is absent, so a computation that wrote
// no log or timer report yields an empty output and not a failed node.
void add_debug_copy_nodes(RoomContext& context, const std::string& name) {
  append_copy_container(context.elements, name + "_log",
                        {"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"}, name,
                        context.python_enclave());
  append_copy_container(context.elements, name + "_timer_report",
                        {"sh", "-c", "cp /input/upstream/timer_report.csv /output/ 2> /dev/null || :"}, name,
                        context.python_enclave());
}

void add_debug_copy_nodes(RoomContext& context) {
  // The copies are built by `append_copy_container`, which does not record names, so the list is
  // not changed while it is iterated and no copies of copies are made. Nodes added after this call
  // get none.
  for (const std::string& name : context.python_node_names) add_debug_copy_nodes(context, name);
}

}  // namespace tessel::media
