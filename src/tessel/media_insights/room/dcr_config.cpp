/*
 * Turns a room's features and its version's switches into the configuration record, then into JSON
 * text. Features alone set the four plain flags, while a switch decides whether each optional key
 * exists at all.
 */
#include "tessel/media_insights/room/dcr_config.hpp"

#include "tessel/json/json.hpp"

namespace tessel::media_insights {

MediaInsightsDcrConfig dcr_config(const std::optional<feature::ModelEvaluationConfig>& model_evaluation,
                                  const RoomFeatures& features, const RoomVersion& version) {
  MediaInsightsDcrConfig config{.model_evaluation = model_evaluation,
                                .enable_debug_mode = features.debug,
                                .enable_retargeting = features.retargeting,
                                .enable_insights = features.insights,
                                .enable_lookalike = features.lookalike};
  // With the switch and the feature off, the key is written as false; without the switch the
  // optional stays empty and the key is omitted.
  if (version.switches.has(Switch::HideAbsoluteValues))
    config.hide_absolute_values_from_insights = features.hide_absolute_values;
  if (version.switches.has(Switch::ExclusionTargeting))
    config.enable_exclusion_targeting = features.exclusion_targeting;
  return config;
}

std::string serialize_dcr_config(const MediaInsightsDcrConfig& config) { return json::write(config); }

}  // namespace tessel::media_insights
