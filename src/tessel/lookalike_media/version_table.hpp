#pragma once

#include "tessel/lookalike_media/compute_graph/compute_version.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/lookalike_media/versions.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of lookalike media (versions.def) as two constexpr arrays: the room each
// whole-room version and each compute version compiles.
namespace tessel::lookalike_media {

inline constexpr auto room_table = versioned::table_of<RoomVersion>({
#define LOOKALIKE_MEDIA_ROOM(version_, edition, mount, scripts, switches_) \
  {.version = version_,                                                    \
   .package_edition = edition,                                             \
   .archive_mount = mount,                                                 \
   .scripts_folder = scripts,                                              \
   .switches = switches_},
#define LOOKALIKE_MEDIA_COMPUTE(...)
#include "tessel/lookalike_media/versions.def"
});

// What the graph of a compute version is (the column "graph").
enum class ComputeGraph {
  room_graph,     // the graph of its whole-room version
  compute_graph,  // the graph of compute_graph/
};

// A compute version: the whole-room version whose graph it builds or whose fixed grants its
// compute graph has, the graph, the settings of the compute graph (for a compute built on a
// room's graph, only its limit on "activated_audiences.json"), and what its documents and
// creation have.
struct ComputeRow {
  int version;
  int room;
  ComputeGraph graph_kind;
  ComputeVersion graph;
  ComputeSwitches switches;
};

inline constexpr auto compute_table = versioned::table_of<ComputeRow>({
#define LOOKALIKE_MEDIA_ROOM(...)
#define LOOKALIKE_MEDIA_COMPUTE(version_, room_, graph_, edition, scripts, switches_)                            \
  {.version = version_,                                                                                          \
   .room = room_,                                                                                                \
   .graph_kind = ComputeGraph::graph_,                                                                           \
   .graph = {.package_edition = edition,                                                                         \
             .script_folders = compute_##scripts##_script_folders,                                               \
             .rate_limited_activated_audiences = (switches_).has(ComputeSwitch::RateLimitedActivatedAudiences)}, \
   .switches = switches_},
#include "tessel/lookalike_media/versions.def"
});

static_assert(
    [] {
      for (const ComputeRow& row : compute_table) {
        const bool on_room = row.graph_kind == ComputeGraph::room_graph;
        if (!room_table.holds(row.room)) return false;
        if (on_room != row.graph.package_edition.empty() || on_room != row.graph.script_folders.empty()) return false;
      }
      return true;
    }(),
    "a compute names a room version, and one built on a room's graph takes its edition and scripts");

// The room of whole-room version `version` (first_room_version to latest_room_version).
constexpr const RoomVersion& room_row(int version) { return room_table.row(version); }

// The room of compute version `version` (first_compute_version to latest_compute_version).
constexpr const ComputeRow& compute_row(int version) { return compute_table.row(version); }

// The versions this build compiles: every row (per_version/*.cpp.in). The dispatch refuses the
// others with "not available in this build".
using BuiltRoomVersions = versioned::BuiltRange<first_room_version, latest_room_version>;
using BuiltComputeVersions = versioned::BuiltRange<first_compute_version, latest_compute_version>;

}  // namespace tessel::lookalike_media
