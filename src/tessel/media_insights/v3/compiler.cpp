#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/media_insights/v0/room_compiler.hpp"
#include "tessel/media_insights/v0/room_grants.hpp"
#include "tessel/media_insights/v2/room_grants.hpp"
#include "tessel/media_insights/v3/documents.hpp"

namespace tessel::media_insights {
namespace {

// The platform's participant who alone receives the model-quality report of v3 rooms.
constexpr std::string_view model_quality_email = "model-quality@quarlex.com";

std::vector<RolePermissionGrant> media_insights_grants_v3(const MediaInsightsRoomFeatures& features) {
  return media_insights_grants_from_v2(features, {grant(execute_permission("retrieve_model_quality_report"), "m"),
                                                  grant(result_permission("retrieve_model_quality_report"), "m"),
                                                  grant({messages::RetrieveDataRoomPermission{}}, "m"),
                                                  grant({messages::RetrievePublishedDatasetsPermission{}}, "m")});
}

// v3 rooms add exclusion targeting, score the lookalike models once more to compare the model
// types for the model-quality report, and give that report to the platform's participant only.
constexpr MediaInsightsRoomVersion media_insights_room_v3{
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
    .model_quality_email = model_quality_email};

}  // namespace

template <>
messages::DataRoom compile_media_insights_compute<3>(const MediaInsightsComputeV3& compute,
                                                     std::vector<std::string> features,
                                                     feature::ConsumerRequirements) {
  return compile_media_insights_room(compute, compute.data_partner_emails, features, media_insights_room_v3);
}

}  // namespace tessel::media_insights
