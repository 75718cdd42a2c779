#pragma once

#include <algorithm>

#include "tessel/lookalike_media/compute_graph/compute_version.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/lookalike_media/versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of lookalike media (versions.def) as two constexpr arrays: the room each
// whole-room version and each compute version compiles, for what lists every version (the
// tests). A version's unit reads its own row (own_room_row, own_compute_row).
namespace tessel::lookalike_media {

// Each version's room and compute, defined in its unit.
#define LOOKALIKE_MEDIA_ROOM_VERSION(version, switches) \
  template <>                                           \
  const RoomVersion& own_room_row<version>();
#include "tessel/lookalike_media/room_versions.def"
#define LOOKALIKE_MEDIA_COMPUTE_VERSION(version, room, graph, switches) \
  template <>                                                           \
  const ComputeRow& own_compute_row<version>();
#include "tessel/lookalike_media/compute_versions.def"

inline constexpr auto room_table = versioned::table_of<RoomVersion>({
#define LOOKALIKE_MEDIA_ROOM(...) TESSEL_LOOKALIKE_MEDIA_ROOM_ROW(__VA_ARGS__),
#define LOOKALIKE_MEDIA_COMPUTE(...)
#include "tessel/lookalike_media/versions.def"
});

inline constexpr auto compute_table = versioned::table_of<ComputeRow>({
#define LOOKALIKE_MEDIA_ROOM(...)
#define LOOKALIKE_MEDIA_COMPUTE(...) TESSEL_LOOKALIKE_MEDIA_COMPUTE_ROW(__VA_ARGS__),
#include "tessel/lookalike_media/versions.def"
});

// The columns that the build copies to room_versions.def and compute_versions.def are those of
// the tables.
static_assert(std::ranges::equal(room_table, room_document_versions,
                                 [](const RoomVersion& row, const auto& document) {
                                   return row.version == document.version && row.switches == document.switches;
                                 }),
              "room_versions.def has the versions and switches of versions.def");
static_assert(std::ranges::equal(compute_table, compute_bases,
                                 [](const ComputeRow& row, const ComputeBase& base) {
                                   return row.version == base.version && row.room == base.room &&
                                          row.graph_kind == base.graph_kind &&
                                          row.switches == compute_document_versions.row(row.version).switches;
                                 }),
              "compute_versions.def has the versions, rooms, graphs and switches of versions.def");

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

}  // namespace tessel::lookalike_media
