#pragma once

#include <string>
#include <vector>

#include "tessel/feature/requirement_flag.hpp"
#include "tessel/lookalike_media/dcr.hpp"
#include "tessel/lookalike_media/versions.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/messages/data_room.hpp"

// The compile dispatch of lookalike media DCRs, shared by the compile function and the
// request and response compilers, and the compile entries of the versions. The entries are
// defined once, from the rows of versions.def (engine/version_compiler.hpp), and the build
// compiles each row's entry in a unit of its own (per_version/*.cpp.in).
namespace tessel::lookalike_media {

// The compile entry of whole-room version V.
template <int V>
media::MediaRoom compile_lookalike_media_data_room(const DataRoomRecord<V>& room);

// The compile entry of compute version V of the wrapper form, with the DCR's features and requirements.
template <int V>
media::MediaRoom compile_lookalike_media_compute(const ComputeRecord<V>& compute,
                                                 const std::vector<std::string>& features,
                                                 const feature::Requirements& consumes);

// By the document's version and, for the wrapper form, its compute version. Throws
// CompileError "Encountered an unknown compute version that is not known to this version of
// the compiler" for an `Unknown` compute, before any version code runs.
media::MediaRoom compile_dcr_to_media_room(const LookalikeMediaDcr& dcr);

// The whole room of the same compile.
messages::DataRoom compile_lookalike_media_dcr(const LookalikeMediaDcr& dcr);

}  // namespace tessel::lookalike_media
