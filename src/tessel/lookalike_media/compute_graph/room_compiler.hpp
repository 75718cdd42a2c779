#pragma once

#include <string>
#include <vector>

#include "tessel/lookalike_media/compute_graph/compute_version.hpp"
#include "tessel/lookalike_media/documents/compute.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/media/room_frame.hpp"

// The compile of a lookalike compute part from v1 on: the node graph in a fixed order, the
// configuration file "lm_dcr_config.json", the role grants and the user permissions.
namespace tessel::lookalike_media {

// The content of "lm_dcr_config.json": {"modelEvaluation":...,"enableDebugMode":...}, compact.
std::string lookalike_media_compute_config(const LookalikeMediaComputeFields& compute);

// Throws CompileError for an undecodable enclave specification, a failed validation, a
// package edition missing from the build, a main advertiser or publisher missing from its
// list, or an address with two roles, in that order.
// The fixed grants are those of the whole-room version `room`.
media::MediaRoom compile_lookalike_media_compute_room(const LookalikeMediaComputeFields& compute,
                                                      const std::vector<std::string>& features,
                                                      const LookalikeMediaComputeVersion& version,
                                                      const LookalikeMediaRoomVersion& room);

}  // namespace tessel::lookalike_media
