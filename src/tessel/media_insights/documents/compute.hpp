#pragma once

#include <optional>

#include "tessel/json/describe.hpp"
#include "tessel/media_insights/documents/compute_record.hpp"
#include "tessel/media_insights/versions.hpp"
#include "tessel/versioned/versions.hpp"

// The compute part of a media insights DCR: the record of one of the compute versions
// (compute_record.hpp).
namespace tessel::media_insights {

// The compute version choice: {"v0": ...} to {"v5": ...}.
struct MediaInsightsCompute : versioned::Versions<first_compute_version, latest_compute_version, ComputeRecord> {
  using Versions::Versions;
};

constexpr auto describe(json::Type<MediaInsightsCompute>) {
  return versioned::tagged_by_version<MediaInsightsCompute>("MediaInsightsCompute");
}

// The "compute" of a DCR: null is `Unknown` (the optional left empty), written back as null;
// any other value must read as a MediaInsightsCompute.
struct MediaInsightsComputeOrUnknown {
  std::optional<MediaInsightsCompute> known;

  bool operator==(const MediaInsightsComputeOrUnknown&) const = default;
};

constexpr auto describe(json::Type<MediaInsightsComputeOrUnknown>) {
  return json::or_unknown("MediaInsightsComputeOrUnknown", &MediaInsightsComputeOrUnknown::known);
}

}  // namespace tessel::media_insights
