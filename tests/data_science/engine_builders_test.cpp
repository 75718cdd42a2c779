#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fake_version.hpp"
#include "tessel/data_science/shared/dataset_sink_input.hpp"
#include "tessel/data_science/shared/sql_computation_config.hpp"
#include "tessel/data_science/shared/user_permissions.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::test {
namespace {

using ::testing::ElementsAreArray;

// The field number of each permission: its alternative index in the oneof.
std::vector<std::size_t> field_numbers(const std::vector<msg::Permission>& permissions) {
  std::vector<std::size_t> numbers;
  for (const auto& permission : permissions) numbers.push_back(permission.permission.index());
  return numbers;
}

TEST(BaseUserPermissions, SevenKindsThenDevelopmentThenTheTwoMergeKinds) {
  struct Case {
    bool development;
    bool interactive;
    std::vector<std::size_t> fields;
  };
  const Case cases[] = {
      {false, false, {5, 4, 3, 7, 8, 13, 14}},
      {true, false, {5, 4, 3, 7, 8, 13, 14, 10}},
      {false, true, {5, 4, 3, 7, 8, 13, 14, 9, 11}},
      {true, true, {5, 4, 3, 7, 8, 13, 14, 10, 9, 11}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(field_numbers(ds::build_base_user_permissions(c.development, c.interactive)),
                ElementsAreArray(c.fields))
        << c.development << c.interactive;
  }
}

TEST(BaseUserPermissions, TheUserPermissionElementIsNamedAfterTheUserVerbatim) {
  const auto element = ds::user_permission_element(" A@x ", ds::build_base_user_permissions(false, false));
  EXPECT_EQ(element.id, "participant_ A@x ");
  const auto& permission = std::get<msg::UserPermission>(element.element);
  EXPECT_EQ(permission.email, " A@x ");
  EXPECT_EQ(permission.authentication_method_id, "authentication_method");
  EXPECT_EQ(permission.permissions.size(), 7u);
}

ds::ResolvedTableMapping mapping(std::string table, std::string main_id) {
  return {.node_id = "n", .main_id = std::move(main_id), .additional_ids = {"extra"}, .table_name = std::move(table)};
}

TEST(SqlComputationConfig, OneBindingPerMappingInOrderAndNoConstraints) {
  const auto configuration = ds::build_sql_computation_worker_config("SELECT * FROM t", std::nullopt,
                                                                     {mapping("t", "a_validation"), mapping("t", "b")});
  EXPECT_EQ(configuration,
            (msg::ComputationConfiguration{.sqlStatement = "SELECT * FROM t",
                                           .tableDependencyMappings = {{"t", "a_validation"}, {"t", "b"}}}));
  EXPECT_EQ(ds::build_sql_computation_worker_config("s", msg::PrivacySettings{5}, {}).privacySettings,
            msg::PrivacySettings{5});
  // An empty statement and no mappings encode to nothing at all.
  EXPECT_EQ(proto::encode(ds::build_sql_computation_worker_config("", std::nullopt, {})), "");
}

ds::DatasetSinkInput input(std::string dependency, ds::InputDataType type) {
  return {.dependency = std::move(dependency), .dataset_name = "set", .input_data_type = std::move(type)};
}

ds::ZipInputDataType files(std::vector<std::string> names) { return ds::ZipInputDataType{std::move(names)}; }

TEST(DatasetSinkInput, TheEntryNamesTheMainComputeNodeAndConvertsTheInputType) {
  const ds::NodeMap<9> nodes{{"t", raw_leaf("t")}, {"q", sql_node("q", "spec")}};
  const auto main_id = [](const Node& node) { return node.id + (node.id == "t" ? "_validation" : ""); };
  using enum ds::SingleZipFileName;
  const auto resolve = [&](ds::DatasetSinkInput sink_input, ds::SingleZipFileName single_file) {
    return ds::resolve_dataset_sink_input(std::move(sink_input), nodes, main_id, single_file);
  };
  const auto zip = [](std::vector<msg::ZipFile> listed) {
    return msg::ZipInput{.files = msg::ZipFileList{std::move(listed)}};
  };
  struct Case {
    ds::DatasetSinkInput input;
    ds::SingleZipFileName single_file;
    msg::SinkInput entry;
  };
  const Case cases[] = {
      {input("t", ds::RawInputData{}), DatasetName, {"t_validation", "set", msg::RawInput{}}},
      {input("q", ds::ZipInputDataType{ds::AllZipFiles{}}),
       Unnamed,
       {"q", "set", msg::ZipInput{.files = msg::AllZipFiles{}}}},
      {input("q", files({"a", "b"})), DatasetName, {"q", "set", zip({{"a"}, {"b"}})}},
      {input("q", files({"a"})), Unnamed, {"q", "set", zip({{"a"}})}},
      {input("q", files({"a"})), DatasetName, {"q", "set", zip({{"a", "set"}})}},
      {input("q", files({})), DatasetName, {"q", "set", zip({})}},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve(c.input, c.single_file), c.entry) << c.entry.dependency;

  try {
    resolve(input("T", ds::RawInputData{}), Unnamed);
    FAIL();
  } catch (const CompileError& error) {
    EXPECT_EQ(error.message(), "No node found for 'T'");
  }
  ds::S3SinkComputationNode sink;
  sink.upload_dependency_id = "up";
  EXPECT_EQ(ds::format_no_node_found_error_for_node(sink), "No node found for 'up'");
}

}  // namespace
}  // namespace tessel::test
