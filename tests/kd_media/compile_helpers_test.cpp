/*
 * Checks helpers used when a media room is compiled: the feature flag predicates, the permissions
 * granted to each role on compute nodes, and the validation settings of the audiences dataset. The
 * permission test builds a room context from a feature list, runs the grant rows over it and
 * flattens the resulting lists to short texts, so that order and content can be compared together.
 * The other tests call their helper directly and share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "tessel/feature/media_features.hpp"
#include "tessel/json/json.hpp"
#include "tessel/kd_media/second/node_graph.hpp"
#include "tessel/kd_media/version_table.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/validation/audiences_validation.hpp"

namespace {

using namespace tessel;
using Features = std::vector<std::string>;

// A flag counts only when a whole list entry equals it: a different case, a trailing space or a
// longer name does not match, while unrelated and repeated entries do no harm.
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
  // The entry is merely a prefix of the real flag name, which must not be enough.
  EXPECT_FALSE(feature::has_enable_lookalike_audiences_feature({"ENABLE_LOOKALIKE"}));
}

// Two flags are needed together. The second refusal shows that the shortened "ENABLE_LOOKALIKE"
// does not stand in for "ENABLE_LOOKALIKE_AUDIENCES".
TEST(KdMediaFeatureTests, ModelPerformanceEvaluationCountsOnlyWithLookalikeAudiences) {
  const Features evaluation{"ENABLE_MODEL_PERFORMANCE_EVALUATION"};
  EXPECT_FALSE(feature::has_lookalike_audiences_model_performance_evaluation_feature(evaluation));
  EXPECT_FALSE(feature::has_lookalike_audiences_model_performance_evaluation_feature(
      {"ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_LOOKALIKE"}));
  EXPECT_TRUE(feature::has_lookalike_audiences_model_performance_evaluation_feature(
      {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"}));
}

// Each permission of `list` on a node as "execute node" or "retrieve node".
std::vector<std::string> node_grants(const std::vector<messages::Permission>& list) {
  std::vector<std::string> texts;
  // Permissions of other types are skipped and list order is kept, so positions in the result
  // count node permissions alone.
  for (const messages::Permission& permission : list) {
    if (const auto* execute = std::get_if<messages::ExecuteComputePermission>(&permission.permission)) {
      texts.push_back("execute " + execute->compute_node_id);
    } else if (const auto* retrieve = std::get_if<messages::RetrieveComputeResultPermission>(&permission.permission)) {
      texts.push_back("retrieve " + retrieve->compute_node_id);
    }
  }
  return texts;
}

// The debug copies of a computation go to every role but the model-quality participant; in a
// second-generation room in debug mode, so do the validated datasets and their logs, after the
// environment report and the debug copies.
TEST(KdMediaPermissionGrants, CompanionNodesOfAComputationAndOfADataset) {
  // The same features go into the context and into the room facts, so both describe one room.
  const auto granted = [](const Features& features) {
    const media::ComputeFieldsWithDataPartners compute;
    media::RoomContext context = media::media_room_context(compute, features, {});
    // Set before the rows are granted, because the expected log and timer report nodes take their
    // names from this entry.
    context.python_node_names = {"compute_insights"};
    media::grant_rows(context, kd_media::second_generation_grants(),
                      kd_media::RoomFacts{features, kd_media::version_row(2)});
    return context.permissions;
  };
  const media::RolePermissions lists = granted({"ENABLE_DEBUG_MODE"});
  const std::vector<std::string> environment{"execute lumq_media_dcr_python_env_report",
                                             "retrieve lumq_media_dcr_python_env_report"};
  const std::vector<std::string> copies{"execute compute_insights_log", "retrieve compute_insights_log",
                                        "execute compute_insights_timer_report",
                                        "retrieve compute_insights_timer_report"};
  // The roles may receive different grants later in their lists, so only the first six are
  // compared: two for the environment report and four for the debug copies.
  for (const auto* list : {&lists.advertiser, &lists.publisher, &lists.observer, &lists.agency, &lists.data_partner}) {
    const std::vector<std::string> all = node_grants(*list);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 6),
              (std::vector<std::string>{environment[0], environment[1], copies[0], copies[1], copies[2], copies[3]}));
  }
  // Compared as a whole list: beyond the environment report this role gets no node permission at
  // all, even in debug mode.
  EXPECT_EQ(node_grants(lists.model_quality), environment);

  const auto validated_copies = [&](const Features& features) {
    const std::vector<std::string> all = node_grants(granted(features).data_partner);
    // Skips the grants that come first: 2 for the environment report, or 2 + 4 = 6 when the debug
    // copies follow it. Only the first feature is examined, so a caller that wants debug mode must
    // list it first.
    const std::size_t after = features.empty() || features[0] != "ENABLE_DEBUG_MODE" ? 2 : 6;
    return std::vector<std::string>(all.begin() + after, all.begin() + after + 4);
  };
  EXPECT_EQ(validated_copies({"ENABLE_DEBUG_MODE"}),
            (std::vector<std::string>{"execute audiences_validation", "retrieve audiences_validation",
                                      "execute audiences_validation_log", "retrieve audiences_validation_log"}));
  // Without debug mode the grant right after the environment report is already an ordinary
  // computation, so no validated dataset comes in between.
  EXPECT_EQ(validated_copies({"ENABLE_DATA_PARTNER"})[0], "execute compute_overlap_statistics");
}

// The unique key lists zero-based column positions, so [0,1] makes the pair of matching_id and
// audience_type unique. One matching_id may therefore appear again with another audience type. The
// requested format applies to the first column, while the second stays a STRING.
TEST(KdMediaAudiencesValidation, UniquePairOfMatchingIdAndAudienceType) {
  EXPECT_EQ(json::write(validation::build_audiences_dataset_validation_unique(feature::FormatType::Email)),
            R"({"columns":[{"name":"matching_id","formatType":"EMAIL","allowNull":false},)"
            R"({"name":"audience_type","formatType":"STRING","allowNull":false}],)"
            R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[0,1]}]}}})");
}

}  // namespace
