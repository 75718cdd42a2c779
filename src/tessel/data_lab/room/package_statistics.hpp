#pragma once

#include "tessel/data_lab/documents/compute.hpp"
#include "tessel/data_lab/documents/feature_set.hpp"
#include "tessel/data_lab/version_table.hpp"
#include "tessel/feature/requirement_flag.hpp"
#include "tessel/messages/data_room.hpp"

// The data lab room of the versions whose room is `package_statistics` (v3 on): the package
// archive node (after the room's own Python environment and followed by the API package's
// archive where the row names an API package), the two attestation specifications, one leaf
// per present dataset with its validation nodes (by the row's generator), the package's
// statistics computation with its wrapper script and configuration file, the authentication
// method and the publisher's permissions.
namespace tessel::data_lab {

// The room of `compute` as its version's row `version` describes it. Throws CompileError (or
// the attestation specification's proto::DecodeError); never returns a partial room.
messages::DataRoom compile_package_statistics_data_lab(const DataLabComputeFields& compute, const FeatureSet& features,
                                                       const feature::Requirements& provides,
                                                       const DataLabVersion& version);

}  // namespace tessel::data_lab
