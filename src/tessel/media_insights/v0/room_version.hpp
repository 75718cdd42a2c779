#pragma once

#include <string_view>

// What a compute version's room takes from its own version: everything else is built alike.
namespace tessel::media_insights {

struct MediaInsightsRoomVersion {
  std::string_view package_edition;          // the archive of the node "lumq_media_dcr"
  std::string_view overlap_basic_script;     // resources of the scripts that changed
  std::string_view compute_insights_script;
  bool writes_hide_absolute_values = false;  // the configuration file's "hideAbsoluteValuesFromInsights"
};

inline constexpr MediaInsightsRoomVersion media_insights_room_v0{
    .package_edition = "media_insights_v0",
    .overlap_basic_script = "media_insights/v0/overlap_basic.py",
    .compute_insights_script = "media_insights/v0/compute_insights.py",
    .writes_hide_absolute_values = false};

}  // namespace tessel::media_insights
