#pragma once

#include <optional>

#include "tessel/json/describe.hpp"
#include "tessel/lookalike_media/documents/compute_record.hpp"
#include "tessel/lookalike_media/versions.hpp"
#include "tessel/versioned/versions.hpp"

// The compute part of a lookalike media DCR of the wrapper form: the record of one of the compute
// versions (compute_record.hpp).
namespace tessel::lookalike_media {

// The compute version choice: {"v0": ...} to {"v3": ...}.
struct LookalikeMediaDcrCompute : versioned::Versions<first_compute_version, latest_compute_version, ComputeRecord> {
  using Versions::Versions;
};

constexpr auto describe(json::Type<LookalikeMediaDcrCompute>) {
  return versioned::tagged_by_version<LookalikeMediaDcrCompute>("LookalikeMediaDcrCompute");
}

// The "compute" of a wrapper: null is `Unknown` (the optional left empty), written back as
// null; any other value must read as a LookalikeMediaDcrCompute.
struct LookalikeMediaDcrComputeOrUnknown {
  std::optional<LookalikeMediaDcrCompute> known;

  bool operator==(const LookalikeMediaDcrComputeOrUnknown&) const = default;
};

constexpr auto describe(json::Type<LookalikeMediaDcrComputeOrUnknown>) {
  return json::or_unknown("LookalikeMediaDcrComputeOrUnknown", &LookalikeMediaDcrComputeOrUnknown::known);
}

}  // namespace tessel::lookalike_media
