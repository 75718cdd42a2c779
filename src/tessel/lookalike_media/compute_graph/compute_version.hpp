#pragma once

#include <array>
#include <span>
#include <string_view>

#include "tessel/lookalike_media/document_version.hpp"

// What a lookalike compute version from v1 on takes from its own version (the columns of its
// row of versions.def); everything else is built alike.
namespace tessel::lookalike_media {

struct ComputeVersion {
  std::string_view package_edition;  // the archive of the node "lumq_media_dcr"
  // The resource folders of the scripts, newest first: a script a version does not change is
  // looked up in the folders of the older ones. The views, which read JSON files alone, are
  // those of room v0.
  std::span<const std::string_view> script_folders;
  // Whether the leaf "activated_audiences.json" takes the publishing limit of the dataset leaves.
  bool rate_limited_activated_audiences;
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

// The compute of the columns of a LOOKALIKE_MEDIA_COMPUTE row of versions.def, as the table and
// each version's own unit read it.
#define TESSEL_LOOKALIKE_MEDIA_COMPUTE_ROW(version_, room_, graph_, edition, scripts, switches_)             \
  ::tessel::lookalike_media::ComputeRow {                                                                    \
    .version = version_, .room = room_, .graph_kind = ::tessel::lookalike_media::ComputeGraph::graph_,       \
    .graph = {.package_edition = edition,                                                                    \
              .script_folders = ::tessel::lookalike_media::compute_##scripts##_script_folders,               \
              .rate_limited_activated_audiences =                                                            \
                  (switches_).has(::tessel::lookalike_media::ComputeSwitch::RateLimitedActivatedAudiences)}, \
    .switches = switches_                                                                                    \
  }

// The compute of compute version V: defined in V's own unit only
// (per_version/compute_compiler.cpp.in), from the row the build gives it.
template <int V>
const ComputeRow& own_compute_row();

// The script folder sets of the column "scripts": none for a compute built on a room's graph.
inline constexpr std::span<const std::string_view> compute_none_script_folders{};
inline constexpr std::array<std::string_view, 2> compute_v1_script_folders{"lookalike_media/v3/compute/v1",
                                                                           "lookalike_media/v0"};
// The insights scripts ask the package for noise in place of rounded counts.
inline constexpr std::array<std::string_view, 3> compute_v3_script_folders{
    "lookalike_media/v3/compute/v3", "lookalike_media/v3/compute/v1", "lookalike_media/v0"};

}  // namespace tessel::lookalike_media
