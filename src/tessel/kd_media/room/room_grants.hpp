/*
 * Holds the grant rows that close a KD media room's grant table, as one constant that a generation
 * nests as a single row of its own table. For the computations named here, a row's condition is
 * the node's own or a narrower one, so that no grant points at a node the room lacks; keep the two
 * in step when changing either. The inner namespace confines the using-directives, and only the
 * table itself is exported.
 */
#pragma once

#include "tessel/kd_media/room/room_conditions.hpp"
#include "tessel/media/base_room.hpp"

namespace tessel::kd_media {

namespace computation_grant_rows {
using namespace media::grant_table;
using namespace conditions;

// kind, node, roles, condition. The grants every KD media room ends with: the computations by
// feature, beside their node list (computations.cpp); the model-quality participant's report, in
// debug mode every role's too.
inline constexpr media::FeatureGrantRow computation_grants[] = {
    {media::base::insights_grants},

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
    {media::base::model_quality_participant_grants, model_quality_alone},
};
// Checked while building, so a malformed row never reaches a room's compile. The check is on
// Features because these rows read nothing else. Note that "get_audiences_for_advertiser" is split
// in two rows: a data partner may execute it but gets no Result grant.
static_assert(media::well_formed<Features>(computation_grants, media::every_role));

}  // namespace computation_grant_rows

using computation_grant_rows::computation_grants;

}  // namespace tessel::kd_media
