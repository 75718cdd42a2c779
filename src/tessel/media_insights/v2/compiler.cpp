#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/media_insights/v0/room_compiler.hpp"
#include "tessel/media_insights/v2/documents.hpp"
#include "tessel/media_insights/v2/room_grants.hpp"

namespace tessel::media_insights {
namespace {

// v2 rooms add the data partners, who may manage the advertiser's audiences, and the
// advertiser's own download of audience users; the user lists know which audiences are
// published.
constexpr MediaInsightsRoomVersion media_insights_room_v2{
    .package_edition = "media_insights_v2",
    .scripts = {.overlap_basic = "media_insights/v1/overlap_basic.py",
                .compute_insights = "media_insights/v1/compute_insights.py",
                .get_audiences_for_advertiser = "media_insights/v2/get_audiences_for_advertiser.py",
                .get_audience_user_list = "media_insights/v2/get_audience_user_list.py",
                .get_audience_user_list_for_advertiser = "media_insights/v2/get_audience_user_list_for_advertiser.py"},
    .grants = media_insights_grants_v2,
    .writes_hide_absolute_values = true,
    .data_partners = true,
    .advertiser_download = true};

}  // namespace

template <>
messages::DataRoom compile_media_insights_compute<2>(const MediaInsightsComputeV2& compute,
                                                     std::vector<std::string> features,
                                                     feature::ConsumerRequirements) {
  return compile_media_insights_room(compute, compute.data_partner_emails, features, media_insights_room_v2);
}

}  // namespace tessel::media_insights
