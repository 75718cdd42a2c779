#pragma once

#include <span>

#include "tessel/kd_media/shared/room_conditions.hpp"

namespace tessel::kd_media {

// The grants every KD media room ends with, after its generation's: the computations by
// feature, beside their node list (computations.cpp).
std::span<const KdMediaGrantRow> kd_media_computation_grants();

}  // namespace tessel::kd_media
