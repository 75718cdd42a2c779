#pragma once

#include <string_view>

#include "tessel/versioned/version_table.hpp"

// What the versions of lookalike media DCRs have, without the rows of versions.def: the
// whole-room versions, and the compute versions of the wrapper form. What compute version V's
// documents and code are, ComputeDocumentOf<V>, is defined by the build in a header of V's own
// (compute_versions/vV.hpp in the build tree, from per_version/compute_document.hpp.in), which V's
// units include instead of the list of every version (versions.hpp), so that adding a row
// recompiles none of them.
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

  bool operator==(const DocumentVersion&) const = default;
};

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

  bool operator==(const ComputeBase&) const = default;
};

// What compute version V's documents are, `document`, and its base, `base`: defined for each
// compute row only.
template <int V>
struct ComputeDocumentOf;

// Whether compute version V has `named`.
template <int V>
constexpr bool has(ComputeSwitch named) {
  return ComputeDocumentOf<V>::document.switches.has(named);
}

}  // namespace tessel::lookalike_media
