/*
 * Checks three builders on their own, without compiling a whole room: the base permissions of a
 * user, the encoded configuration of an SQL computation, and the entry that a dataset sink makes
 * from its input. Each is called directly and its result compared with messages written out by
 * hand or, for SQL, with the bytes the general codec gives for the same message. The order of
 * permissions and of table bindings is part of what is compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fake_version.hpp"
#include "tessel/data_science/node_compiler/dataset_sink_input.hpp"
#include "tessel/data_science/node_compiler/sql_computation_config.hpp"
#include "tessel/data_science/permissions/user_permissions.hpp"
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
  // The comparison is ordered. Development adds 10 and an interactive room adds 9 and 11 behind
  // the seven common kinds; with both, 10 still comes before 9, giving ten permissions in all.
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
  // The outer spaces and the capital letter show that the name is neither trimmed nor lowercased,
  // in the element id or in the email.
  const auto element = ds::user_permission_element(" A@x ", ds::build_base_user_permissions(false, false));
  EXPECT_EQ(element.id, "participant_ A@x ");
  const auto& permission = std::get<msg::UserPermission>(element.element);
  EXPECT_EQ(permission.email, " A@x ");
  EXPECT_EQ(permission.authentication_method_id, "authentication_method");
  EXPECT_EQ(permission.permissions.size(), 7u);
}

// The node id and the additional id are fixed fillers that the expected message leaves out, so
// encoding either of them would break the comparison.
ds::ResolvedTableMapping mapping(std::string table, std::string main_id) {
  return {.node_id = "n", .main_id = std::move(main_id), .additional_id = "extra", .table_name = std::move(table)};
}

// The bytes are those of the codec for the message holding the statement, the privacy setting when given, no
// constraints and one binding of table name to main id per mapping in order, where fields are left out (an empty
// string, a group size of 0) and where a length or value takes more than one byte.
TEST(SqlComputationConfig, WritesTheBytesOfTheComputationMessage) {
  // 200 characters exceed 127, the largest length that fits in one varint byte.
  const std::string long_text(200, 's');
  const struct {
    const char* name;
    std::string statement;
    std::optional<msg::PrivacySettings> privacy;
    std::vector<ds::ResolvedTableMapping> mappings;
  } cases[] = {
      {"nothing", "", std::nullopt, {}},
      {"a statement", "SELECT * FROM t", std::nullopt, {}},
      {"bindings in order", "SELECT * FROM t", std::nullopt, {mapping("t", "a_validation"), mapping("u", "b")}},
      {"empty names", "s", std::nullopt, {mapping("", "b"), mapping("t", ""), mapping("", "")}},
      {"privacy of 0", "s", msg::PrivacySettings{0}, {}},
      {"privacy of 5", "s", msg::PrivacySettings{5}, {mapping("t", "b")}},
      {"negative privacy", "", msg::PrivacySettings{-7}, {}},
      {"long texts", long_text, msg::PrivacySettings{1}, {mapping(long_text, long_text)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The privacy setting is copied as an optional, which keeps an absent setting apart from one
    // that is present with a group size of 0.
    msg::ComputationConfiguration expected{.sqlStatement = c.statement, .privacySettings = c.privacy};
    for (const auto& m : c.mappings) expected.tableDependencyMappings.push_back({m.table_name, m.main_id});
    EXPECT_EQ(ds::encode_sql_computation_worker_config(c.statement, c.privacy, c.mappings),
              proto::encode_length_delimited(msg::SqlWorkerConfiguration{.configuration = expected}));
  }
}

ds::DatasetSinkInput input(std::string dependency, ds::InputDataType type) {
  return {.dependency = std::move(dependency), .dataset_name = "set", .input_data_type = std::move(type)};
}

ds::ZipInputDataType files(std::vector<std::string> names) { return ds::ZipInputDataType{std::move(names)}; }

TEST(DatasetSinkInput, TheEntryNamesTheMainComputeNodeAndConvertsTheInputType) {
  const ds::NodeMap<9> nodes{{"t", raw_leaf("t")}, {"q", sql_node("q", "spec")}};
  // Only t gets a suffix, so the expected t_validation shows that the entry carries the result of
  // this callback and not the dependency as given.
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
  // The single file option matters for a list of exactly one file: a alone becomes {a, set} under
  // DatasetName and plain {a} under Unnamed. Two files stay unnamed even under DatasetName, and a
  // list without files stays a list instead of turning into all files.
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
    // Node ids are matched by exact case, so T does not find t.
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
