#pragma once

#include <optional>

#include "tessel/json/describe.hpp"
#include "tessel/kd_media/documents/compute_record.hpp"
#include "tessel/kd_media/versions.hpp"
#include "tessel/versioned/versions.hpp"

// The compute part of a KD media DCR: the record of one of the compute versions
// (compute_record.hpp).
namespace tessel::kd_media {

// The compute version choice: {"v0": ...} to {"v7": ...}.
struct KdMediaCompute : versioned::Versions<first_compute_version, latest_compute_version, ComputeRecord> {
  using Versions::Versions;
};

constexpr auto describe(json::Type<KdMediaCompute>) {
  return versioned::tagged_by_version<KdMediaCompute>("KdMediaCompute");
}

// The "compute" of a DCR: null is `Unknown`; any other value must read as a KdMediaCompute.
struct KdMediaComputeOrUnknown {
  std::optional<KdMediaCompute> known;

  bool operator==(const KdMediaComputeOrUnknown&) const = default;
};

constexpr auto describe(json::Type<KdMediaComputeOrUnknown>) {
  return json::or_unknown("KdMediaComputeOrUnknown", &KdMediaComputeOrUnknown::known);
}

}  // namespace tessel::kd_media
