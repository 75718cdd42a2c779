#pragma once

#include <string_view>
#include <vector>

#include "tessel/media/participants.hpp"
#include "tessel/media_insights/v0/room_version.hpp"

// The room of compute version v3, which later versions build on.
namespace tessel::media_insights {

// The grants of v2, the model-quality report going to the platform's participant alone.
std::vector<media::RolePermissionGrant> media_insights_grants_v3(const MediaInsightsRoomFeatures& features);

// v3 rooms add exclusion targeting, score the lookalike models once more to compare the model
// types for the model-quality report, and give that report to the platform's participant only.
inline constexpr MediaInsightsRoomVersion media_insights_room_v3{
    .package_edition = "media_insights_v3",
    .scripts = {.overlap_basic = "media_insights/v1/overlap_basic.py",
                .compute_insights = "media_insights/v1/compute_insights.py",
                .score_users = "media_insights/v3/score_users.py",
                .compute_available_audiences = "media_insights/v3/compute_available_audiences.py",
                .get_audiences_for_advertiser = "media_insights/v3/get_audiences_for_advertiser.py",
                .get_audience_user_list = "media_insights/v3/get_audience_user_list.py",
                .retrieve_model_quality_report = "media_insights/v3/retrieve_model_quality_report.py",
                .get_audience_user_list_for_advertiser = "media_insights/v3/get_audience_user_list_for_advertiser.py",
                .score_users_for_model_evaluation = "media_insights/v3/score_users_for_model_evaluation.py"},
    .grants = media_insights_grants_v3,
    .writes_hide_absolute_values = true,
    .data_partners = true,
    .advertiser_download = true,
    .exclusion_targeting = true,
    .model_quality_email = media::model_quality_email};

}  // namespace tessel::media_insights
