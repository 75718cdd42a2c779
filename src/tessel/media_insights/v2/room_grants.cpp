#include "tessel/media_insights/v2/room_grants.hpp"

#include "tessel/media/room_grants.hpp"
#include "tessel/media_insights/shared/room_conditions.hpp"

namespace tessel::media_insights {
namespace {

using enum media::GrantKind;
using enum media::Role;
using namespace conditions;
using media::Roles;

constexpr Roles participants = media::four_roles;
constexpr Roles with_data_partners = media::every_role_but_model_quality;

// kind, node, roles, condition. The advertiser's audiences are managed by the data partners
// where the room has them.
constexpr MediaInsightsGrantRow grants_v2[] = {
    {RetrieveDataRoom, {}, with_data_partners},
    {UpdateDataRoomStatus, {}, {Advertiser, Publisher, Agency}},
    {RetrievePublishedDatasets, {}, with_data_partners},
    {Run, "compute_overlap_statistics", with_data_partners},
    {Leaf, "matching", {Publisher}},
    {Leaf, "segments", {Publisher}},
    {Leaf, "demographics", {Publisher}},
    {Leaf, "embeddings", {Publisher}},
    {RetrieveAuditLog, {}, with_data_partners},
    {ExecuteDevelopmentCompute, {}, {Advertiser, Publisher, Agency}, advertiser_download_feature},
    {ExecuteDevelopmentCompute, {}, {Publisher}, no_advertiser_download_feature},
    {Run, "ingest_audiences_report", {DataPartner}, data_partner},
    {Run, "ingest_audiences_report", {Advertiser}, no_data_partner},
    {Run, "audiences_validation_report", {DataPartner}, data_partner},
    {Run, "audiences_validation_report", {Advertiser}, no_data_partner},
    {Leaf, "audiences", {DataPartner}, data_partner},
    {Leaf, "audiences", {Advertiser}, no_data_partner},
    {Execute, "compute_insights", with_data_partners, insights},
    {Result, "compute_insights", participants, insights},
    {Run, "get_audiences_for_publisher", {Publisher}, activation},
    {Run, "get_audience_user_list", {Publisher}, activation},
    {Execute, "compute_available_audiences", with_data_partners, activation},
    {Result, "compute_available_audiences", {Advertiser, Agency}, activation},
    {Execute, "get_audiences_for_advertiser", with_data_partners, activation},
    {Result, "get_audiences_for_advertiser", {Advertiser, Observer, Agency}, activation},
    {Leaf, "activated_audiences.json", {Advertiser, Agency}, activation},
    {Run, "get_audience_user_list_for_advertiser", {Advertiser, Agency}, advertiser_download},
    {Execute, "retrieve_model_quality_report", with_data_partners, model_quality_to_participants},
    {Result, "retrieve_model_quality_report", participants, model_quality_to_participants},
    {Run, "retrieve_model_quality_report", {ModelQuality}, model_quality_to_platform},
    {RetrieveDataRoom, {}, {ModelQuality}, model_quality_to_platform},
    {RetrievePublishedDatasets, {}, {ModelQuality}, model_quality_to_platform},
};
static_assert(media::well_formed<MediaInsightsGraphFacts>(grants_v2, media::every_role));

}  // namespace

std::span<const MediaInsightsGrantRow> media_insights_grants_v2() { return grants_v2; }

}  // namespace tessel::media_insights
