#pragma once

#include <string>
#include <vector>

#include "tessel/feature/requirement_expression.hpp"
#include "tessel/media_insights/data_room/dcr.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/versioned/built_versions.hpp"

// The compile step of media insights DCRs, shared by the compile function and the request
// and response compilers, and the compile entries of the compute versions. A version's
// compiler defines its entry in its folder,
//
//   // v2/compiler.cpp
//   template <>
//   messages::DataRoom compile_media_insights_compute<2>(const MediaInsightsComputeV2& compute, ...) { ... }
//
// and adds the version to `MediaInsightsBuiltVersions`.
namespace tessel::media_insights {

// The compile entry of compute version V, on copies of the DCR's features and requirements.
template <int V>
messages::DataRoom compile_media_insights_compute(const MediaInsightsComputeRecord<V>& compute,
                                                  std::vector<std::string> features,
                                                  feature::ConsumerRequirements consumes);

// The compute versions whose compilers this build links; the others are refused with
// "not available in this build".
using MediaInsightsBuiltVersions = versioned::BuiltVersions<0, 1, 2, 3, 4, 5>;

// Throws CompileError "Unknown media insights computation definition" for an `Unknown`
// compute, before any version code runs; else the version's entry decides.
messages::DataRoom compile_media_insights_dcr_by_version(const MediaInsightsDcr& dcr);

}  // namespace tessel::media_insights
