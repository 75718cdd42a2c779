#pragma once

#include <algorithm>

#include "tessel/media_insights/room/room_version.hpp"
#include "tessel/media_insights/versions.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of media insights (versions.def) as one constexpr array: the room each
// compute version compiles, for what lists every version (the dispatch, the tests). A version's
// unit reads its own row (own_row, room/room_version.hpp).
namespace tessel::media_insights {

// Each version's room, defined in its unit.
#define MEDIA_INSIGHTS_DOCUMENT_VERSION(version, changes) \
  template <>                                             \
  const RoomVersion& own_row<version>();
#include "tessel/media_insights/document_versions.def"

inline constexpr auto version_table = versioned::table_of<RoomVersion>({
#define MEDIA_INSIGHTS_VERSION(...) TESSEL_MEDIA_INSIGHTS_ROW(__VA_ARGS__),
#include "tessel/media_insights/versions.def"
});

// The versions and changes that the build copies to document_versions.def are those of the table.
static_assert(
    [] {
      constexpr auto written = versioned::table_of_changes<DocumentVersion, Switch>({
#define MEDIA_INSIGHTS_VERSION(version, edition, scripts, grants, generator, changes) {version, changes},
#include "tessel/media_insights/versions.def"
      });
      return std::ranges::equal(written, document_versions, [](const auto& a, const auto& b) {
        return a.version == b.version && a.switches == b.switches;
      });
    }(),
    "document_versions.def has the versions and the switch changes of versions.def");

// The table from v2 on grants the base room's rows, which read the data partner and the
// advertiser download features as they stand: its rows have both switches.
static_assert(
    [] {
      for (const RoomVersion& row : version_table) {
        if (row.grants == &grant_table_v2 &&
            !(row.switches.has(Switch::DataPartners) && row.switches.has(Switch::AdvertiserDownload))) {
          return false;
        }
      }
      return true;
    }(),
    "the rows of the grant table v2 have data partners and the advertiser download");

// The room of compute version `version` (first_compute_version to latest_compute_version).
constexpr const RoomVersion& version_row(int version) { return version_table.row(version); }

// The compute versions this build compiles: every row (per_version/compiler.cpp.in). The
// dispatch refuses the others with "not available in this build".
using BuiltVersions = versioned::BuiltRange<first_compute_version, latest_compute_version>;

}  // namespace tessel::media_insights
