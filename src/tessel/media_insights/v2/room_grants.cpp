/*
 * Lists the role grants of rooms with data partners, starting from shared base rows. Execute often
 * reaches further than Result: data partners may run the audience computations and the quality
 * report, while the results go to a narrower set of roles. Two conditions separate the
 * model-quality rows for participants from those for the platform's participant.
 */
#include "tessel/media/room_grants.hpp"
#include "tessel/media/base_room.hpp"
#include "tessel/media_insights/room/room_conditions.hpp"
#include "tessel/media_insights/room/room_version.hpp"

namespace tessel::media_insights {
namespace {

using namespace media::grant_table;
using namespace conditions;

// kind, node, roles, condition: the base rooms' grants, then the computations'.
constexpr GrantRow grants_v2[] = {
    {media::base::grants},
    {media::base::insights_grants},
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
    {media::base::model_quality_participant_grants, model_quality_to_platform},
};
// Checked against every role, where v0 admits only the participants, because this table also
// grants to data partners and the model-quality participant.
static_assert(media::well_formed<GraphFacts>(grants_v2, media::every_role));

}  // namespace

// Points into static storage, so callers may keep the span.
std::span<const GrantRow> grant_table_v2() { return grants_v2; }

}  // namespace tessel::media_insights
