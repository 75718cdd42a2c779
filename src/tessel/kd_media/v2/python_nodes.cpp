/*
 * Turns a program name and its inputs into the nodes of one computation. add_program_node finds
 * the script text, stores it in a static content node and puts its mount ahead of the inputs.
 * add_environment_python_node then appends the activation script and the container, keeping mounts
 * and dependencies in step.
 */
#include "tessel/kd_media/v2/python_nodes.hpp"

#include <utility>

#include "tessel/feature/branch_element.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/feature/python_environment.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/room_graph.hpp"

namespace tessel::kd_media {

std::string room_program(const KdMediaRoomVersion& version, std::string_view program) {
  return media::script_text(media::script_path_in_folders(version.script_folders, program));
}

void add_environment_python_node(media::RoomContext& context, const std::string& name, std::string_view script_file,
                                 std::vector<media::InputMount> mounts) {
  feature::add_env_activation_script_node(name, context.elements, context.driver_enclave());
  std::vector<messages::MountPoint> points;
  std::vector<std::string> dependencies;
  for (media::InputMount& mount : mounts) {
    // Copied before the next line moves source_node away.
    dependencies.push_back(mount.source_node);
    points.push_back({.path = std::move(mount.file_name), .dependency = std::move(mount.source_node)});
  }
  // Appends the environment and activation script to points, so it must run before points moves
  // into the container. With three mounts, the loop below adds the dependencies at indexes 3 and
  // 4.
  std::vector<std::string> command =
      feature::python_environment_run_command(room_python_environment, name, script_file, points);
  for (std::size_t i = dependencies.size(); i < points.size(); ++i) dependencies.push_back(points[i].dependency);
  const bool keep_logs = feature::has_enable_debug_mode_feature(context.features);
  messages::ContainerConfiguration container{.command = std::move(command),
                                             .mounts = std::move(points),
                                             .output_path = "/output",
                                             .include_logs_on_error = keep_logs,
                                             .include_logs_on_success = keep_logs};
  feature::append_container_element(context.elements, name, name, std::move(container), std::move(dependencies),
                                    context.python_enclave());
  context.python_node_names.push_back(name);
}

void add_program_node(media::RoomContext& context, const KdMediaRoomVersion& version, const std::string& name,
                      std::string_view program, std::vector<media::InputMount> inputs, std::string_view script_file,
                      std::string script_node) {
  // By default "compute_overlap" gets the script node "compute_overlap_script.py". Two
  // computations sharing a program therefore still have separate script nodes.
  if (script_node.empty()) script_node = name + "_script.py";
  media::add_static_content_node(context, script_node, room_program(version, program));
  inputs.insert(inputs.begin(), media::InputMount{std::string(script_file), script_node});
  add_environment_python_node(context, name, script_file, std::move(inputs));
}

}  // namespace tessel::kd_media
