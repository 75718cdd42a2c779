#pragma once

#include <span>

#include "tessel/kd_media/room/room_conditions.hpp"

namespace tessel::kd_media {

// The grants of a second-generation room, in grant order: the room environment's report to
// every role and the model-quality participant, the debug copies, the validated datasets'
// copies in debug mode, the base rooms' grants with the publisher's validation reports, then the
// computations'.
std::span<const KdMediaGrantRow> kd_media_second_generation_grants();

}  // namespace tessel::kd_media
