#pragma once

#include <string>
#include <vector>

#include "tessel/feature/requirement_expression.hpp"
#include "tessel/kd_media/documents/compute_record.hpp"
#include "tessel/media/room_frame.hpp"

// The compile entries of the compute versions (defined in version_compiler.hpp, one unit per row
// of versions.def).
namespace tessel::kd_media {

// The compile entry of compute version V; it only reads the DCR's parts.
template <int V>
media::MediaRoom compile_compute(const ComputeRecord<V>& compute, const std::vector<std::string>& features,
                                 const feature::ConsumerRequirements& consumes);

}  // namespace tessel::kd_media
