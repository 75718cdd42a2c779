#pragma once

#include <string>
#include <vector>

#include "tessel/feature/requirement_expression.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media_insights/documents/compute_record.hpp"

// The compile entries of the compute versions: one per row of versions.def
// (engine/version_compiler.hpp), each compiled in a unit of its own.
namespace tessel::media_insights {

// The compile entry of compute version V, on copies of the DCR's features and requirements.
template <int V>
media::MediaRoom compile_compute(const ComputeRecord<V>& compute, std::vector<std::string> features,
                                 feature::ConsumerRequirements consumes);

}  // namespace tessel::media_insights
