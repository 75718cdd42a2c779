#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/media/room_context.hpp"

// A media room's computations declared as data: each node names its script and its inputs,
// and says with a condition whether the room has it. The conditions read what the family says
// about the room (`Facts`): the features alone, or the features and the version's row. One
// builder adds the nodes of such a list, in order.
namespace tessel::media {

// Whether a node (or an input of one) is in a room with these facts; null: always.
template <class Facts>
using ConditionOn = bool (*)(const Facts& facts);

// `source`'s output, mounted as `file_name` (its own name when empty).
template <class Facts>
struct NodeInputOn {
  std::string_view source;
  std::string_view file_name = {};
  ConditionOn<Facts> condition = nullptr;
};

template <class Facts>
struct GraphNodeOn;

// A node of a room graph: a required parameter when `script` is empty, else the script node
// `script_node` (`name` + "_script.py" when empty) holding the script, then the required
// parameter `parameter` when there is one, then the Python node `name` that runs the script as
// /input/`file_name` over `inputs`. Or, when `run` is set, the nodes of that run of nodes over
// the room's features (media/base_room.hpp), in its place.
template <class Facts>
struct GraphNodeOn {
  std::string_view name = {};
  std::string_view script = {};  // a file name without ".py", looked up in the version's script folders
  std::vector<NodeInputOn<Facts>> inputs = {};
  ConditionOn<Facts> condition = nullptr;
  std::string_view file_name = "run.py";
  bool no_resource_settings = false;
  std::string_view script_node = {};
  std::string_view parameter = {};
  const std::vector<GraphNodeOn<std::vector<std::string>>>* run = nullptr;
};

// The nodes whose conditions read the room's features alone.
using FeatureCondition = ConditionOn<std::vector<std::string>>;
using NodeInput = NodeInputOn<std::vector<std::string>>;
using GraphNode = GraphNodeOn<std::vector<std::string>>;

// The resource path of `script` + ".py" in the first of `folders` (resource folders, newest
// first) that has it; a script that none has is a programming error (std::logic_error). A
// family whose script files end in a suffix ("_script") gives it as `script_suffix`.
std::string script_path_in_folders(std::span<const std::string_view> folders, std::string_view script,
                                   std::string_view script_suffix = {});

// One node of a graph as the builder adds it: its inputs are those whose conditions held.
struct DeclaredNode {
  std::string name{};
  std::string script_path{};  // empty for a parameter
  std::vector<InputMount> inputs{};
  std::string file_name{};
  bool no_resource_settings = false;
  std::string script_node{};
  std::string parameter{};
};

void add_declared_node(RoomContext& context, DeclaredNode node);

// Adds the nodes of `nodes` whose conditions hold for `facts`, in list order, with the inputs
// whose conditions hold; a run's nodes with the context's features. The scripts are the files
// `script` + `script_suffix` + ".py" of `script_folders`.
template <class Facts>
void add_graph_nodes(RoomContext& context, const std::vector<GraphNodeOn<Facts>>& nodes, const Facts& facts,
                     std::span<const std::string_view> script_folders, std::string_view script_suffix = {}) {
  const auto holds = [&](ConditionOn<Facts> condition) { return condition == nullptr || condition(facts); };
  for (const GraphNodeOn<Facts>& node : nodes) {
    if (!holds(node.condition)) continue;
    if (node.run != nullptr) {
      add_graph_nodes<std::vector<std::string>>(context, *node.run, context.features, script_folders, script_suffix);
      continue;
    }
    DeclaredNode declared{.name = std::string(node.name),
                          .file_name = std::string(node.file_name),
                          .no_resource_settings = node.no_resource_settings,
                          .script_node = std::string(node.script_node),
                          .parameter = std::string(node.parameter)};
    if (!node.script.empty()) declared.script_path = script_path_in_folders(script_folders, node.script, script_suffix);
    for (const NodeInputOn<Facts>& input : node.inputs) {
      if (!holds(input.condition)) continue;
      const std::string_view mounted = input.file_name.empty() ? input.source : input.file_name;
      declared.inputs.push_back({std::string(mounted), std::string(input.source)});
    }
    add_declared_node(context, std::move(declared));
  }
}

// The nodes of a run and those whose conditions read the room's features, compiled once
// (room_graph.cpp).
extern template void add_graph_nodes<std::vector<std::string>>(RoomContext& context,
                                                               const std::vector<GraphNode>& nodes,
                                                               const std::vector<std::string>& facts,
                                                               std::span<const std::string_view> script_folders,
                                                               std::string_view script_suffix);

// The nodes whose conditions read the room's features.
inline void add_graph_nodes(RoomContext& context, const std::vector<GraphNode>& nodes,
                            std::span<const std::string_view> script_folders, std::string_view script_suffix = {}) {
  add_graph_nodes(context, nodes, context.features, script_folders, script_suffix);
}

}  // namespace tessel::media
