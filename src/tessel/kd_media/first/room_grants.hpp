#pragma once

#include <span>

#include "tessel/media/room_grants.hpp"

namespace tessel::kd_media {

// The grants of a first-generation room: the base rooms' (the debug copies', the room's frame,
// development computations and the audiences dataset), then the computations'.
std::span<const media::FeatureGrantRow> kd_media_first_generation_grants();

}  // namespace tessel::kd_media
