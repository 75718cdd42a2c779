/*
 * Joins the base rooms' grants and the computations' grants into the one table that
 * first-generation rooms use.
 */
#include "tessel/kd_media/first/node_graph.hpp"

#include "tessel/kd_media/room/room_grants.hpp"
#include "tessel/media/base_room.hpp"

namespace tessel::kd_media {
namespace {

constexpr media::FeatureGrantRow grants[] = {
    {media::base::grants},
    {computation_grants},
};
// Checked while compiling, so a malformed row stops the build instead of reaching a room.
static_assert(media::well_formed<std::vector<std::string>>(grants, media::every_role));

}  // namespace

// The span refers to a static array and stays valid for the whole run.
std::span<const media::FeatureGrantRow> first_generation_grants() { return grants; }

}  // namespace tessel::kd_media
