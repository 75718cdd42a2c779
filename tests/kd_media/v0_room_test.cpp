/*
 * Checks two outputs of a v0 room without building its node graph: the configuration file as JSON
 * text, and which roles may execute a computation. For the first, the feature names and an
 * optional evaluation go through dcr_config and the serializer. For the second, the
 * first-generation grant rows are applied to a fresh media context, and the resulting permission
 * lists are condensed into a short string of role letters that the tests compare.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/kd_media/first/node_graph.hpp"
#include "tessel/kd_media/room/config_file.hpp"
#include "tessel/kd_media/room/room_grants.hpp"
#include "tessel/kd_media/version_table.hpp"
#include "tessel/messages/user_permission.hpp"

namespace {

using namespace tessel;
using Features = std::vector<std::string>;

std::string config_file(const Features& features, std::optional<feature::ModelEvaluationConfig> evaluation = {}) {
  return kd_media::serialize_kd_media_config_json(kd_media::dcr_config(evaluation, features));
}

TEST(KdMediaV0ConfigFile, EveryKeyInOrderAndOnlyExactFeatureNames) {
  const std::string empty = config_file({});
  EXPECT_EQ(empty,
            "{\"modelEvaluation\":null,\"enableDebugMode\":false,\"enableRemarketing\":false,\"enableInsights\":false,"
            "\"enableLookalikeAudiences\":false,\"enableHideAbsoluteAudienceSizes\":false,"
            "\"enableRuleBasedAudiences\":false}");
  EXPECT_EQ(empty.size(), 203u);
  // Near misses must leave the file unchanged: a shortened name, lower case and a trailing space
  // do not count as the feature. The last two names have no key in this file, so they change
  // nothing either.
  EXPECT_EQ(config_file({"ENABLE_LOOKALIKE", "enable_debug_mode", "ENABLE_DEBUG_MODE ", "ENABLE_DATA_PARTNER",
                         "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"}),
            empty);
  // ENABLE_INSIGHTS is given twice and still yields a single key. An evaluation that is present
  // but has an empty list writes [], whereas an absent evaluation writes null.
  EXPECT_EQ(config_file({"ENABLE_DEBUG_MODE", "ENABLE_REMARKETING", "ENABLE_INSIGHTS", "ENABLE_LOOKALIKE_AUDIENCES",
                         "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES", "ENABLE_RULE_BASED_AUDIENCES", "ENABLE_INSIGHTS"},
                        feature::ModelEvaluationConfig{.pre_scope_merge = {},
                                                       .post_scope_merge = {feature::ModelEvaluationType::RocCurve}}),
            "{\"modelEvaluation\":{\"preScopeMerge\":[],\"postScopeMerge\":[\"ROC_CURVE\"]},\"enableDebugMode\":true,"
            "\"enableRemarketing\":true,\"enableInsights\":true,\"enableLookalikeAudiences\":true,"
            "\"enableHideAbsoluteAudienceSizes\":true,\"enableRuleBasedAudiences\":true}");
}

// The roles' lists of a first-generation room of v0 with `features`, without Python nodes.
media::RolePermissions v0_grants(const Features& features) {
  const media::ComputeFieldsWithDataPartners compute;
  media::RoomContext context = media::media_room_context(compute, features, {});
  // The rows write into context.permissions, so this must run before the lists are returned. The
  // features are passed again here because they decide which rows apply.
  media::grant_rows(context, kd_media::first_generation_grants(), features);
  return context.permissions;
}

// The roles ("apogdm") whose lists have the execute grant on `node`, or "none".
std::string roles_of(const media::RolePermissions& lists, const std::string& node) {
  const std::pair<char, const std::vector<messages::Permission>*> roles[] = {
      {'a', &lists.advertiser}, {'p', &lists.publisher},    {'o', &lists.observer},
      {'g', &lists.agency},     {'d', &lists.data_partner}, {'m', &lists.model_quality}};
  std::string found;
  for (const auto& [letter, list] : roles) {
    for (const messages::Permission& permission : *list) {
      const auto* execute = std::get_if<messages::ExecuteComputePermission>(&permission.permission);
      if (execute && execute->compute_node_id == node) {
        found += letter;
        // One match settles the role; without the break, a repeated grant would repeat its letter.
        break;
      }
    }
  }
  return found.empty() ? "none" : found;
}

TEST(KdMediaV0Grants, GatesAndRolesOfTheComputations) {
  const auto plain = v0_grants({});
  EXPECT_EQ(plain.advertiser.size(), 11u);
  EXPECT_EQ(plain.publisher.size(), 11u);
  EXPECT_EQ(roles_of(plain, "ingest_audiences_report"), "a");
  EXPECT_EQ(roles_of(plain, "get_data_attributes"), "none");
  // With a data partner the report passes from the advertiser to the data partner, "a" becoming
  // "d".
  EXPECT_EQ(roles_of(v0_grants({"ENABLE_DATA_PARTNER"}), "ingest_audiences_report"), "d");
  EXPECT_EQ(roles_of(v0_grants({"ENABLE_REMARKETING"}), "get_audiences_for_advertiser"), "aogd");
  // The quality report needs lookalike audiences as well as evaluation: evaluation alone grants it
  // to nobody, both together to model quality only, and adding debug mode opens it to all six
  // roles.
  EXPECT_EQ(roles_of(v0_grants({"ENABLE_MODEL_PERFORMANCE_EVALUATION"}), "retrieve_model_quality_report"), "none");
  const Features quality{"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"};
  EXPECT_EQ(roles_of(v0_grants(quality), "retrieve_model_quality_report"), "m");
  Features debug = quality;
  debug.push_back("ENABLE_DEBUG_MODE");
  EXPECT_EQ(roles_of(v0_grants(debug), "retrieve_model_quality_report"), "apogdm");
}

}  // namespace
