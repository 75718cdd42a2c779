/*
 * Expands the rows of versions.def at compile time into full room descriptions and looks them up
 * by version number. The row macro is defined just before the include and undefined right after,
 * which lets versions.hpp expand the same rows into its own narrower table. The range of built
 * versions runs between the first and latest versions that versions.hpp derives, so a new row
 * extends both the table and the range.
 */
#pragma once

#include <cstddef>

#include "tessel/media/participants.hpp"
#include "tessel/media_insights/data_room/versions.hpp"
#include "tessel/media_insights/v0/room_version.hpp"
#include "tessel/media_insights/v2/room_grants.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of media insights (versions.def) as one constexpr array: the room each
// compute version compiles.
namespace tessel::media_insights {

// The scripts and grants cells are pasted onto a prefix, so a cell `x` under scripts names
// media_insights_scripts_x, which must already be declared. Parameters that would equal a field
// name end in an underscore; without it the preprocessor would also replace the name in the
// designator, such as `.scripts`. The designators must keep the field order of
// MediaInsightsRoomVersion. A false model_quality cell gives an empty email view.
inline constexpr MediaInsightsRoomVersion version_table[] = {
#define MEDIA_INSIGHTS_VERSION(version_, edition, scripts_, grants_, hide_absolute_values, data_partners_,     \
                               advertiser_download_, exclusion_targeting_, model_quality, evaluation_scoring_, \
                               generator, parquet, container_resources)                                        \
  {.version = version_,                                                                                        \
   .package_edition = edition,                                                                                 \
   .scripts = media_insights_scripts_##scripts_,                                                               \
   .grants = media_insights_grants_##grants_,                                                                  \
   .writes_hide_absolute_values = hide_absolute_values,                                                        \
   .data_partners = data_partners_,                                                                            \
   .advertiser_download = advertiser_download_,                                                                \
   .exclusion_targeting = exclusion_targeting_,                                                                \
   .model_quality_email = (model_quality) ? media::model_quality_email : std::string_view{},                   \
   .evaluation_scoring = evaluation_scoring_,                                                                  \
   .audiences_validation_version = generator,                                                                  \
   .audiences_validation_flags = {.write_parquet = parquet},                                                   \
   .container_resource_settings = container_resources},
#include "tessel/media_insights/versions.def"
#undef MEDIA_INSIGHTS_VERSION
};

// The array's size comes from the included rows: versions 0 to 5 give a count of 6.
inline constexpr std::size_t version_count = std::size(version_table);

// A skipped, repeated or swapped row, such as 0, 1, 3, stops the build here.
static_assert(versioned::consecutive_versions(version_table), "versions.def lists every version once, in order");

// The room of compute version `version` (first_compute_version to latest_compute_version).
constexpr const MediaInsightsRoomVersion& version_row(int version) { return versioned::row_of(version_table, version); }

// The compute versions this build compiles: every row (per_version/compiler.cpp.in). The
// dispatch refuses the others with "not available in this build".
using MediaInsightsBuiltVersions = versioned::BuiltRange<first_compute_version, latest_compute_version>;

}  // namespace tessel::media_insights
