#pragma once

#include <string>
#include <vector>

#include "tessel/feature/requirement_flag.hpp"
#include "tessel/lookalike_media/documents/compute_record.hpp"
#include "tessel/lookalike_media/room/documents.hpp"
#include "tessel/media/room_frame.hpp"

// The compile entries of the versions, defined once from the rows of versions.def
// (engine/version_compiler.hpp); the build compiles each row's entry in a unit of its own
// (per_version/*.cpp.in).
namespace tessel::lookalike_media {

// The compile entry of whole-room version V.
template <int V>
media::MediaRoom compile_lookalike_media_data_room(const DataRoomRecord<V>& room);

// The compile entry of compute version V of the wrapper form, with the DCR's features and requirements.
template <int V>
media::MediaRoom compile_lookalike_media_compute(const ComputeRecord<V>& compute,
                                                 const std::vector<std::string>& features,
                                                 const feature::Requirements& consumes);

}  // namespace tessel::lookalike_media
