#include "tessel/media/room_graph.hpp"

#include <stdexcept>
#include <utility>

#include "tessel/media/node_builders.hpp"
#include "tessel/resources/resources.hpp"

namespace tessel::media {
namespace {

bool holds(FeatureCondition condition, const std::vector<std::string>& features) {
  return condition == nullptr || condition(features);
}

}  // namespace

std::string script_path_in_folders(std::span<const std::string_view> folders, std::string_view script) {
  for (std::string_view folder : folders) {
    std::string path = std::string(folder) + "/" + std::string(script) + ".py";
    if (resources::find(path)) return path;
  }
  throw std::logic_error("no script " + std::string(script) + ".py in the version's script folders");
}

void add_graph_nodes(RoomContext& context, const std::vector<GraphNode>& nodes,
                     std::span<const std::string_view> script_folders) {
  for (const GraphNode& node : nodes) {
    if (!holds(node.condition, context.features)) continue;
    const std::string name(node.name);
    if (node.script.empty()) {
      add_parameter(context, name);
      continue;
    }
    std::vector<InputMount> inputs;
    for (const NodeInput& input : node.inputs) {
      if (!holds(input.condition, context.features)) continue;
      const std::string_view mounted = input.file_name.empty() ? input.source : input.file_name;
      inputs.push_back({std::string(mounted), std::string(input.source)});
    }
    add_script_node(context, name, script_path_in_folders(script_folders, node.script), std::move(inputs),
                    node.no_resource_settings, std::string(node.file_name), std::string(node.script_node));
  }
}

}  // namespace tessel::media
