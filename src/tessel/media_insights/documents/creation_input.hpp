#pragma once

#include "tessel/json/describe.hpp"
#include "tessel/media_insights/documents/creation_record.hpp"
#include "tessel/media_insights/versions.hpp"
#include "tessel/versioned/versions.hpp"

// The creation input of a media insights DCR: that of one of the compute versions
// (creation_record.hpp).
namespace tessel::media_insights {

// The creation input of any version: {"v0": ...} to {"v5": ...}.
struct CreateMediaInsights : versioned::Versions<first_compute_version, latest_compute_version, CreationInput> {
  using Versions::Versions;
};

constexpr auto describe(json::Type<CreateMediaInsights>) {
  return versioned::tagged_by_version<CreateMediaInsights>("CreateMediaInsights");
}

}  // namespace tessel::media_insights
