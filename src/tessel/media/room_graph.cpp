/*
 * Resolves a node's script to a resource path and passes each declared node on to the node
 * builders. The walk over a node list is the header's template, instantiated here once for
 * conditions on feature lists.
 */
#include "tessel/media/room_graph.hpp"

#include <stdexcept>
#include <utility>

#include "tessel/media/node_builders.hpp"
#include "tessel/resources/resources.hpp"

namespace tessel::media {

template void add_graph_nodes<std::vector<std::string>>(RoomContext& context, const std::vector<GraphNode>& nodes,
                                                        const std::vector<std::string>& facts,
                                                        std::span<const std::string_view> script_folders,
                                                        std::string_view script_suffix);

std::string script_path_in_folders(std::span<const std::string_view> folders, std::string_view script,
                                   std::string_view script_suffix) {
  const std::string file = std::string(script) + std::string(script_suffix) + ".py";
  // The first folder holding the file wins, so folder order decides between scripts of the same
  // name. Script "a" with suffix "_script" is tried as folder + "/a_script.py".
  for (std::string_view folder : folders) {
    std::string path = std::string(folder) + "/" + file;
    if (resources::find(path)) return path;
  }
  throw std::logic_error("no script " + file + " in the version's script folders");
}

void add_declared_node(RoomContext& context, DeclaredNode node) {
  // A parameter takes only its name; other fields set on the node are ignored.
  if (node.script_path.empty()) {
    add_parameter(context, node.name);
    return;
  }
  add_script_node(context, node.name, node.script_path, std::move(node.inputs), node.no_resource_settings,
                  node.file_name, std::move(node.script_node), node.parameter);
}

}  // namespace tessel::media
