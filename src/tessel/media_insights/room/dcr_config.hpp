#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/media_insights/room/room_features.hpp"
#include "tessel/media_insights/room/room_version.hpp"

// "lm_dcr_config.json", the room's configuration file that the package's `load_config` reads:
// compact JSON, keys in declaration order.
namespace tessel::media_insights {

struct MediaInsightsDcrConfig {
  std::optional<feature::ModelEvaluationConfig> model_evaluation;  // null when absent
  bool enable_debug_mode = false;
  bool enable_retargeting = false;
  bool enable_insights = false;
  bool enable_lookalike = false;
  // Written from v1 on; v0 rooms leave the key out.
  std::optional<bool> hide_absolute_values_from_insights{};
  // Written from v3 on.
  std::optional<bool> enable_exclusion_targeting{};
};

constexpr auto describe(json::Type<MediaInsightsDcrConfig>) {
  using T = MediaInsightsDcrConfig;
  using json::field;
  return json::record(
      "MediaInsightsDcrConfig", field("modelEvaluation", &T::model_evaluation),
      field("enableDebugMode", &T::enable_debug_mode), field("enableRetargeting", &T::enable_retargeting),
      field("enableInsights", &T::enable_insights), field("enableLookalike", &T::enable_lookalike),
      field("hideAbsoluteValuesFromInsights", &T::hide_absolute_values_from_insights, json::omit_if_absent),
      field("enableExclusionTargeting", &T::enable_exclusion_targeting, json::omit_if_absent));
}

// The file of a room with `features`, with the keys `version` writes.
MediaInsightsDcrConfig dcr_config(const std::optional<feature::ModelEvaluationConfig>& model_evaluation,
                                  const RoomFeatures& features, const RoomVersion& version);

std::string serialize_dcr_config(const MediaInsightsDcrConfig& config);

}  // namespace tessel::media_insights
