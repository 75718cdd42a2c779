#pragma once

#include <string>
#include <vector>

#include "tessel/feature/requirement_flag.hpp"
#include "tessel/lookalike_media/dcr.hpp"

// The create step: a whole room passes through under its version; a compute creation input
// becomes a wrapper whose feature list comes from its switches, whose requirements are the
// legacy rooms' ones (from v1 also accepting multiple matching ids), and whose compute takes
// the input's values with the rate-limit defaults.
namespace tessel::lookalike_media {

// The features a create step of compute version `version` writes, in a fixed order.
std::vector<std::string> creation_features(const CreationFields& input, int version);

feature::Requirements creation_requirements(const CreationFields& input, int version);

// The compute fields moved from the input; absent rate limits take their defaults.
DcrComputeFields creation_compute_fields(CreationFields&& input);

LookalikeMediaDcr create_lookalike_media_dcr(CreateLookalikeMediaDcr input);

}  // namespace tessel::lookalike_media
