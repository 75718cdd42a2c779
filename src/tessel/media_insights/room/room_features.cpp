/*
 * Reduces a room's feature strings to booleans. A feature tied to a version switch counts only
 * when the version has that switch, so the code that reads the result need not test it again.
 */
#include "tessel/media_insights/room/room_features.hpp"

#include "tessel/feature/features.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/media_insights/room/room_version.hpp"

namespace tessel::media_insights {

RoomFeatures room_features(const std::vector<std::string>& features, const RoomVersion& version) {
  // Example: in a version without ExclusionTargeting, a room listing that feature gets false, so
  // it alone does not make activation() true. hide_absolute_values is not masked here; dcr_config
  // tests its switch before writing the key.
  return {
      .debug = feature::has_enable_debug_mode_feature(features),
      .retargeting = feature::has_enable_retargeting_feature(features),
      .insights = feature::has_enable_insights_feature(features),
      .lookalike = feature::has_enable_lookalike_feature(features),
      .rate_limited = feature::has_enable_rate_limiting_on_publish_dataset_feature(features),
      .model_quality = feature::has_enable_model_performance_evaluation_feature(features),
      .hide_absolute_values = feature::has_feature(features, feature::hide_absolute_values_from_insights_feature),
      .data_partner = version.switches.has(Switch::DataPartners) && feature::has_enable_data_partner_feature(features),
      .advertiser_download = version.switches.has(Switch::AdvertiserDownload) &&
                             feature::has_enable_advertiser_audience_download_feature(features),
      .exclusion_targeting = version.switches.has(Switch::ExclusionTargeting) &&
                             feature::has_enable_exclusion_targeting_feature(features)};
}

}  // namespace tessel::media_insights
