#pragma once

#include <cstddef>

#include "tessel/kd_media/data_room/room_version.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of KD media (versions.def) as one constexpr array: the room each compute
// version compiles.
namespace tessel::kd_media {

inline constexpr KdMediaRoomVersion version_table[] = {
#define KD_MEDIA_VERSION(version_, generation_, edition, scripts, validation, environment_per_dataset, report_grants, \
                         ...)                                                                                         \
  {.version = version_,                                                                                               \
   .generation = KdMediaRoomGeneration::generation_,                                                                  \
   .package_edition = edition,                                                                                        \
   .script_folders = kd_media_scripts_##scripts,                                                                      \
   .validation_version = validation,                                                                                  \
   .validation_environment_per_dataset = environment_per_dataset,                                                     \
   .audiences_ingestion_report_grants = report_grants},
#include "tessel/kd_media/versions.def"
#undef KD_MEDIA_VERSION
};

inline constexpr std::size_t version_count = std::size(version_table);

static_assert(versioned::consecutive_versions(version_table), "versions.def lists every version once, in order");
static_assert(version_table[0].version == first_compute_version && version_count == std::size(document_versions));

// The room of compute version `version` (first_compute_version to latest_compute_version).
constexpr const KdMediaRoomVersion& version_row(int version) { return versioned::row_of(version_table, version); }

// The compute versions whose compilers and create steps this build has: every row
// (per_version/compiler.cpp.in). The others are refused with "not available in this build".
using KdMediaBuiltVersions = versioned::BuiltRange<first_compute_version, latest_compute_version>;

}  // namespace tessel::kd_media
