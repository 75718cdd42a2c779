#pragma once

#include <span>
#include <string>
#include <vector>

#include "tessel/kd_media/room/room_version.hpp"
#include "tessel/media/compute_fields.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/messages/data_room.hpp"

namespace tessel::kd_media {

// The grants of a first-generation room: the base rooms' (the debug copies', the room's frame,
// development computations and the audiences dataset), then the computations'.
std::span<const media::FeatureGrantRow> first_generation_grants();

// The room of a first-generation `compute` with `features`, built as `version` says: the
// configuration file, the package archive, the attestation specifications, the datasets and
// their ingestion, the computations, the debug copies and the grants, then the frame's user
// permissions. Throws CompileError for an attestation specification that does not decode or a
// package edition that is not in this build.
media::MediaRoom compile_first_generation_room(const media::ComputeFieldsWithDataPartners& compute,
                                               const std::vector<std::string>& features, const RoomVersion& version);

}  // namespace tessel::kd_media
