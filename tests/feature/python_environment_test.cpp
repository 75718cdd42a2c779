/*
 * Checks the nodes that set up a Python environment, field by field. The functions under test
 * append to a list owned by the caller; the helpers then open each element, whose config is a
 * serialised message, and decode it as static content or as a container configuration. Nodes refer
 * to one another by name, so ids, dependencies and mounts have to agree, and the run command
 * reaches the environment through the same names.
 */
#include "tessel/feature/python_environment.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessel/messages/static_content_configuration.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"
#include "tessel/resources/resources.hpp"

namespace {

using namespace tessel::feature;
using namespace tessel::messages;
namespace proto = tessel::proto;

// The result refers into element, so it is valid only while that element stays in place. EXPECT is
// used because ASSERT needs a function that returns void. std::get throws, and so fails the test,
// when the element is not a branch node.
const ComputeNodeBranch& branch_of(const ConfigurationElement& element) {
  const auto& node = std::get<ComputeNode>(element.element);
  EXPECT_EQ(node.node_name, element.id);
  EXPECT_FALSE(node.rate_limiting.has_value()) << element.id;
  return std::get<ComputeNodeBranch>(node.node);
}

std::string static_content_of(const ComputeNodeBranch& branch) {
  const auto config = proto::decode_length_delimited<StaticContentConfiguration>(branch.config);
  return std::get<StaticContent>(config.configuration).content;
}

// value() throws when the worker configuration has no container, so a missing one fails the test
// instead of comparing as a default.
ContainerConfiguration container_of(const ComputeNodeBranch& branch) {
  return proto::decode_length_delimited<ContainerWorkerConfiguration>(branch.config).container.value();
}

// The fields of a branch node other than its configuration.
struct Expected {
  std::string name;
  std::vector<std::string> dependencies;
  ComputeNodeOutputFormat output_format;
  std::string specification_id;
  std::uint32_t protocol;
};

void expect_node(const ConfigurationElement& element, const Expected& expected) {
  EXPECT_EQ(element.id, expected.name);
  const ComputeNodeBranch& branch = branch_of(element);
  EXPECT_EQ(branch.dependencies, expected.dependencies) << expected.name;
  EXPECT_EQ(branch.output_format, expected.output_format) << expected.name;
  EXPECT_EQ(branch.attestation_specification_id, expected.specification_id) << expected.name;
  EXPECT_EQ(branch.protocol, ComputeNodeProtocol{expected.protocol}) << expected.name;
}

// The two specifications differ in id and in protocol, 3 against 7, so a node built with the wrong
// one is caught by expect_node.
PythonEnvironmentInputs inputs(std::string_view requirements) {
  return {.name = "env",
          .requirements = requirements,
          .static_content = {.specification_id = "static_spec", .protocol = 3},
          .python = {.specification_id = "python_spec", .protocol = 7},
          .minimum_container_memory_size = std::nullopt,
          .extra_chunk_cache_size_to_available_memory_ratio = std::nullopt};
}

TEST(PythonEnvironmentNodes, FourNodesAfterWhatTheListHeld) {
  std::vector<ConfigurationElement> elements(1);
  elements[0].id = "existing";
  add_python_environment_nodes(elements, inputs("pandas==2.0\nnumpy\n"));

  // ASSERT ends the test on a wrong size, because the indexing below would run past the end.
  ASSERT_EQ(elements.size(), 5u);
  EXPECT_EQ(elements[0].id, "existing");
  expect_node(elements[1], {"env_env_creation_script", {}, ComputeNodeOutputFormat::Raw, "static_spec", 3});
  expect_node(elements[2], {"env_env_requirements", {}, ComputeNodeOutputFormat::Raw, "static_spec", 3});
  expect_node(elements[3], {"env_env_create",
                            {"env_env_creation_script", "env_env_requirements"},
                            ComputeNodeOutputFormat::Zip,
                            "python_spec",
                            7});
  expect_node(elements[4], {"env_env_report", {"env_env_create"}, ComputeNodeOutputFormat::Zip, "python_spec", 7});

  EXPECT_EQ(static_content_of(branch_of(elements[1])), tessel::resources::get("feature/env/env_creation.py"));
  EXPECT_EQ(static_content_of(branch_of(elements[2])), "pandas==2.0\nnumpy\n");

  // A mount path is relative to /input: mounting the script node as env_creation.py puts its
  // content where the command looks for it. Both mounted nodes must also be dependencies of this
  // node.
  ContainerConfiguration creation{
      .command = {"python", "/input/env_creation.py"},
      .mounts = {{"env_creation.py", "env_env_creation_script"}, {"requirements.txt", "env_env_requirements"}},
      .output_path = "/output",
      .include_logs_on_error = true,
      .include_logs_on_success = true,
  };
  // The settings must be present even with default values; the report container below is expected
  // to have none.
  creation.extra_settings.emplace().settings = EnvironmentCreationSettings{};
  // The report node runs no Python. It mounts the output of the creation node as
  // custom_environment and copies report.json out of it, hence its single dependency.
  const ContainerConfiguration report{
      .command = {"cp", "/input/custom_environment/report.json", "/output/report.json"},
      .mounts = {{"custom_environment", "env_env_create"}},
      .output_path = "/output",
      .include_logs_on_error = true,
      .include_logs_on_success = true,
  };
  EXPECT_EQ(container_of(branch_of(elements[3])), creation) << proto::debug_text(container_of(branch_of(elements[3])));
  EXPECT_EQ(container_of(branch_of(elements[4])), report) << proto::debug_text(container_of(branch_of(elements[4])));
}

TEST(PythonEnvironmentNodes, MemorySettingsReachBothContainers) {
  PythonEnvironmentInputs environment = inputs("");
  // Zero has to arrive as a set value: an optional that holds 0 is not equal to an empty one.
  environment.minimum_container_memory_size = 0;
  // 0.25 has an exact binary form, so plain equality still holds after encoding and decoding.
  environment.extra_chunk_cache_size_to_available_memory_ratio = 0.25f;
  std::vector<ConfigurationElement> elements;
  add_python_environment_nodes(elements, environment);
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_EQ(static_content_of(branch_of(elements[1])), "");
  // The list started empty, so the nodes sit one place earlier than in the first test: index 2 is
  // the creation node and 3 the report.
  for (const ConfigurationElement* element : {&elements[2], &elements[3]}) {
    const ContainerConfiguration container = container_of(branch_of(*element));
    EXPECT_EQ(container.minimum_container_memory_size, 0u) << element->id;
    EXPECT_EQ(container.extra_chunk_cache_size_to_available_memory_ratio, 0.25f) << element->id;
  }
  EXPECT_TRUE(container_of(branch_of(elements[2])).extra_settings.has_value());
  EXPECT_FALSE(container_of(branch_of(elements[3])).extra_settings.has_value());
}

TEST(PythonEnvironmentNodes, ActivationScriptNode) {
  std::vector<ConfigurationElement> elements;
  add_env_activation_script_node("lumq_media_dcr_python", elements, {.specification_id = "static_spec", .protocol = 2});
  ASSERT_EQ(elements.size(), 1u);
  expect_node(elements[0],
              {"lumq_media_dcr_python_env_activation_script", {}, ComputeNodeOutputFormat::Raw, "static_spec", 2});
  EXPECT_EQ(static_content_of(branch_of(elements[0])), tessel::resources::get("feature/env/env_activation.sh"));
}

TEST(PythonEnvironmentNodes, RunCommandAppendsTheTwoMounts) {
  std::vector<MountPoint> mounts = {{"script.py", "script_node"}};
  // The two names are independent: "env" leads to env_env_create and "activation" to
  // activation_env_activation_script. The call adds just those two mounts behind the existing
  // ones, so the caller has to mount script.py itself, as is done here.
  const auto command = python_environment_run_command("env", "activation", "script.py", mounts);
  EXPECT_EQ(command, (std::vector<std::string>{"bash", "/input/env_activation.sh", "/input/script.py"}));
  const std::vector<MountPoint> expected = {{"script.py", "script_node"},
                                            {"custom_environment", "env_env_create"},
                                            {"env_activation.sh", "activation_env_activation_script"}};
  EXPECT_EQ(mounts, expected);
}

}  // namespace
