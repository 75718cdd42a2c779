#pragma once

#include <string>
#include <vector>

#include "tessel/lookalike_media/documents/compute.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/media/room_frame.hpp"

// The compile of a compute part on the graph of a whole-room version (compute v0): the DCR's
// features stand for the room's switches and may limit the publishing to the dataset leaves.
namespace tessel::lookalike_media {

// The room of `room` built for `compute` with `features`; the leaf "activated_audiences.json"
// takes the publishing limit when `rate_limited_activated_audiences`. Throws CompileError as
// compile_lookalike_media_room does.
media::MediaRoom compile_lookalike_media_compute_on_room(const LookalikeMediaComputeFields& compute,
                                                         const std::vector<std::string>& features,
                                                         const LookalikeMediaRoomVersion& room,
                                                         bool rate_limited_activated_audiences);

}  // namespace tessel::lookalike_media
