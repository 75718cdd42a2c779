#pragma once

#include <string>
#include <vector>

#include "tessel/feature/requirement_flag.hpp"
#include "tessel/lookalike_media/compiler/dcr.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/versioned/built_versions.hpp"

// The compile dispatch of lookalike media DCRs, shared by the compile function and the
// request and response compilers, and the compile entries of the versions. A version's
// compiler defines its entry in its folder,
//
//   // v0/compiler.cpp
//   template <>
//   messages::DataRoom compile_lookalike_media_data_room<0>(const LookalikeMediaDataRoomV0& room) { ... }
//
// and adds the version to the built list of its kind.
namespace tessel::lookalike_media {

// The compile entry of room version V (v0 to v2).
template <int V>
messages::DataRoom compile_lookalike_media_data_room(const LookalikeMediaDataRoom<V>& room);

// The compile entry of compute version V of the wrapper form, with the DCR's features and requirements.
template <int V>
messages::DataRoom compile_lookalike_media_compute(const LookalikeMediaDcrComputeRecord<V>& compute,
                                                   const std::vector<std::string>& features,
                                                   const feature::Requirements& consumes);

// The versions whose compilers this build links; the others are refused with "not available
// in this build".
using LookalikeMediaBuiltRoomVersions = versioned::BuiltVersions<0, 1, 2>;
using LookalikeMediaBuiltComputeVersions = versioned::BuiltVersions<0, 1, 2, 3>;

// By the document's version and, for the wrapper form, its compute version. Throws
// CompileError "Encountered an unknown compute version that is not known to this version of
// the compiler" for an `Unknown` compute, before any version code runs.
messages::DataRoom compile_lookalike_media_dcr(const LookalikeMediaDcr& dcr);

}  // namespace tessel::lookalike_media
