#pragma once

#include <span>

#include "tessel/kd_media/v0/room_conditions.hpp"

namespace tessel::kd_media {

// The grants of a first-generation room after those of the debug copies: the room's frame,
// development computations and the audiences dataset; kd_media_computation_grants follow.
std::span<const KdMediaGrantRow> kd_media_v0_grants();

// The grants every KD media room ends with: the computations by feature.
std::span<const KdMediaGrantRow> kd_media_computation_grants();

}  // namespace tessel::kd_media
