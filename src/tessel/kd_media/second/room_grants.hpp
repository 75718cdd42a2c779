#pragma once

#include <span>

#include "tessel/kd_media/shared/room_conditions.hpp"

// The grant tables of second-generation KD media rooms, in the order the node graph grants them.
namespace tessel::kd_media {

// Running and fetching the room environment's report: every role and the model-quality
// participant. Before the debug copies' grants.
std::span<const KdMediaGrantRow> kd_media_second_generation_environment_grants();

// After the debug copies' grants: the validated datasets' copies in debug mode, the room's
// frame, development computations and the audiences dataset; kd_media_computation_grants follow.
std::span<const KdMediaGrantRow> kd_media_second_generation_grants();

}  // namespace tessel::kd_media
