#pragma once

#include <string_view>

// The resources of a room's scripts, one set per change of their texts; the column "scripts"
// of versions.def names the set of each version.
namespace tessel::media_insights {

// The resources of the room's scripts, v0's unless a later set changed the text.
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

  bool operator==(const MediaInsightsRoomScripts&) const = default;
};

inline constexpr MediaInsightsRoomScripts media_insights_scripts_v0{};

// v1 hands the hiding of absolute values on.
inline constexpr MediaInsightsRoomScripts media_insights_scripts_v1{
    .overlap_basic = "media_insights/v1/overlap_basic.py", .compute_insights = "media_insights/v1/compute_insights.py"};

// v2 adds the advertiser's own download of audience users; the user lists know which audiences
// are published.
inline constexpr MediaInsightsRoomScripts media_insights_scripts_v2{
    .overlap_basic = "media_insights/v1/overlap_basic.py",
    .compute_insights = "media_insights/v1/compute_insights.py",
    .get_audiences_for_advertiser = "media_insights/v2/get_audiences_for_advertiser.py",
    .get_audience_user_list = "media_insights/v2/get_audience_user_list.py",
    .get_audience_user_list_for_advertiser = "media_insights/v2/get_audience_user_list_for_advertiser.py"};

// v3 adds exclusion targeting and scores the lookalike models once more to compare the model
// types for the model-quality report.
inline constexpr MediaInsightsRoomScripts media_insights_scripts_v3{
    .overlap_basic = "media_insights/v1/overlap_basic.py",
    .compute_insights = "media_insights/v1/compute_insights.py",
    .score_users = "media_insights/v3/score_users.py",
    .compute_available_audiences = "media_insights/v3/compute_available_audiences.py",
    .get_audiences_for_advertiser = "media_insights/v3/get_audiences_for_advertiser.py",
    .get_audience_user_list = "media_insights/v3/get_audience_user_list.py",
    .retrieve_model_quality_report = "media_insights/v3/retrieve_model_quality_report.py",
    .get_audience_user_list_for_advertiser = "media_insights/v3/get_audience_user_list_for_advertiser.py",
    .score_users_for_model_evaluation = "media_insights/v3/score_users_for_model_evaluation.py"};

// v4 runs on the Spark package.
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

}  // namespace tessel::media_insights
