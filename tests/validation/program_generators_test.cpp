// Generators v2 to v7: the node tables for one and two tables, what each version and flag
// changes, and the once-per-room script nodes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../messages/builders.hpp"
#include "generator_cases.hpp"

namespace {

using namespace tessel::testing;
using tessel::feature::FormatType;
using tessel::messages::ComputeNodeLeaf;

// Runs the numbered validation generators on a one-column configuration and compares the nodes
// they append with text templates. append_table picks the templates for a version, append_filled
// puts a case's values into their braces, and element_texts turns the generated nodes into text of
// the same form, so both lists are compared whole and in order. The remaining tests look at the
// elements directly: between versions, between flag settings, and after a list that already holds
// elements.
const ValidationConfigV0 one_column{.columns = {{.format_type = FormatType::String, .allow_null = false}}};
const char* const one_column_document =
    R"("{\"version\":\"v0\",\"config\":{\"columns\":[{\"formatType\":\"STRING\",\"allowNull\":false}]}}")";

// Both stand ahead of the first table's nodes, in this order. Only the run script's path varies;
// the check script is the v2 file for every version tested here.
const std::vector<std::string> script_nodes = {
    "__validation_script static static-spec@3: [{run_script}]",
    "__validation_check static static-spec@3: [validation/v2/check_validation.py]",
};

// The per-table nodes of both generations; the log node only from v4 on.
const std::string config_node = "{name}_validation_config static static-spec@3: {document}";
// `{spark}` follows `/output/types` with no space between them, so a case's spark text must be
// empty or bring its own leading space.
const std::string validation_node =
    "{name}_validation container python-spec@7 logs {logs}: python /input/run_validation.py --input /input/input_data "
    "--config /input/validation_config --bin /bin/validate --output /output/{output} --report "
    "/output/validation-report.json --types /output/types{spark} | mounts run_validation.py=__validation_script, "
    "validation_config={name}_validation_config, input_data={input} | deps {input}, __validation_script, "
    "{name}_validation_config";
// `|| :` makes the command succeed even when the copy fails, since `:` exits with 0.
const std::string log_node =
    "{name}_validation_log container python-spec@7 logs ES: sh -c cp /input/upstream/container.log /output/ 2> "
    "/dev/null || : | mounts upstream={name}_validation | deps {name}_validation";
const std::string report_node =
    "{name}_validation_report container python-spec@7 logs E-: cp /input/validation/validation-report.json "
    "/output/validation-report.json | mounts validation={name}_validation | deps {name}_validation";
const std::string check_node =
    "{name}_validation_check container python-spec@7 logs E-: python /input/check_validation.py | mounts "
    "check_validation.py=__validation_check, validation={name}_validation | deps {name}_validation, __validation_check";

struct VersionCase {
  int version;
  Flags flags;
  // Decides three things: whether a log node is expected, whether the validation node logs `ES` or
  // `E-`, and how many nodes a table adds.
  bool second_generation;
  std::string output;
  std::string spark;
};

// Some rows pass flags that must have no effect. `drop_invalid_rows` leaves no trace in v7 either:
// its row with all three flags expects only the Parquet name and ` --force-spark`.
const VersionCase version_cases[] = {
    {2, {}, false, "dataset.csv", ""},
    {3, {.write_parquet = true, .force_spark = true, .drop_invalid_rows = true}, false, "dataset.csv", ""},  // no flags
    {4, {}, true, "dataset.csv", ""},
    {4, {.write_parquet = true, .force_spark = true}, true, "dataset.parquet", ""},  // v4 takes no force-Spark flag
    {5, {}, true, "dataset.csv", ""},
    {5, {.write_parquet = true, .force_spark = true}, true, "dataset.parquet", " --force-spark"},
    {6, {.write_parquet = true}, true, "dataset.parquet", ""},
    {6, {.force_spark = true}, true, "dataset.csv", " --force-spark"},
    {7,
     {.write_parquet = true, .force_spark = true, .drop_invalid_rows = true},
     true,
     "dataset.parquet",
     " --force-spark"},
    {7, {}, true, "dataset.csv", ""},
};

// v7 runs v6's script.
std::string run_script_path(int version) {
  return "validation/v" + std::to_string(version == 7 ? 6 : version) + "/run_validation.py";
}

void append_table(std::vector<std::string>& lines, const VersionCase& c, const std::string& name,
                  const std::string& input) {
  // This order is part of what is tested, as whole lists are compared. The log node goes between
  // validation and report.
  std::vector<std::string> table = {config_node, validation_node};
  if (c.second_generation) table.push_back(log_node);
  table.push_back(report_node);
  table.push_back(check_node);
  // `document` is the configuration JSON as a quoted string with its inner quotes escaped, the
  // form in which the node text shows it.
  append_filled(lines, table,
                {{"name", name},
                 {"input", input},
                 {"document", one_column_document},
                 {"logs", c.second_generation ? "ES" : "E-"},
                 {"output", c.output},
                 {"spark", c.spark}});
}

TEST(ProgramGenerators, AppendTheScriptNodesOnceAndEachTablesNodes) {
  const KnownTexts known = known_validation_texts();
  for (const VersionCase& c : version_cases) {
    SCOPED_TRACE("v" + std::to_string(c.version) + c.output + c.spark);
    std::vector<std::string> expected;
    append_filled(expected, script_nodes, {{"run_script", run_script_path(c.version)}});
    append_table(expected, c, "a", "a_leaf");

    // This list and `expected` both grow over the two calls, so the second comparison also shows
    // that the first table's nodes stayed as they were.
    ConfigurationElements nodes;
    call_generator(c.version, nodes, "a", "a_leaf", one_column, c.flags);
    // Two script nodes plus five or four per table: 2 + 5 = 7 or 2 + 4 = 6 here, and 2 + 10 = 12
    // or 2 + 8 = 10 after the second table.
    EXPECT_EQ(nodes.size(), c.second_generation ? 7u : 6u);
    EXPECT_EQ(element_texts(nodes, known), expected);

    // A second table, whose input node bears its own name, adds only its own nodes.
    append_table(expected, c, "b", "b");
    call_generator(c.version, nodes, "b", "b", one_column, c.flags);
    EXPECT_EQ(nodes.size(), c.second_generation ? 12u : 10u);
    EXPECT_EQ(element_texts(nodes, known), expected);
  }
}

ConfigurationElements generate(int version, Flags flags = {}) {
  ConfigurationElements nodes;
  call_generator(version, nodes, "t", "t_leaf", one_column, flags);
  return nodes;
}

// Element by element, the ids of the elements in which `a` and `b` differ.
std::vector<std::string> differing_ids(const ConfigurationElements& a, const ConfigurationElements& b) {
  // A size mismatch is recorded without leaving the helper, so the loop below stops at the shorter
  // list. Elements are paired by position, not by id.
  EXPECT_EQ(a.size(), b.size());
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (!(a[i] == b[i])) ids.push_back(a[i].id);
  }
  return ids;
}

TEST(ProgramGenerators, VersionsOfOneGenerationDifferOnlyInTheRunScript) {
  const std::vector<std::string> script_only = {"__validation_script"};
  EXPECT_EQ(differing_ids(generate(2), generate(3)), script_only);
  // `force_spark` is left out here: v4 ignores it and v5 does not, so their validation nodes would
  // differ too.
  for (const Flags flags : {Flags{}, Flags{.write_parquet = true}}) {
    EXPECT_EQ(differing_ids(generate(4, flags), generate(5, flags)), script_only);
    EXPECT_EQ(differing_ids(generate(5, flags), generate(6, flags)), script_only);
    EXPECT_EQ(differing_ids(generate(6, flags), generate(7, flags)), std::vector<std::string>{});
  }
  for (const int version : {5, 6, 7}) {
    EXPECT_EQ(differing_ids(generate(version), generate(version, {.force_spark = true})),
              std::vector<std::string>{"t_validation"});
    EXPECT_EQ(differing_ids(generate(version), generate(version, {.write_parquet = true})),
              std::vector<std::string>{"t_validation"});
  }
}

TEST(ProgramGenerators, ScriptNodesAreAddedOnlyWhenNoElementHasTheirExactId) {
  using tessel::test::element;
  using tessel::test::node;
  struct Case {
    const char* name;
    ConfigurationElements before;
    std::vector<std::string> added_scripts;
  };
  const auto leaf = [](const char* id) { return element(id, node(id, ComputeNodeLeaf{})); };
  // The whole id decides, whatever kind of element bears it: a UserPermission called
  // `__validation_script` keeps the script node out, while an extra `x`, a missing underscore or a
  // trailing space is no match.
  const Case cases[] = {
      {"check script present, as a leaf", {leaf("__validation_check")}, {"__validation_script"}},
      {"run script present, as an element of another kind",
       {element("__validation_script", tessel::messages::UserPermission{})},
       {"__validation_check"}},
      {"only longer and shorter ids",
       {leaf("__validation_scriptx"), leaf("_validation_check"), leaf("__validation_check ")},
       {"__validation_script", "__validation_check"}},
      {"both present", {leaf("__validation_check"), leaf("__validation_script")}, {}},
  };
  for (const int version : {2, 4, 7}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("v" + std::to_string(version) + " " + c.name);
      ConfigurationElements nodes = c.before;
      call_generator(version, nodes, "t", "t_leaf", one_column);
      // Must stop the test on failure: std::equal below reads as many elements from `nodes` as
      // `before` holds.
      ASSERT_GT(nodes.size(), c.before.size());
      EXPECT_TRUE(std::equal(c.before.begin(), c.before.end(), nodes.begin()));
      std::vector<std::string> added;
      for (std::size_t i = c.before.size(); i < nodes.size(); ++i) {
        // The table's own ids start with `t_`, so the two underscores single out the script nodes.
        if (nodes[i].id.starts_with("__")) added.push_back(nodes[i].id);
      }
      EXPECT_EQ(added, c.added_scripts);
      // The table's nodes follow the scripts directly: with three elements before and two scripts
      // added, the configuration node is at index 5; with both scripts already present, at 2 + 0 =
      // 2.
      EXPECT_EQ(nodes[c.before.size() + c.added_scripts.size()].id, "t_validation_config");
    }
  }
}

TEST(ProgramGenerators, VersionsWithoutAGeneratorAreRefused) {
  for (const int version : {1, 16}) {
    ConfigurationElements nodes;
    try {
      call_generator(version, nodes, "t", "t_leaf", one_column);
      // Reached only if the call returns without throwing.
      ADD_FAILURE() << "no error for v" << version;
    } catch (const tessel::CompileError& e) {
      EXPECT_EQ(e.message(), "No validation generator v" + std::to_string(version));
    }
    // A refused call must not leave part of its nodes in the caller's list.
    EXPECT_TRUE(nodes.empty());
  }
}

}  // namespace
