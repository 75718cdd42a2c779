/*
 * Holds a compile-time table of who may do what with each computation, and hands it out as a span.
 * Each row pairs a grant kind and a node with roles and a condition on the room's facts; the
 * conditions are only stored here, so reading the table does not filter it.
 */
#include "tessel/kd_media/shared/room_grants.hpp"

namespace tessel::kd_media {
namespace {

using enum media::GrantKind;
using enum media::Role;
using namespace conditions;
using media::Roles;

constexpr Roles participants = media::four_roles;
// On "compute_insights" this set may execute while `participants` get the result.
// "get_audiences_for_advertiser" makes the same split by hand: DataPartner is in its Execute row
// but not in its Result row.
constexpr Roles with_data_partners = media::every_role_but_model_quality;

// kind, node, roles, condition. The model-quality participant's report; in debug mode every
// role's too.
constexpr KdMediaGrantRow computation_grants[] = {
    {Execute, "compute_insights", with_data_partners, insights},
    {Result, "compute_insights", participants, insights},

    {Run, "run_create_audience_user_list_lal", {Advertiser, Agency}, lookalike},
    {Run, "estimate_audience_size_for_publisher_lal", {Publisher}, lookalike},
    {Run, "estimate_audience_size_for_advertiser_lal", {Advertiser, Observer, Agency}, lookalike},
    {Run, "get_audience_user_list_for_publisher_lal", {Publisher}, lookalike},
    {Run, "get_lookalike_audience_statistics_id", {Advertiser, Publisher, Agency}, lookalike},
    {Run, "get_audience_user_list_for_advertiser_lal", {Advertiser, Agency}, lookalike_download},

    {Run, "get_audiences_for_publisher", {Publisher}, audiences},
    {Run, "get_audience_user_list_for_publisher", {Publisher}, audiences},
    {Run, "estimate_audience_size_for_publisher", {Publisher}, audiences},
    {Execute, "get_audiences_for_advertiser", {Advertiser, Observer, Agency, DataPartner}, audiences},
    {Result, "get_audiences_for_advertiser", {Advertiser, Observer, Agency}, audiences},
    {Leaf, "audiences.json", {Advertiser, Agency}, audiences},
    {Run, "run_create_audience_user_list", {Advertiser, Agency}, audiences},
    {Run, "estimate_audience_size_for_advertiser", {Advertiser, Observer, Agency}, audiences},
    {Run, "get_data_attributes", {Advertiser, Agency}, audiences},
    {Run, "get_audience_user_list_for_advertiser", {Advertiser, Agency}, audience_download},

    {Run, "retrieve_model_quality_report", media::every_role, model_quality_in_debug_mode},
    {RetrieveDataRoom, {}, media::every_role, model_quality_in_debug_mode},
    {RetrievePublishedDatasets, {}, media::every_role, model_quality_in_debug_mode},
    {Run, "retrieve_model_quality_report", {ModelQuality}, model_quality_alone},
    {RetrieveDataRoom, {}, {ModelQuality}, model_quality_alone},
    {RetrievePublishedDatasets, {}, {ModelQuality}, model_quality_alone},
};
// A malformed table stops the build instead of failing in a room. The last six rows form two
// groups of three whose conditions exclude each other through debug mode, so no room takes the
// model-quality grants from both.
static_assert(media::well_formed<KdMediaRoomFacts>(computation_grants, media::every_role));

}  // namespace

// The span views a static array, so it stays valid for the whole program and nothing is copied.
std::span<const KdMediaGrantRow> kd_media_computation_grants() { return computation_grants; }

}  // namespace tessel::kd_media
