#pragma once

#include <string_view>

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

inline constexpr auto room_document_versions = versioned::table_of<DocumentVersion<RoomSwitch>>({
#define LOOKALIKE_MEDIA_ROOM(version, edition, mount, scripts, switches) {version, switches},
#define LOOKALIKE_MEDIA_COMPUTE(...)
#include "tessel/lookalike_media/versions.def"
});

inline constexpr auto compute_document_versions = versioned::table_of<DocumentVersion<ComputeSwitch>>({
#define LOOKALIKE_MEDIA_ROOM(...)
#define LOOKALIKE_MEDIA_COMPUTE(version, room, graph, edition, scripts, switches) {version, switches},
#include "tessel/lookalike_media/versions.def"
});

inline constexpr int first_room_version = room_document_versions.first();
inline constexpr int latest_room_version = room_document_versions.latest();

inline constexpr int first_compute_version = compute_document_versions.first();
inline constexpr int latest_compute_version = compute_document_versions.latest();

// Whether compute version V has `named`.
template <int V>
constexpr bool has(ComputeSwitch named) {
  return compute_document_versions.row(V).switches.has(named);
}

}  // namespace tessel::lookalike_media
