#pragma once

#include <string>
#include <vector>

#include "tessel/feature/requirement_expression.hpp"
#include "tessel/kd_media/dcr.hpp"
#include "tessel/kd_media/versions.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/messages/data_room.hpp"

// The compile step of KD media DCRs, shared by the compile function and the request and
// response compilers, and the compile entries of the compute versions (defined in
// version_compiler.hpp, one unit per row of versions.def).
namespace tessel::kd_media {

// The compile entry of compute version V; it only reads the DCR's parts.
template <int V>
media::MediaRoom compile_compute(const ComputeRecord<V>& compute, const std::vector<std::string>& features,
                                 const feature::ConsumerRequirements& consumes);

// Throws CompileError "Unknown media insights computation definition" for an `Unknown`
// compute, before any version code runs; else the version's entry decides.
media::MediaRoom compile_dcr_to_media_room(const KdMediaDcr& dcr);

// The whole room of the same compile.
messages::DataRoom compile_kd_media_dcr_to_data_room(const KdMediaDcr& dcr);

}  // namespace tessel::kd_media
