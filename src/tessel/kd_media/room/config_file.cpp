/*
 * Derives the content of a room's "config.json" from its features and model evaluation settings,
 * then writes it as JSON text for the static node that the computations mount.
 */
#include "tessel/kd_media/room/config_file.hpp"

#include "tessel/feature/features.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/json/json.hpp"

namespace tessel::kd_media {

// The flags come from the feature list alone; `model_evaluation` is copied through, and an absent
// one is written as null rather than left out.
KdMediaDcrConfig dcr_config(const std::optional<feature::ModelEvaluationConfig>& model_evaluation,
                            const std::vector<std::string>& features) {
  return {.model_evaluation = model_evaluation,
          .enable_debug_mode = feature::has_enable_debug_mode_feature(features),
          .enable_remarketing = feature::has_enable_remarketing_feature(features),
          .enable_insights = feature::has_enable_insights_feature(features),
          .enable_lookalike_audiences = feature::has_enable_lookalike_audiences_feature(features),
          .enable_hide_absolute_audience_sizes =
              feature::has_feature(features, feature::enable_hide_absolute_audience_sizes_feature),
          .enable_rule_based_audiences = feature::has_enable_rule_based_audiences_feature(features)};
}

std::string serialize_kd_media_config_json(const KdMediaDcrConfig& config) { return json::write(config); }

}  // namespace tessel::kd_media
