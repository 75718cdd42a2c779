#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/describe.hpp"

// "config.json", the configuration file of a KD media room that the package's `load_config`
// reads: compact JSON, every key always written, in declaration order.
namespace tessel::kd_media {

struct KdMediaDcrConfig {
  std::optional<feature::ModelEvaluationConfig> model_evaluation;  // null when absent
  bool enable_debug_mode = false;
  bool enable_remarketing = false;
  bool enable_insights = false;
  bool enable_lookalike_audiences = false;
  bool enable_hide_absolute_audience_sizes = false;
  bool enable_rule_based_audiences = false;
};

constexpr auto describe(json::Type<KdMediaDcrConfig>) {
  using T = KdMediaDcrConfig;
  using json::field;
  return json::record("KdMediaDcrConfig", field("modelEvaluation", &T::model_evaluation),
                      field("enableDebugMode", &T::enable_debug_mode),
                      field("enableRemarketing", &T::enable_remarketing), field("enableInsights", &T::enable_insights),
                      field("enableLookalikeAudiences", &T::enable_lookalike_audiences),
                      field("enableHideAbsoluteAudienceSizes", &T::enable_hide_absolute_audience_sizes),
                      field("enableRuleBasedAudiences", &T::enable_rule_based_audiences));
}

// The file of a room with `features` whose compute document has `model_evaluation`.
KdMediaDcrConfig dcr_config(const std::optional<feature::ModelEvaluationConfig>& model_evaluation,
                            const std::vector<std::string>& features);

std::string serialize_kd_media_config_json(const KdMediaDcrConfig& config);

}  // namespace tessel::kd_media
