#pragma once

#include <span>

#include "tessel/kd_media/shared/room_conditions.hpp"

namespace tessel::kd_media {

// The grants of a first-generation room after those of the debug copies: the room's frame,
// development computations and the audiences dataset; kd_media_computation_grants follow.
std::span<const KdMediaGrantRow> kd_media_first_generation_grants();

}  // namespace tessel::kd_media
