#pragma once

#include <string_view>

#include "tessel/media_insights/v3/room_version.hpp"

// The room of compute versions v4 and v5: v3's room on the Spark package, which reads the
// audiences from the parquet copy of validation generator v6 and whose containers ask for no
// resources. The two versions differ only in the package edition they carry.
namespace tessel::media_insights {

// The scripts of v4 and v5, the same texts in both.
inline constexpr MediaInsightsRoomScripts media_insights_scripts_v4{
    .ingest_demographics = "media_insights/v4/ingest_demographics.py",
    .ingest_segments = "media_insights/v4/ingest_segments.py",
    .ingest_embeddings = "media_insights/v4/ingest_embeddings.py",
    .ingest_audiences = "media_insights/v4/ingest_audiences.py",
    .ingest_matching = "media_insights/v4/ingest_matching.py",
    .compute_relevant_users = "media_insights/v4/compute_relevant_users.py",
    .overlap_basic = "media_insights/v4/overlap_basic.py",
    .compute_insights = "media_insights/v4/compute_insights.py",
    .prepare_training_data = "media_insights/v4/prepare_training_data.py",
    .score_users = "media_insights/v4/score_users.py",
    .persist_lookalike_audience_users = "media_insights/v4/persist_lookalike_audience_users.py",
    .compute_available_audiences = "media_insights/v4/compute_available_audiences.py",
    .get_audiences_for_advertiser = "media_insights/v3/get_audiences_for_advertiser.py",
    .get_audience_user_list = "media_insights/v4/get_audience_user_list.py",
    .retrieve_model_quality_report = "media_insights/v3/retrieve_model_quality_report.py",
    .get_audience_user_list_for_advertiser = "media_insights/v4/get_audience_user_list_for_advertiser.py",
    .score_users_for_model_evaluation = "media_insights/v4/score_users_for_model_evaluation.py"};

constexpr MediaInsightsRoomVersion media_insights_room_from_v4(std::string_view package_edition) {
  MediaInsightsRoomVersion version = media_insights_room_v3;
  version.package_edition = package_edition;
  version.scripts = media_insights_scripts_v4;
  version.audiences_validation_version = 6;
  version.audiences_validation_flags = {.write_parquet = true};
  version.container_resource_settings = false;
  return version;
}

}  // namespace tessel::media_insights
