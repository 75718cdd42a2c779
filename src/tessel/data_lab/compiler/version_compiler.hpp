#pragma once

#include <functional>
#include <set>
#include <string>

#include "tessel/data_lab/compiler/compute.hpp"
#include "tessel/feature/requirement_flag.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/versioned/built_versions.hpp"

// The compiler of one compute version, which the compile dispatch calls. A version's folder
// defines it,
//
//   // data_lab/v0/compiler.cpp
//   template <>
//   messages::DataRoom compile_data_lab_version<0>(const DataLabComputeV<0>& compute,
//                                                  const FeatureSet& features,
//                                                  const feature::Requirements& provides) { ... }
//
// and adds the version to `BuiltVersions` below.
namespace tessel::data_lab {

// The data lab's feature names, tested only for membership (exact, case-sensitive).
using FeatureSet = std::set<std::string, std::less<>>;

// Throws CompileError; never returns a partial room.
template <int V>
messages::DataRoom compile_data_lab_version(const DataLabComputeV<V>& compute, const FeatureSet& features,
                                            const feature::Requirements& provides);

// The compute versions whose compiler this build links. The dispatch refuses the others
// with "not available in this build".
using BuiltVersions = versioned::BuiltVersions<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15>;

}  // namespace tessel::data_lab
