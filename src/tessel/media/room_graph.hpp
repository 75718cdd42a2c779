#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/media/room_context.hpp"

// A media room's computations declared as data: each node names its script and its inputs,
// and says with a condition on the room's features whether the room has it. One builder adds
// the nodes of such a list, in order.
namespace tessel::media {

// Whether a node (or an input of one) is in a room with these features; null: always.
using FeatureCondition = bool (*)(const std::vector<std::string>& features);

// `source`'s output, mounted as `file_name` (its own name when empty).
struct NodeInput {
  std::string_view source;
  std::string_view file_name = {};
  FeatureCondition condition = nullptr;
};

// A node of a room graph: a required parameter when `script` is empty, else the script node
// `script_node` (`name` + "_script.py" when empty) holding the script and the Python node
// `name` that runs it as /input/`file_name` over `inputs`.
struct GraphNode {
  std::string_view name;
  std::string_view script = {};  // a file name without ".py", looked up in the version's script folders
  std::vector<NodeInput> inputs = {};
  FeatureCondition condition = nullptr;
  std::string_view file_name = "run.py";
  bool no_resource_settings = false;
  std::string_view script_node = {};
};

// The resource path of `script` + ".py" in the first of `folders` (resource folders, newest
// first) that has it; a script that none has is a programming error (std::logic_error).
std::string script_path_in_folders(std::span<const std::string_view> folders, std::string_view script);

// Adds the nodes of `nodes` that the room's features call for, in list order, with the inputs
// whose conditions hold.
void add_graph_nodes(RoomContext& context, const std::vector<GraphNode>& nodes,
                     std::span<const std::string_view> script_folders);

}  // namespace tessel::media
