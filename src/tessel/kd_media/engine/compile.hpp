#pragma once

#include "tessel/kd_media/dcr.hpp"
#include "tessel/kd_media/engine/compile_compute.hpp"
#include "tessel/kd_media/versions.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/messages/data_room.hpp"

// The compile step of KD media DCRs, shared by the compile function and the request and
// response compilers, over the compile entries of the compute versions (compile_compute.hpp).
namespace tessel::kd_media {

// Throws CompileError "Unknown media insights computation definition" for an `Unknown`
// compute, before any version code runs; else the version's entry decides.
media::MediaRoom compile_dcr_to_media_room(const KdMediaDcr& dcr);

// The whole room of the same compile.
messages::DataRoom compile_kd_media_dcr_to_data_room(const KdMediaDcr& dcr);

}  // namespace tessel::kd_media
