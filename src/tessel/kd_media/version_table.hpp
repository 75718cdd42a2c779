#pragma once

#include "tessel/kd_media/room/room_version.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of KD media (versions.def) as one constexpr array: the room each compute
// version compiles.
namespace tessel::kd_media {

inline constexpr auto version_table = versioned::table_of<RoomVersion>({
#define KD_MEDIA_VERSION(version_, generation_, edition, scripts, validation, switches_) \
  {.version = version_,                                                                  \
   .generation = RoomGeneration::generation_,                                            \
   .package_edition = edition,                                                           \
   .script_folders = script_folders_##scripts,                                           \
   .validation_version = validation,                                                     \
   .switches = switches_},
#include "tessel/kd_media/versions.def"
});

// The room of compute version `version` (first_compute_version to latest_compute_version).
constexpr const RoomVersion& version_row(int version) { return version_table.row(version); }

// The compute versions whose compilers and create steps this build has: every row
// (per_version/compiler.cpp.in). The others are refused with "not available in this build".
using BuiltVersions = versioned::BuiltRange<first_compute_version, latest_compute_version>;

}  // namespace tessel::kd_media
