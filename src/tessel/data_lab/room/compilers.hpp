#pragma once

#include "tessel/data_lab/documents/compute.hpp"
#include "tessel/data_lab/documents/document.hpp"
#include "tessel/data_lab/version_table.hpp"
#include "tessel/feature/requirement_flag.hpp"
#include "tessel/messages/data_room.hpp"

// The two room compilers of data lab, one per value of the `room` column of versions.def.
namespace tessel::data_lab {

// The data lab room of the versions whose room is `inline_statistics` (v0 to v2): the two
// attestation specifications, one leaf per prepared dataset with its validation nodes, the
// statistics program run as one pandas script over the validated tables with its
// configuration file, the authentication method and the publisher's permissions.
//
// The room of `compute` as its version's row `version` describes it; the feature set is not
// consulted. Throws CompileError (or the attestation specification's proto::DecodeError);
// never returns a partial room.
messages::DataRoom compile_inline_statistics(const ComputeFields& compute, const feature::Requirements& provides,
                                             const Version& version);

// The data lab room of the versions whose room is `package_statistics` (v3 on): the package
// archive node (after the room's own Python environment and followed by the API package's
// archive where the row names an API package), the two attestation specifications, one leaf
// per present dataset with its validation nodes (by the row's generator), the package's
// statistics computation with its wrapper script and configuration file, the authentication
// method and the publisher's permissions.
//
// The room of `compute` as its version's row `version` describes it. Throws CompileError (or
// the attestation specification's proto::DecodeError); never returns a partial room.
messages::DataRoom compile_package_statistics(const ComputeFields& compute, const FeatureSet& features,
                                              const feature::Requirements& provides, const Version& version);

}  // namespace tessel::data_lab
