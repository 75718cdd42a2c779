#pragma once

#include <string>
#include <vector>

#include "tessel/feature/requirement_expression.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media_insights/dcr.hpp"
#include "tessel/messages/data_room.hpp"

// The compile step of media insights DCRs, shared by the compile function and the request
// and response compilers, and the compile entries of the compute versions: one per row of
// versions.def (engine/version_compiler.hpp), each compiled in a unit of its own.
namespace tessel::media_insights {

// The compile entry of compute version V, on copies of the DCR's features and requirements.
template <int V>
media::MediaRoom compile_compute(const ComputeRecord<V>& compute, std::vector<std::string> features,
                                 feature::ConsumerRequirements consumes);

// Throws CompileError "Unknown media insights computation definition" for an `Unknown`
// compute, before any version code runs; else the version's entry decides.
media::MediaRoom compile_dcr_to_media_room(const MediaInsightsDcr& dcr);

// The whole room of the same compile.
messages::DataRoom compile_media_insights_dcr_by_version(const MediaInsightsDcr& dcr);

}  // namespace tessel::media_insights
