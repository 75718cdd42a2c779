#pragma once

#include <string_view>
#include <vector>

#include "tessel/media/room_context.hpp"
#include "tessel/media_insights/v0/room_features.hpp"
#include "tessel/validation/validation_request.hpp"

// What a compute version's room takes from its own version: everything else is built alike.
namespace tessel::media_insights {

// The resources of the room's scripts, v0's unless a later version changed the text.
struct MediaInsightsRoomScripts {
  std::string_view ingest_demographics = "media_insights/v0/ingest_demographics.py";
  std::string_view ingest_segments = "media_insights/v0/ingest_segments.py";
  std::string_view ingest_embeddings = "media_insights/v0/ingest_embeddings.py";
  std::string_view ingest_audiences = "media_insights/v0/ingest_audiences.py";
  std::string_view ingest_matching = "media_insights/v0/ingest_matching.py";
  std::string_view compute_relevant_users = "media_insights/v0/compute_relevant_users.py";
  std::string_view overlap_basic = "media_insights/v0/overlap_basic.py";
  std::string_view compute_overlap_statistics = "media_insights/v0/compute_overlap_statistics.py";
  std::string_view compute_insights = "media_insights/v0/compute_insights.py";
  std::string_view prepare_training_data = "media_insights/v0/prepare_training_data.py";
  std::string_view score_users = "media_insights/v0/score_users.py";
  std::string_view persist_lookalike_audience_users = "media_insights/v0/persist_lookalike_audience_users.py";
  std::string_view compute_available_audiences = "media_insights/v0/compute_available_audiences.py";
  std::string_view get_audiences_for_advertiser = "media_insights/v0/get_audiences_for_advertiser.py";
  std::string_view get_audiences_for_publisher = "media_insights/v0/get_audiences_for_publisher.py";
  std::string_view get_audience_user_list = "media_insights/v0/get_audience_user_list.py";
  std::string_view retrieve_model_quality_report = "media_insights/v0/retrieve_model_quality_report.py";
  // From v2, with the advertiser's audience download.
  std::string_view get_audience_user_list_for_advertiser{};
  // From v3: the lookalike models scored once more for the model-quality report alone.
  std::string_view score_users_for_model_evaluation{};
};

// The role grants of a room after those of the debug copies, in media::grant order.
using MediaInsightsRoomGrants = std::vector<media::RolePermissionGrant> (*)(const MediaInsightsRoomFeatures&);

struct MediaInsightsRoomVersion {
  std::string_view package_edition;  // the archive of the node "lumq_media_dcr"
  MediaInsightsRoomScripts scripts{};
  MediaInsightsRoomGrants grants = nullptr;
  bool writes_hide_absolute_values = false;  // the configuration file's "hideAbsoluteValuesFromInsights"
  // From v2: the data partner role and the advertiser's audience download.
  bool data_partners = false;
  bool advertiser_download = false;
  // From v3: exclusion targeting, and the fixed participant who gets the model-quality report.
  bool exclusion_targeting = false;
  std::string_view model_quality_email{};
  // The generator that validates the audiences and its flags: from v4 the validated copy is
  // "dataset.parquet".
  int audiences_validation_version = 2;
  validation::ValidationFlags audiences_validation_flags{};
  // The memory size and chunk cache ratio of the heavier Python containers, up to v3.
  bool container_resource_settings = true;
};

// The grants of v0 and v1 rooms.
std::vector<media::RolePermissionGrant> media_insights_grants_v0(const MediaInsightsRoomFeatures& features);

inline constexpr MediaInsightsRoomVersion media_insights_room_v0{.package_edition = "media_insights_v0",
                                                                 .grants = media_insights_grants_v0};

}  // namespace tessel::media_insights
