#pragma once

#include "tessel/media/room_frame.hpp"
#include "tessel/media_insights/dcr.hpp"
#include "tessel/media_insights/engine/compile_compute.hpp"
#include "tessel/messages/data_room.hpp"

// The compile step of media insights DCRs, shared by the compile function and the request
// and response compilers, over the compile entries of the compute versions (compile_compute.hpp).
namespace tessel::media_insights {

// Throws CompileError "Unknown media insights computation definition" for an `Unknown`
// compute, before any version code runs; else the version's entry decides.
media::MediaRoom compile_dcr_to_media_room(const MediaInsightsDcr& dcr);

// The whole room of the same compile.
messages::DataRoom compile_media_insights_dcr_by_version(const MediaInsightsDcr& dcr);

}  // namespace tessel::media_insights
