#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "tessel/media/room_context.hpp"
#include "tessel/media_insights/v0/room_features.hpp"
#include "tessel/media_insights/v0/room_scripts.hpp"
#include "tessel/validation/validation_request.hpp"

// What a compute version's room takes from its own version (its row of versions.def):
// everything else is built alike.
namespace tessel::media_insights {

// The role grants of a room after those of the debug copies, in media::grant order.
using MediaInsightsRoomGrants = std::vector<media::RolePermissionGrant> (*)(const MediaInsightsRoomFeatures&);

struct MediaInsightsRoomVersion {
  int version;
  std::string_view package_edition;           // the archive of the node "lumq_media_dcr"
  std::span<const std::string_view> scripts;  // the script folders, newest first (v0/room_scripts.hpp)
  MediaInsightsRoomGrants grants;
  bool writes_hide_absolute_values;  // the configuration file's "hideAbsoluteValuesFromInsights"
  // From v2: the data partner role and the advertiser's audience download.
  bool data_partners;
  bool advertiser_download;
  // From v3: exclusion targeting, and the fixed participant who gets the model-quality report.
  bool exclusion_targeting;
  std::string_view model_quality_email;
  // From v3: the lookalike models scored once more ("score_users_for_model_evaluation") for the
  // model-quality report alone.
  bool evaluation_scoring;
  // The generator that validates the audiences and its flags: from v4 the validated copy is
  // "dataset.parquet".
  int audiences_validation_version;
  validation::ValidationFlags audiences_validation_flags;
  // The memory size and chunk cache ratio of the heavier Python containers, up to v3.
  bool container_resource_settings;
};

// The grants of v0 and v1 rooms.
std::vector<media::RolePermissionGrant> media_insights_grants_v0(const MediaInsightsRoomFeatures& features);

}  // namespace tessel::media_insights
