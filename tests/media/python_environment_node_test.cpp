// Python nodes of a room whose containers run in a custom environment: the activation node, the
// command, the environment's mounts after the node's own, the extra dependencies and the rate
// limit, and the script file name taken from the script path.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "tessel/error.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/messages/container_worker_configuration.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::media {
namespace {

// Holds the context together with the values it is built from. `compute` and `features` must stay
// declared before `context`, because members are initialised in declaration order and the
// context's initialiser uses both.
struct Room {
  ComputeFields compute;
  std::vector<std::string> features;
  // The two enclaves have different ids and protocols, so a node placed on the wrong one is
  // noticed.
  RoomContext context{.driver_attestation_id = "d",
                      .python_attestation_id = "p",
                      .compute = compute,
                      .features = features,
                      .driver_worker_protocol = 2,
                      .python_worker_protocol = 3,
                      .container_resource_settings = false,
                      .python_environment = "env"};

  // The given features are moved in before `context` is initialised, so the context is built from
  // the filled list.
  explicit Room(std::vector<std::string> room_features = {}) : features(std::move(room_features)) {}

  // Throws if there is no element at the index or if it is not a compute node, so a wrong layout
  // ends the test instead of reading a wrong element.
  const messages::ComputeNode& node(std::size_t index) const {
    return std::get<messages::ComputeNode>(context.elements.at(index).element);
  }
  const messages::ComputeNodeBranch& branch(std::size_t index) const {
    return std::get<messages::ComputeNodeBranch>(node(index).node);
  }
  // Decodes the bytes stored in the node, so the tests see the settings as they were encoded. The
  // result is a value of its own, independent of the room.
  messages::ContainerConfiguration container(std::size_t index) const {
    return *proto::decode_length_delimited<messages::ContainerWorkerConfiguration>(branch(index).config).container;
  }
};

// A mount is given as path first, then the node it comes from: `run.py` is filled by
// `n_script.py`. The mounts stay the same whatever script path is passed, so the tests can vary
// that path alone.
PythonComputeNodeSpec spec(std::string script_path) {
  return {.mounts = {{"run.py", "n_script.py"}, {"config.json", "config.json"}},
          .extra_dependencies = {"later"},
          .name = "n",
          .script_path = std::move(script_path),
          .rate_limiting = messages::WindowRateLimitingConfig{.time_window_seconds = 60, .num_max_executions = 5}};
}

TEST(PythonEnvironmentNode, ActivationNodeThenTheContainerOverTheEnvironment) {
  Room room;
  add_python_compute_node(room.context, spec("/input/run.py"));
  // Stops the test here if the count is wrong, since the checks below index both elements.
  ASSERT_EQ(room.context.elements.size(), 2u);
  // The activation node takes its name from the node "n" and runs on the driver enclave, while the
  // container after it runs on the Python enclave.
  EXPECT_EQ(room.context.elements[0].id, "n_env_activation_script");
  EXPECT_EQ(room.branch(0).attestation_specification_id, "d");
  EXPECT_EQ(room.branch(0).protocol->version, 2u);
  EXPECT_EQ(room.context.elements[1].id, "n");
  EXPECT_EQ(room.branch(1).attestation_specification_id, "p");
  EXPECT_EQ(room.branch(1).protocol->version, 3u);
  // The order is the node's own mounts, the environment, the activation script, then the extra
  // dependencies. The environment's id is its name "env" followed by `_env_create`.
  EXPECT_EQ(room.branch(1).dependencies, (std::vector<std::string>{"n_script.py", "config.json", "env_env_create",
                                                                   "n_env_activation_script", "later"}));
  ASSERT_TRUE(room.node(1).rate_limiting.has_value());
  EXPECT_TRUE(*room.node(1).rate_limiting ==
              (messages::RateLimitingConfig{
                  .method = messages::WindowRateLimitingConfig{.time_window_seconds = 60, .num_max_executions = 5}}));
  const messages::ContainerConfiguration container = room.container(1);
  // Bash runs the activation script, which receives the path of the Python script as its argument.
  EXPECT_EQ(container.command, (std::vector<std::string>{"bash", "/input/env_activation.sh", "/input/run.py"}));
  std::vector<std::string> mounts;
  for (const messages::MountPoint& mount : container.mounts) mounts.push_back(mount.path + "<-" + mount.dependency);
  EXPECT_EQ(mounts, (std::vector<std::string>{"run.py<-n_script.py", "config.json<-config.json",
                                              "custom_environment<-env_env_create",
                                              "env_activation.sh<-n_env_activation_script"}));
  // Logs are off because this room has no debug feature; the second room below turns them on. The
  // two memory values stay unset because the context has `container_resource_settings` false.
  EXPECT_FALSE(container.include_logs_on_error);
  EXPECT_FALSE(container.minimum_container_memory_size.has_value());
  EXPECT_FALSE(container.extra_chunk_cache_size_to_available_memory_ratio.has_value());
  // Only the container is recorded as a Python node, not its activation node.
  EXPECT_EQ(room.context.python_node_names, (std::vector<std::string>{"n"}));

  Room debug({"ENABLE_DEBUG_MODE"});
  // The path has no directory, yet the command ends in `/input/ingest.py`: the command is built
  // from the file name and the input folder, not from the path as given.
  PythonComputeNodeSpec plain = spec("ingest.py");
  plain.rate_limiting.reset();
  add_python_compute_node(debug.context, std::move(plain));
  EXPECT_FALSE(debug.node(1).rate_limiting.has_value());
  EXPECT_EQ(debug.container(1).command.back(), "/input/ingest.py");
  EXPECT_TRUE(debug.container(1).include_logs_on_error);
  EXPECT_TRUE(debug.container(1).include_logs_on_success);
}

TEST(PythonEnvironmentNode, TheScriptFileIsTheLastComponentOfTheScriptPath) {
  // A trailing slash or a final `.` is skipped, so `/input/x/./` gives `x`.
  const std::pair<std::string, std::string> named[] = {
      {"/input/run.py", "run.py"}, {"run.py", "run.py"}, {"/input/view.py/", "view.py"}, {"/input/x/./", "x"}};
  for (const auto& [path, file] : named) EXPECT_EQ(script_file_name(path), file) << path;
  // None of these ends in a name: they are empty, consist of slashes and dots only, or end in
  // `..`, which is refused and not resolved to a parent folder.
  for (const std::string path : {"", "/", "/input/..", ".", "//./"}) {
    try {
      script_file_name(path);
      // Unlike `FAIL`, this lets the loop go on, so one run reports each path that was wrongly
      // accepted.
      ADD_FAILURE() << path;
    } catch (const CompileError& error) {
      EXPECT_STREQ(error.what(), "Unable to get file name") << path;
    }
  }
  // The activation node comes first, so a failed node leaves it behind and nothing else.
  Room room;
  EXPECT_THROW(add_python_compute_node(room.context, spec("/input/..")), CompileError);
  ASSERT_EQ(room.context.elements.size(), 1u);
  EXPECT_EQ(room.context.elements[0].id, "n_env_activation_script");
  // The name is recorded only once the node itself succeeds, so the failed node is missing from
  // this list.
  EXPECT_TRUE(room.context.python_node_names.empty());
}

}  // namespace
}  // namespace tessel::media
