#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "tessel/feature/media_features.hpp"
#include "tessel/json/json.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/validation/audiences_validation.hpp"

namespace {

using namespace tessel;
using Features = std::vector<std::string>;

TEST(KdMediaFeatureTests, CompareWholeEntriesExactly) {
  struct Case {
    Features features;
    bool remarketing;
  };
  const Case cases[] = {
      {{}, false},
      {{"enable_remarketing"}, false},
      {{"ENABLE_REMARKETING "}, false},
      {{"ENABLE_REMARKETING_EXTRA"}, false},
      {{"X", "ENABLE_REMARKETING", "ENABLE_REMARKETING"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(feature::has_enable_remarketing_feature(c.features), c.remarketing);
  EXPECT_TRUE(feature::has_enable_rule_based_audiences_feature({"ENABLE_RULE_BASED_AUDIENCES"}));
  EXPECT_FALSE(feature::has_enable_lookalike_audiences_feature({"ENABLE_LOOKALIKE"}));
}

TEST(KdMediaFeatureTests, ModelPerformanceEvaluationCountsOnlyWithLookalikeAudiences) {
  const Features evaluation{"ENABLE_MODEL_PERFORMANCE_EVALUATION"};
  EXPECT_FALSE(feature::has_lookalike_audiences_model_performance_evaluation_feature(evaluation));
  EXPECT_FALSE(feature::has_lookalike_audiences_model_performance_evaluation_feature(
      {"ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_LOOKALIKE"}));
  EXPECT_TRUE(feature::has_lookalike_audiences_model_performance_evaluation_feature(
      {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"}));
}

std::string grant_text(const media::RolePermissionGrant& grant) {
  std::string text;
  if (const auto* execute = std::get_if<messages::ExecuteComputePermission>(&grant.permission.permission)) {
    text = "execute " + execute->compute_node_id;
  } else if (const auto* retrieve =
                 std::get_if<messages::RetrieveComputeResultPermission>(&grant.permission.permission)) {
    text = "retrieve " + retrieve->compute_node_id;
  }
  for (bool role :
       {grant.advertiser, grant.publisher, grant.observer, grant.agency, grant.data_partner, grant.model_quality}) {
    text += role ? " 1" : " 0";
  }
  return text;
}

std::vector<std::string> grant_texts(const std::vector<media::RolePermissionGrant>& grants) {
  std::vector<std::string> texts;
  for (const auto& grant : grants) texts.push_back(grant_text(grant));
  return texts;
}

TEST(KdMediaPermissionGrants, CompanionNodesOfAComputationAndOfADataset) {
  EXPECT_EQ(
      grant_texts(media::debug_copy_grants("compute_insights")),
      (std::vector<std::string>{"execute compute_insights_log 1 1 1 1 1 0", "retrieve compute_insights_log 1 1 1 1 1 0",
                                "execute compute_insights_timer_report 1 1 1 1 1 0",
                                "retrieve compute_insights_timer_report 1 1 1 1 1 0"}));
  EXPECT_EQ(grant_texts(media::validation_copy_grants("matching")),
            (std::vector<std::string>{
                "execute matching_validation 1 1 1 1 1 0", "retrieve matching_validation 1 1 1 1 1 0",
                "execute matching_validation_log 1 1 1 1 1 0", "retrieve matching_validation_log 1 1 1 1 1 0"}));
  EXPECT_EQ(grant_texts(media::debug_copy_grants(""))[0], "execute _log 1 1 1 1 1 0");
}

TEST(KdMediaAudiencesValidation, UniquePairOfMatchingIdAndAudienceType) {
  EXPECT_EQ(json::write(validation::build_audiences_dataset_validation_unique(feature::FormatType::Email)),
            R"({"columns":[{"name":"matching_id","formatType":"EMAIL","allowNull":false},)"
            R"({"name":"audience_type","formatType":"STRING","allowNull":false}],)"
            R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[0,1]}]}}})");
}

}  // namespace
