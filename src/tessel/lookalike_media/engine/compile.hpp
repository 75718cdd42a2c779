#pragma once

#include "tessel/lookalike_media/dcr.hpp"
#include "tessel/lookalike_media/engine/compile_compute.hpp"
#include "tessel/lookalike_media/versions.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/messages/data_room.hpp"

// The compile dispatch of lookalike media DCRs, shared by the compile function and the
// request and response compilers, over the compile entries of the versions (compile_compute.hpp).
namespace tessel::lookalike_media {

// By the document's version and, for the wrapper form, its compute version. Throws
// CompileError "Encountered an unknown compute version that is not known to this version of
// the compiler" for an `Unknown` compute, before any version code runs.
media::MediaRoom compile_dcr_to_media_room(const LookalikeMediaDcr& dcr);

// The whole room of the same compile.
messages::DataRoom compile_lookalike_media_dcr(const LookalikeMediaDcr& dcr);

}  // namespace tessel::lookalike_media
