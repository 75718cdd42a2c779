#pragma once

#include "tessel/lookalike_media/compute_graph/compute_version.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/lookalike_media/shared/versions.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of lookalike media (versions.def) as two constexpr arrays: the room each
// whole-room version and each compute version compiles.
namespace tessel::lookalike_media {

inline constexpr auto room_table = versioned::table_of<LookalikeMediaRoomVersion>({
#define LOOKALIKE_MEDIA_ROOM(version_, edition, mount, scripts, runners, editors, switches_) \
  {.version = version_,                                                                      \
   .package_edition = edition,                                                               \
   .archive_mount = mount,                                                                   \
   .scripts_folder = scripts,                                                                \
   .audience_sizes_runners = runners,                                                        \
   .activated_audiences_editors = editors,                                                   \
   .switches = switches_},
#define LOOKALIKE_MEDIA_COMPUTE(...)
#include "tessel/lookalike_media/versions.def"
});

// The column "room graph" of a compute built by the graph of v3/compute/v1.
inline constexpr int compute_graph = -1;

// A compute version: the whole-room version whose graph it builds (or `compute_graph`), the
// settings of the compute graph (for a compute built on a room's graph, only its limit on
// "activated_audiences.json"), and what its documents and creation have.
struct LookalikeMediaComputeRow {
  int version;
  int room_graph;
  LookalikeMediaComputeVersion graph;
  ComputeSwitches switches;
};

inline constexpr auto compute_table = versioned::table_of<LookalikeMediaComputeRow>({
#define LOOKALIKE_MEDIA_ROOM(...)
#define LOOKALIKE_MEDIA_COMPUTE(version_, room, edition, scripts, switches_)                                     \
  {.version = version_,                                                                                          \
   .room_graph = room,                                                                                           \
   .graph = {.package_edition = edition,                                                                         \
             .script_folders = lookalike_media_compute_##scripts##_script_folders,                               \
             .rate_limited_activated_audiences = (switches_).has(ComputeSwitch::RateLimitedActivatedAudiences)}, \
   .switches = switches_},
#include "tessel/lookalike_media/versions.def"
});

static_assert(
    [] {
      for (const LookalikeMediaComputeRow& row : compute_table) {
        const bool on_room = row.room_graph != compute_graph;
        if (on_room && !room_table.holds(row.room_graph)) return false;
        if (on_room != row.graph.package_edition.empty() || on_room != row.graph.script_folders.empty()) return false;
      }
      return true;
    }(),
    "a compute built on a room's graph names a room version and takes its edition and scripts");

// The room of whole-room version `version` (first_room_version to latest_room_version).
constexpr const LookalikeMediaRoomVersion& room_row(int version) { return room_table.row(version); }

// The room of compute version `version` (first_compute_version to latest_compute_version).
constexpr const LookalikeMediaComputeRow& compute_row(int version) { return compute_table.row(version); }

// The versions this build compiles: every row (per_version/*.cpp.in). The dispatch refuses the
// others with "not available in this build".
using LookalikeMediaBuiltRoomVersions = versioned::BuiltRange<first_room_version, latest_room_version>;
using LookalikeMediaBuiltComputeVersions = versioned::BuiltRange<first_compute_version, latest_compute_version>;

}  // namespace tessel::lookalike_media
