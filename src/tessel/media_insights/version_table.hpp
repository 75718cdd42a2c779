#pragma once

#include "tessel/media_insights/room/room_version.hpp"
#include "tessel/media_insights/versions.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of media insights (versions.def) as one constexpr array: the room each
// compute version compiles.
namespace tessel::media_insights {

inline constexpr auto version_table = versioned::table_of<RoomVersion>({
#define MEDIA_INSIGHTS_VERSION(version_, edition, scripts_, grants_, generator, changes) \
  {.version = version_,                                                                  \
   .package_edition = edition,                                                           \
   .scripts = script_folders_##scripts_,                                                 \
   .grants = grant_table_##grants_,                                                      \
   .audiences_validation_version = generator,                                            \
   .switches = document_versions.row(version_).switches},
#include "tessel/media_insights/versions.def"
});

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
