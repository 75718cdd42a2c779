// The builder of declared room graphs: which nodes and inputs the features let in, parameters,
// the script looked up in the version's folders newest first, and the run file's name.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/media/room_graph.hpp"
#include "tessel/messages/container_worker_configuration.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::media {
namespace {

using Features = std::vector<std::string>;

bool has_x(const Features& features) { return !features.empty() && features[0] == "X"; }

// The order is the search order. The first folder has no scripts, so a lookup has to pass over it
// and go on to the second.
constexpr std::array<std::string_view, 2> folders{"media/no_such_folder", "kd_media/v0"};

// What the tests compare of a room: ids has every element in the order it was added, while mounts
// has entries for container nodes alone. The same index therefore need not mean the same node in
// both.
struct Built {
  std::vector<std::string> ids;
  std::vector<std::vector<std::string>> mounts;  // per Python node: "path<-dependency"
};

template <class Facts>
Built build(const std::vector<GraphNodeOn<Facts>>& nodes, const Features& features, const Facts& facts) {
  const ComputeFields compute;
  RoomContext context{.driver_attestation_id = "d",
                      .python_attestation_id = "p",
                      .compute = compute,
                      .features = features,
                      .container_resource_settings = false};
  add_graph_nodes(context, nodes, facts, folders);
  Built built;
  for (const messages::ConfigurationElement& element : context.elements) {
    built.ids.push_back(element.id);
    // std::get throws if an element is not a compute node, so the helper also fails a test whose
    // graph adds anything else.
    const auto& node = std::get<messages::ComputeNode>(element.element);
    const auto* branch = std::get_if<messages::ComputeNodeBranch>(&node.node);
    // Nodes that are not branches have no configuration to decode. They leave an id behind but no
    // list of mounts.
    if (branch == nullptr) continue;
    // The config of a branch is bytes holding another length-delimited message, so it needs a
    // decoding step of its own before the mounts can be read.
    const auto worker = proto::decode_length_delimited<messages::ContainerWorkerConfiguration>(branch->config);
    if (!worker.container) continue;
    // The list opens with the last word of the command, which is the path of the script that is
    // run, such as /input/run.py. The command must not be empty.
    std::vector<std::string> mounts{worker.container->command.back()};
    for (const messages::MountPoint& mount : worker.container->mounts) {
      mounts.push_back(mount.path + "<-" + mount.dependency);
    }
    built.mounts.push_back(mounts);
  }
  return built;
}

// A graph without facts of its own uses the features as its facts, so the list is handed on twice.
Built build(const std::vector<GraphNode>& nodes, const Features& features) { return build(nodes, features, features); }

// An entry with only a name becomes one element. An entry with a script becomes two, the script's
// node first, as copy_script.py and then copy. An input is mounted under its own name unless a
// second name is given, as archive is at archive.tar.gz.
const std::vector<GraphNode> graph{
    {"payload.json"},
    {"copy", "copy_inputs", {{"payload.json"}, {"archive", "archive.tar.gz"}, {"extra", {}, has_x}}},
    {"only_with_x", "copy_inputs", {}, has_x, "view.py"},
};

TEST(RoomGraphTests, FeaturesChooseNodesAndInputs) {
  // Without X both uses of the condition show: copy loses its input extra, and only_with_x is
  // missing together with its script node.
  const Built without = build(graph, {});
  EXPECT_EQ(without.ids, (std::vector<std::string>{"payload.json", "copy_script.py", "copy"}));
  ASSERT_EQ(without.mounts.size(), 1u);
  EXPECT_EQ(without.mounts[0], (std::vector<std::string>{"/input/run.py", "run.py<-copy_script.py",
                                                         "payload.json<-payload.json", "archive.tar.gz<-archive"}));

  const Built with = build(graph, {"X"});
  EXPECT_EQ(with.ids, (std::vector<std::string>{"payload.json", "copy_script.py", "copy", "only_with_x_script.py",
                                                "only_with_x"}));
  ASSERT_EQ(with.mounts.size(), 2u);
  EXPECT_EQ(with.mounts[0].back(), "extra<-extra");
  // The file name view.py changes the command and the mount path, while the script's node keeps
  // the usual name made from the node and _script.py.
  EXPECT_EQ(with.mounts[1], (std::vector<std::string>{"/input/view.py", "view.py<-only_with_x_script.py"}));
}

// A family's own facts: here a version number beside the features.
struct Facts {
  int version;
};

bool from_v2(const Facts& facts) { return facts.version >= 2; }

// The nullptr stands where a condition could, so list is in a room of either version. Its
// parameter request.json is also among its inputs, and it still gives one element and one mount.
const std::vector<GraphNodeOn<Facts>> versioned_graph{
    {"list",
     "copy_inputs",
     {{"request.json"}, {"v2_input", {}, from_v2}},
     nullptr,
     "run.py",
     false,
     {},
     "request.json"},
    {"v2_only", "copy_inputs", {}, from_v2},
};

TEST(RoomGraphTests, FactsChooseNodesAndAParameterStandsBetweenScriptAndNode) {
  const Built v1 = build(versioned_graph, {}, Facts{1});
  EXPECT_EQ(v1.ids, (std::vector<std::string>{"list_script.py", "request.json", "list"}));
  EXPECT_EQ(v1.mounts[0],
            (std::vector<std::string>{"/input/run.py", "run.py<-list_script.py", "request.json<-request.json"}));
  // Version 2 meets the condition in both places: list gains the input v2_input at the end of its
  // mounts, and v2_only follows with its script.
  const Built v2 = build(versioned_graph, {}, Facts{2});
  EXPECT_EQ(v2.ids,
            (std::vector<std::string>{"list_script.py", "request.json", "list", "v2_only_script.py", "v2_only"}));
  EXPECT_EQ(v2.mounts[0].back(), "v2_input<-v2_input");
}

TEST(RoomGraphTests, ScriptsComeFromTheNewestFolderThatHasThem) {
  EXPECT_EQ(script_path_in_folders(folders, "copy_inputs"), "kd_media/v0/copy_inputs.py");
  // With the folders swapped the first one already has the script, so a missing folder changes the
  // result neither before nor after the right one.
  const std::array<std::string_view, 2> reversed{folders[1], folders[0]};
  EXPECT_EQ(script_path_in_folders(reversed, "copy_inputs"), "kd_media/v0/copy_inputs.py");
  // A script that no folder has is an error, not an empty path.
  EXPECT_THROW(script_path_in_folders(folders, "no_such_script"), std::logic_error);
}

}  // namespace
}  // namespace tessel::media
