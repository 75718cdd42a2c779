/*
 * Checks three sets of helpers: predicates that look for a flag in a feature list, builders of
 * permission messages, and the lookup of a package archive by edition. The predicates are run from
 * tables, the permissions are compared with messages filled in by hand, and the lookup is checked
 * by the text of its error.
 */
#include "tessel/feature/media_features.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessel/error.hpp"
#include "tessel/feature/compute_permissions.hpp"
#include "tessel/feature/package_archive.hpp"

namespace {

namespace feature = tessel::feature;
namespace messages = tessel::messages;
using Features = std::vector<std::string>;

// One function pointer type fits all the predicates in the table, so a row needs only a predicate
// and its flag, and the loop puts each through the same checks.
TEST(MediaFeatures, EachTestLooksForItsFlagExactly) {
  using Test = bool (*)(const Features&);
  const struct {
    Test test;
    const char* flag;
  } tests[] = {
      {feature::has_enable_lookalike_feature, "ENABLE_LOOKALIKE"},
      {feature::has_enable_insights_feature, "ENABLE_INSIGHTS"},
      {feature::has_enable_retargeting_feature, "ENABLE_RETARGETING"},
      {feature::has_enable_rate_limiting_on_publish_dataset_feature, "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"},
      {feature::has_enable_debug_mode_feature, "ENABLE_DEBUG_MODE"},
      {feature::has_enable_data_partner_feature, "ENABLE_DATA_PARTNER"},
      {feature::has_enable_advertiser_audience_download_feature, "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
      {feature::has_enable_exclusion_targeting_feature, "ENABLE_EXCLUSION_TARGETING"},
  };
  for (const auto& [test, flag] : tests) {
    const std::string name = flag;
    EXPECT_TRUE(test({"OTHER", name})) << name;
    EXPECT_TRUE(test({name, name})) << name;
    EXPECT_FALSE(test({})) << name;
    EXPECT_FALSE(test({name + " "})) << name;
    // A flag must not match as the prefix of a longer entry: `ENABLE_LOOKALIKE_AUDIENCES` does not
    // turn on `ENABLE_LOOKALIKE`.
    EXPECT_FALSE(test({name + "_AUDIENCES"})) << name;
    EXPECT_FALSE(test({name.substr(0, name.size() - 1)})) << name;
  }
  EXPECT_FALSE(feature::has_enable_lookalike_feature({"enable_lookalike"}));
}

// Two flags are needed here, in either order and with other entries between them. The last row has
// a longer name in place of `ENABLE_LOOKALIKE`, which does not count.
TEST(MediaFeatures, ModelPerformanceEvaluationCountsOnlyWithLookalike) {
  const struct {
    Features features;
    bool on;
  } cases[] = {
      {{"ENABLE_MODEL_PERFORMANCE_EVALUATION"}, false},
      {{"ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_LOOKALIKE"}, true},
      {{"ENABLE_LOOKALIKE", "X", "ENABLE_MODEL_PERFORMANCE_EVALUATION"}, true},
      {{"ENABLE_LOOKALIKE"}, false},
      {{"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(feature::has_enable_model_performance_evaluation_feature(c.features), c.on)
        << ::testing::PrintToString(c.features);
  }
}

// Ids go in unaltered, including one with a space and an empty one.
TEST(ComputePermissions, HoldTheNodeIdAsGiven) {
  messages::Permission execute;
  execute.permission = messages::ExecuteComputePermission{.compute_node_id = "node x"};
  EXPECT_EQ(feature::new_execute_compute_permission("node x"), execute);
  messages::Permission retrieve;
  retrieve.permission = messages::RetrieveComputeResultPermission{.compute_node_id = ""};
  EXPECT_EQ(feature::new_retrieve_compute_result_permission(""), retrieve);
  messages::Permission leaf;
  leaf.permission = messages::LeafCrudPermission{.leaf_node_id = "a.json"};
  EXPECT_EQ(feature::new_leaf_crud_permission("a.json"), leaf);
}

TEST(PackageArchive, AnEditionOutsideTheBuildIsACompileError) {
  try {
    feature::package_archive("no_such_edition");
    // Reached only when the lookup throws nothing, so an unknown edition that is quietly accepted
    // fails the test.
    FAIL() << "no error";
  } catch (const tessel::CompileError& error) {
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(error.what(), "The package edition `no_such_edition` is not in this build");
  }
}

}  // namespace
