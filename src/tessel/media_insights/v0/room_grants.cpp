/*
 * Lists who may do what in a v0 room as a constant table, one row per kind of access, with the
 * node, the roles and an optional condition. Execute and Result are granted apart where the roles
 * differ: participants may execute "compute_available_audiences", but its result goes to
 * Advertiser and Agency.
 */
#include "tessel/media/room_grants.hpp"
#include "tessel/media/base_room.hpp"
#include "tessel/media_insights/room/room_conditions.hpp"
#include "tessel/media_insights/room/room_version.hpp"

namespace tessel::media_insights {
namespace {

using namespace media::grant_table;
using namespace conditions;

// kind, node, roles, condition
constexpr GrantRow grants_v0[] = {
    {DebugCopies, {}, participants, debug},
    {RetrieveDataRoom, {}, participants},
    {RetrievePublishedDatasets, {}, participants},
    {UpdateDataRoomStatus, {}, {Advertiser, Publisher, Agency}},
    {Run, "compute_overlap_statistics", participants},
    {Leaf, "audiences", {Advertiser}},
    {Run, "audiences_validation_report", {Advertiser}},
    {media::base::publisher_dataset_grants},
    {Run, "ingest_audiences_report", {Advertiser, Agency}},
    {RetrieveAuditLog, {}, participants},
    {ExecuteDevelopmentCompute, {}, {Publisher}},
    {Run, "compute_insights", participants, insights},
    {Run, "get_audiences_for_publisher", {Publisher}, activation},
    {Leaf, "activated_audiences.json", {Advertiser, Agency}, activation},
    {Execute, "compute_available_audiences", participants, activation},
    {Result, "compute_available_audiences", {Advertiser, Agency}, activation},
    {Run, "get_audiences_for_advertiser", {Advertiser, Agency}, activation},
    {Run, "get_audience_user_list", {Publisher}, activation},
    {Run, "retrieve_model_quality_report", participants, model_quality},
};
// Checked while compiling, against the participants as the permitted roles, so a row that breaks
// the table's rules stops the build instead of reaching a room.
static_assert(media::well_formed<GraphFacts>(grants_v0, participants),
              "v0 rooms have neither data partners nor the model-quality participant");

}  // namespace

// The span points into the constant array, which lives as long as the program.
std::span<const GrantRow> grant_table_v0() { return grants_v0; }

}  // namespace tessel::media_insights
