#pragma once

#include <cstddef>

#include "tessel/versioned/version_table.hpp"

// The compute versions of media insights DCRs, read from the rows of versions.def; a creation
// input has the same versions.
namespace tessel::media_insights {

// What the documents of a version are: its tag, and whether the records have data partners.
struct MediaInsightsDocumentVersion {
  int version;
  bool data_partners;
};

inline constexpr MediaInsightsDocumentVersion document_versions[] = {
#define MEDIA_INSIGHTS_VERSION(version, edition, scripts, grants, hide_absolute_values, data_partners, ...) \
  {version, data_partners},
#include "tessel/media_insights/versions.def"
#undef MEDIA_INSIGHTS_VERSION
};

static_assert(versioned::consecutive_versions(document_versions), "versions.def lists every version once, in order");

inline constexpr int first_compute_version = document_versions[0].version;
inline constexpr int latest_compute_version = document_versions[std::size(document_versions) - 1].version;

// The first version whose compute has data partners: every later one has them too.
inline constexpr int first_data_partner_version =
    versioned::first_version_with(document_versions, &MediaInsightsDocumentVersion::data_partners);

static_assert(versioned::kept_once_set(document_versions, &MediaInsightsDocumentVersion::data_partners),
              "once a version has data partners, every later one has them");

}  // namespace tessel::media_insights
