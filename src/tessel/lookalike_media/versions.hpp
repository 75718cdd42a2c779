#pragma once

#include <string_view>

#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The versions of lookalike media DCRs, read from the rows of versions.def: the whole-room
// versions, and the compute versions of the wrapper form; a creation input has the same
// versions.
namespace tessel::lookalike_media {

// What a whole-room version has and what a compute version has (switches.def), the last column
// of their rows of versions.def.
enum class RoomSwitch {
#define LOOKALIKE_MEDIA_ROOM_SWITCH(name) name,
#define LOOKALIKE_MEDIA_COMPUTE_SWITCH(name)
#include "tessel/lookalike_media/switches.def"
};
enum class ComputeSwitch {
#define LOOKALIKE_MEDIA_ROOM_SWITCH(name)
#define LOOKALIKE_MEDIA_COMPUTE_SWITCH(name) name,
#include "tessel/lookalike_media/switches.def"
};

// The name of each switch, by its enumerator.
inline constexpr std::string_view room_switch_names[] = {
#define LOOKALIKE_MEDIA_ROOM_SWITCH(name) #name,
#define LOOKALIKE_MEDIA_COMPUTE_SWITCH(name)
#include "tessel/lookalike_media/switches.def"
};
inline constexpr std::string_view compute_switch_names[] = {
#define LOOKALIKE_MEDIA_ROOM_SWITCH(name)
#define LOOKALIKE_MEDIA_COMPUTE_SWITCH(name) #name,
#include "tessel/lookalike_media/switches.def"
};

using RoomSwitches = versioned::Switches<RoomSwitch>;
using ComputeSwitches = versioned::Switches<ComputeSwitch>;

constexpr RoomSwitches switch_set(RoomSwitch named) { return named; }
constexpr ComputeSwitches switch_set(ComputeSwitch named) { return named; }

// What the documents of a version are: its tag and its switches.
template <class Switch>
struct DocumentVersion {
  int version;
  versioned::Switches<Switch> switches;
};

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

// What the graph of a compute version is (the column "graph").
enum class ComputeGraph {
  room_graph,     // the graph of its whole-room version
  compute_graph,  // the graph of compute_graph/
};

// The whole-room version and the graph of each compute version, which choose the code its unit
// compiles.
struct ComputeBase {
  int version;
  int room;
  ComputeGraph graph_kind;
};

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

// Whether compute version V has `named`.
template <int V>
constexpr bool has(ComputeSwitch named) {
  return compute_document_versions.row(V).switches.has(named);
}

}  // namespace tessel::lookalike_media
