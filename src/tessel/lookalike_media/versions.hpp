#pragma once

#include <cstddef>
#include <utility>

#include "tessel/lookalike_media/compute_versions/all.hpp"
#include "tessel/lookalike_media/document_version.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The versions of lookalike media DCRs, read from the rows of versions.def, for what reads every
// version (a version's own units read its row alone, document_version.hpp): the whole-room
// versions, and the compute versions of the wrapper form; a creation input has the same
// versions.
namespace tessel::lookalike_media {

// The build copies the versions and the switches of the rows to room_versions.def, and the
// versions, rooms, graphs and switches of the compute rows to compute_versions.def, which it
// rewrites only when they change (cmake/version_units.cmake): editing another column of a row
// recompiles none of the units that include this.
inline constexpr auto room_document_versions = versioned::table_of<DocumentVersion<RoomSwitch>>({
#define LOOKALIKE_MEDIA_ROOM_VERSION(version, switches) {version, switches},
#include "tessel/lookalike_media/room_versions.def"
});

inline constexpr auto compute_document_versions = versioned::table_of<DocumentVersion<ComputeSwitch>>({
#define LOOKALIKE_MEDIA_COMPUTE_VERSION(version, room, graph, switches) {version, switches},
#include "tessel/lookalike_media/compute_versions.def"
});

inline constexpr auto compute_bases = versioned::table_of<ComputeBase>({
#define LOOKALIKE_MEDIA_COMPUTE_VERSION(version, room, graph, switches) {version, room, ComputeGraph::graph},
#include "tessel/lookalike_media/compute_versions.def"
});

inline constexpr int first_room_version = room_document_versions.first();
inline constexpr int latest_room_version = room_document_versions.latest();

inline constexpr int first_compute_version = compute_document_versions.first();
inline constexpr int latest_compute_version = compute_document_versions.latest();

// The versions this build compiles: every row (per_version/*.cpp.in). The dispatch refuses the
// others with "not available in this build".
using BuiltRoomVersions = versioned::BuiltRange<first_room_version, latest_room_version>;
using BuiltComputeVersions = versioned::BuiltRange<first_compute_version, latest_compute_version>;

// Each compute version's own header has its row's documents and base.
static_assert(
    []<std::size_t... I>(std::index_sequence<I...>) {
      return ((ComputeDocumentOf<compute_bases.rows[I].version>::document == compute_document_versions.rows[I] &&
               ComputeDocumentOf<compute_bases.rows[I].version>::base == compute_bases.rows[I]) &&
              ...);
    }(std::make_index_sequence<compute_bases.size()>()),
    "compute_versions/vN.hpp has the documents and the base of compute row N");

}  // namespace tessel::lookalike_media
