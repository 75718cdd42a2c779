/*
 * Turns a room's feature list and model evaluation settings into its configuration record, and
 * that record into the JSON text which room_nodes.cpp stores as "lm_dcr_config.json".
 */
#include "tessel/media_insights/v0/dcr_config.hpp"

#include "tessel/feature/features.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/json/json.hpp"

namespace tessel::media_insights {

MediaInsightsDcrConfig media_insights_dcr_config(const std::optional<feature::ModelEvaluationConfig>& model_evaluation,
                                                 const std::vector<std::string>& features,
                                                 bool writes_hide_absolute_values) {
  MediaInsightsDcrConfig config{.model_evaluation = model_evaluation,
                                .enable_debug_mode = feature::has_enable_debug_mode_feature(features),
                                .enable_retargeting = feature::has_enable_retargeting_feature(features),
                                .enable_insights = feature::has_enable_insights_feature(features),
                                .enable_lookalike = feature::has_enable_lookalike_feature(features)};
  // Without the flag the member keeps its default even if the list names the feature, so the
  // room's version decides first and the feature second. With the flag it is assigned whichever
  // way the lookup goes.
  if (writes_hide_absolute_values) {
    config.hide_absolute_values_from_insights =
        feature::has_feature(features, feature::hide_absolute_values_from_insights_feature);
  }
  return config;
}

std::string serialize_media_insights_dcr_config(const MediaInsightsDcrConfig& config) { return json::write(config); }

}  // namespace tessel::media_insights
