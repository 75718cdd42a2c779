// Generators v8 to v15: the node tables for one and two tables, the requirement texts,
// the environment tests and the half-built environment error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../messages/builders.hpp"
#include "generator_cases.hpp"
#include "tessel/error.hpp"
#include "tessel/util/debug_quote.hpp"

namespace {

using namespace tessel::testing;
using tessel::feature::FormatType;
using tessel::messages::ComputeNodeLeaf;

// The column has no name and there are no table rules, and the document below has no key for
// either.
const ValidationConfigV0 one_column{.columns = {{.format_type = FormatType::Integer, .allow_null = true}}};
// Written as `debug_quoted` shows it: the outer quotes and the backslashes are part of the
// expected line.
const char* const one_column_document =
    R"("{\"version\":\"v0\",\"config\":{\"columns\":[{\"formatType\":\"INTEGER\",\"allowNull\":true}]}}")";

// In the order the nodes are appended. `{env}` is only a prefix, so the first id is
// `a_validation_env_creation_script` for table `a` in v8 and
// `__validation_python_env_env_creation_script`, with `env` twice, in later versions.
const std::vector<std::string> environment_nodes = {
    "{env}_env_creation_script static static-spec@3: [feature/env/env_creation.py]",
    "{env}_env_requirements static static-spec@3: {requirements}",
    "{env}_env_create container python-spec@7 logs ES: python /input/env_creation.py | mounts "
    "env_creation.py={env}_env_creation_script, requirements.txt={env}_env_requirements | extra "
    "ContainerExtraSettings { settings: Some(EnvironmentCreation(EnvironmentCreationSettings)) } | deps "
    "{env}_env_creation_script, {env}_env_requirements",
    "{env}_env_report container python-spec@7 logs ES: cp /input/custom_environment/report.json /output/report.json | "
    "mounts custom_environment={env}_env_create | deps {env}_env_create",
    "{env}_env_activation_script static static-spec@3: [feature/env/env_activation.sh]",
};

// These ids hold no placeholder: one pair of script nodes serves every table in the list, and v8
// to v15 all use the same two texts.
const std::vector<std::string> script_nodes = {
    "__validation_script static static-spec@3: [validation/v8/run_validation.py]",
    "__validation_check static static-spec@3: [validation/v2/check_validation.py]",
};

// The args node has an id of its own but bears the node name of the config node, hence the " as "
// in its line. Mounts and dependencies refer to nodes by id, which keeps the two apart. In the log
// node, `|| :` lets the command succeed even when there is no log to copy.
const std::vector<std::string> table_nodes = {
    "{name}_validation_args as {name}_validation_config static static-spec@3: {args}",
    "{name}_validation_config static static-spec@3: {document}",
    "{name}_validation container python-spec@7 logs ES: bash /input/env_activation.sh /input/run_validation.py | "
    "mounts "
    "run_validation.py=__validation_script, validation_config={name}_validation_config, input_data={input}, "
    "args.json={name}_validation_args, custom_environment={env}_env_create, "
    "env_activation.sh={env}_env_activation_script | deps {input}, __validation_script, {name}_validation_config, "
    "{name}_validation_args, {env}_env_create, {env}_env_activation_script",
    "{name}_validation_log container python-spec@7 logs ES: sh -c cp /input/upstream/container.log /output/ 2> "
    "/dev/null || : | mounts upstream={name}_validation | deps {name}_validation",
    "{name}_validation_report container python-spec@7 logs E-: cp /input/validation/validation-report.json "
    "/output/validation-report.json | mounts validation={name}_validation | deps {name}_validation",
    "{name}_validation_check container python-spec@7 logs E-: python /input/check_validation.py | mounts "
    "check_validation.py=__validation_check, validation={name}_validation | deps {name}_validation, __validation_check",
};

// What differs between the versions: the requirement text, and the flags paired with the JSON they
// must produce in the args node.
struct VersionCase {
  int version;
  std::string requirements;  // the environment's requirements file, byte for byte
  Flags flags;
  std::string args;
};

// The texts of v10 and v11 end without a newline and the others with one, a difference the
// comparison keeps. Flags left out of an initializer are expected as false, so v10 with `{}`
// yields three false values, and each flag is seen both set and unset across the cases.
const VersionCase version_cases[] = {
    {8,
     "lumq_validation==0.1.1-rc2\n",
     {.write_parquet = true, .force_spark = false, .drop_invalid_rows = true},
     R"({"should_write_parquet":true,"force_spark_validation":false,"should_drop_invalid_rows":true})"},
    {9,
     "lumq_validation==0.1.2\n",
     {.write_parquet = false, .force_spark = true, .drop_invalid_rows = false},
     R"({"should_write_parquet":false,"force_spark_validation":true,"should_drop_invalid_rows":false})"},
    {10,
     "lumq_validation==0.1.3",
     {},
     R"({"should_write_parquet":false,"force_spark_validation":false,"should_drop_invalid_rows":false})"},
    {11,
     "lumq_validation==0.1.4",
     {.write_parquet = true, .force_spark = true, .drop_invalid_rows = true},
     R"({"should_write_parquet":true,"force_spark_validation":true,"should_drop_invalid_rows":true})"},
    {12,
     "lumq_validation==0.1.5\n",
     {.drop_invalid_rows = true},
     R"({"should_write_parquet":false,"force_spark_validation":false,"should_drop_invalid_rows":true})"},
    {13,
     "lumq_validation==0.1.7\n",
     {.write_parquet = true},
     R"({"should_write_parquet":true,"force_spark_validation":false,"should_drop_invalid_rows":false})"},
    {14,
     "lumq_validation==0.1.8\n",
     {.force_spark = true},
     R"({"should_write_parquet":false,"force_spark_validation":true,"should_drop_invalid_rows":false})"},
    {15,
     "lumq_validation==0.2.0\n",
     {.write_parquet = true, .force_spark = true},
     R"({"should_write_parquet":true,"force_spark_validation":true,"should_drop_invalid_rows":false})"},
};

// v8 names the environment after the table, such as `a_validation`; later versions share one fixed
// prefix among all tables.
std::string environment_of(int version, const std::string& name) {
  return version == 8 ? name + "_validation" : "__validation_python_env";
}

// Requirements and args are quoted here because `content_text` quotes contents of up to 240 bytes
// that are not a known text. The document constant is quoted already and must not be quoted twice.
std::vector<std::pair<std::string, std::string>> values(const VersionCase& c, const std::string& name,
                                                        const std::string& input) {
  return {{"env", environment_of(c.version, name)},
          {"requirements", tessel::util::debug_quoted(c.requirements)},
          {"name", name},
          {"input", input},
          {"args", tessel::util::debug_quoted(c.args)},
          {"document", one_column_document}};
}

// The first table yields 5 environment, 2 script and 6 table nodes, 13 in all. Both `expected` and
// `nodes` keep growing for the second table, so the last comparison also shows that the first
// table's nodes were left as they were.
TEST(PackageGenerators, AppendTheEnvironmentTheScriptNodesAndEachTablesNodes) {
  const KnownTexts known = known_validation_texts();
  for (const VersionCase& c : version_cases) {
    SCOPED_TRACE("v" + std::to_string(c.version));
    std::vector<std::string> expected;
    append_filled(expected, environment_nodes, values(c, "a", "a_leaf"));
    append_filled(expected, script_nodes, {});
    append_filled(expected, table_nodes, values(c, "a", "a_leaf"));

    ConfigurationElements nodes;
    call_generator(c.version, nodes, "a", "a_leaf", one_column, c.flags);
    EXPECT_EQ(nodes.size(), 13u);
    EXPECT_EQ(element_texts(nodes, known), expected);
    // Compares the raw bytes as well, without the quoting that the line texts go through.
    EXPECT_EQ(static_content(nodes, environment_of(c.version, "a") + "_env_requirements"), c.requirements);

    // A second table, whose input node bears its own name: v8 gives it an environment of
    // its own, later versions only its six nodes.
    if (c.version == 8) append_filled(expected, environment_nodes, values(c, "b", "b"));
    append_filled(expected, table_nodes, values(c, "b", "b"));
    call_generator(c.version, nodes, "b", "b", one_column, c.flags);
    // For v8, 13 + 5 + 6 = 24; for later versions, 13 + 6 = 19. The script nodes are not appended
    // again in either case.
    EXPECT_EQ(nodes.size(), c.version == 8 ? 24u : 19u);
    EXPECT_EQ(element_texts(nodes, known), expected);
  }
}

// v9 is the baseline, so a change meant for one later version that leaks into another node shows
// up here under that node's id.
TEST(PackageGenerators, SharedEnvironmentVersionsDifferOnlyInTheRequirementText) {
  const Flags flags{.write_parquet = true, .drop_invalid_rows = true};
  ConfigurationElements v9;
  call_generator(9, v9, "t", "t_leaf", one_column, flags);
  for (int version = 10; version <= 15; ++version) {
    SCOPED_TRACE("v" + std::to_string(version));
    ConfigurationElements nodes;
    call_generator(version, nodes, "t", "t_leaf", one_column, flags);
    // A fatal check, because the loop below indexes `v9` by positions of `nodes`.
    ASSERT_EQ(nodes.size(), v9.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].id == "__validation_python_env_env_requirements") {
        // Each later version is compared with v9 only, not with the other later versions.
        EXPECT_NE(nodes[i], v9[i]);
      } else {
        EXPECT_EQ(nodes[i], v9[i]) << nodes[i].id;
      }
    }
  }
}

using tessel::test::element;
using tessel::test::node;

// A minimal element for lists that exist before a call: the generators are expected to react to
// its id, not to its contents.
ConfigurationElement leaf(const std::string& id) { return element(id, node(id, ComputeNodeLeaf{})); }

TEST(PackageGenerators, HalfBuiltSharedEnvironmentIsRefusedAndNothingAppended) {
  // Each list holds just one of the two nodes that mark a finished environment: creation,
  // activation, then creation again among other environment nodes. The activation entry is not
  // even a compute node, which shows that the id alone counts.
  const std::vector<ConfigurationElements> half_built = {
      {leaf("__validation_python_env_env_create")},
      {element("__validation_python_env_env_activation_script", tessel::messages::UserPermission{})},
      // The other environment nodes are not looked for.
      {leaf("__validation_python_env_env_creation_script"), leaf("__validation_python_env_env_requirements"),
       leaf("__validation_python_env_env_report"), leaf("__validation_python_env_env_create")},
  };
  // Starts at 9 because v8 does not use the shared environment.
  for (int version = 9; version <= 15; ++version) {
    for (const ConfigurationElements& before : half_built) {
      SCOPED_TRACE("v" + std::to_string(version) + " " + before.back().id);
      ConfigurationElements nodes = before;
      try {
        call_generator(version, nodes, "t", "t_leaf", one_column);
        // Reached only if the call returns normally, in which case the checks in the handler would
        // be skipped without notice.
        ADD_FAILURE() << "no error";
      } catch (const tessel::CompileError& e) {
        EXPECT_EQ(e.message(),
                  "The python environment for the validation was not constructed correctly. The environment needs "
                  "to have both a creation and an activation node!");
        // The length guards the expected text itself, where a space lost or doubled at the joint
        // of the literals is easy to overlook.
        EXPECT_EQ(e.message().size(), 142u);
      }
      // The environment has to be judged before the first node is appended, or a refused call
      // would leave a partly extended list behind.
      EXPECT_EQ(nodes, before);
    }
  }
}

// The ids appended to `before` by one call for table "t".
std::vector<std::string> appended_ids(int version, const ConfigurationElements& before) {
  ConfigurationElements nodes = before;
  call_generator(version, nodes, "t", "t_leaf", one_column);
  // Existing nodes must stay in front and unchanged. This form of `std::equal` reads as many
  // elements of `nodes` as `before` has, so `nodes` must not be shorter.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), nodes.begin()));
  std::vector<std::string> ids;
  // Starts behind the given nodes, so an id that was there beforehand appears in the result only
  // if the call appended it again.
  for (std::size_t i = before.size(); i < nodes.size(); ++i) ids.push_back(nodes[i].id);
  return ids;
}

// The six nodes of table `t` in the order of `table_nodes`; they are expected whatever shared
// nodes exist already.
const std::vector<std::string> t_nodes = {"t_validation_args", "t_validation_config", "t_validation",
                                          "t_validation_log",  "t_validation_report", "t_validation_check"};

// Flattens the groups in the order given, so an expectation reads as the sequence of appended
// groups: both scripts and `t_nodes` make 8 ids.
std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The same five nodes and order as `environment_nodes`; a change to one list needs the same change
// in the other.
std::vector<std::string> environment_ids(const std::string& env) {
  return {env + "_env_creation_script", env + "_env_requirements", env + "_env_create", env + "_env_report",
          env + "_env_activation_script"};
}

// Covers which shared nodes a call leaves out because they exist already. Only ids are compared,
// since the contents are checked by the tests above.
TEST(PackageGenerators, OncePerRoomNodesAreTestedByExactIdOnly) {
  const std::string shared = "__validation_python_env";
  const std::vector<std::string> both_scripts = {"__validation_script", "__validation_check"};
  // Activation stands before creation, the reverse of the order in which a generator appends them:
  // presence counts, not position.
  const ConfigurationElements shared_built = {leaf(shared + "_env_activation_script"), leaf(shared + "_env_create")};
  for (int version = 9; version <= 15; ++version) {
    SCOPED_TRACE("v" + std::to_string(version));
    // Both environment nodes present: no environment node and no requirement text is added.
    EXPECT_EQ(appended_ids(version, shared_built), joined({both_scripts, t_nodes}));
    // The two script nodes are looked for separately, so with the check node present only the run
    // script is added, 1 + 6 = 7 ids.
    ConfigurationElements with_check = shared_built;
    with_check.push_back(leaf("__validation_check"));
    EXPECT_EQ(appended_ids(version, with_check), joined({{"__validation_script"}, t_nodes}));
    // Ids that merely contain the environment's names do not count.
    EXPECT_EQ(appended_ids(version, {leaf(shared + "_env_create_"), leaf("x" + shared + "_env_activation_script")}),
              joined({environment_ids(shared), both_scripts, t_nodes}));
  }

  // v8 looks for the table's activation node alone.
  EXPECT_EQ(appended_ids(8, {leaf("t_validation_env_activation_script"), leaf("__validation_script")}),
            joined({{"__validation_check"}, t_nodes}));
  // A creation node alone does not stop v8 as it stops later versions: it counts as no
  // environment, and all five nodes are appended.
  EXPECT_EQ(appended_ids(8, {leaf("t_validation_env_create"), leaf("__validation_check")}),
            joined({environment_ids("t_validation"), {"__validation_script"}, t_nodes}));
  // The shared environment means nothing to v8.
  EXPECT_EQ(appended_ids(8, {leaf(shared + "_env_create")}),
            joined({environment_ids("t_validation"), both_scripts, t_nodes}));
}

// These functions must give the ids that the generators use, so that callers can find the report
// nodes by name.
TEST(GeneratorNodeNames, ReportNodesOfTablesAndEnvironments) {
  using namespace tessel::validation;
  EXPECT_EQ(format_validation_report_node_id("matching"), "matching_validation_report");
  // An empty table name is not a special case; only the suffix remains.
  EXPECT_EQ(format_validation_report_node_id(""), "_validation_report");
  // Matches the per-table prefix of v8, `segments_validation`, followed by `_env_report`; the next
  // line has the shared prefix instead.
  EXPECT_EQ(format_table_validation_env_report_node_id("segments"), "segments_validation_env_report");
  EXPECT_EQ(format_validation_env_report_node_id(), "__validation_python_env_env_report");
}

}  // namespace
