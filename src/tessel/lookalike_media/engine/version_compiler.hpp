#pragma once

#include <string>
#include <vector>

#include "tessel/lookalike_media/compute_graph/compute_version.hpp"
#include "tessel/lookalike_media/compute_graph/room_compiler.hpp"
#include "tessel/lookalike_media/engine/compile.hpp"
#include "tessel/lookalike_media/room/room_compiler.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/lookalike_media/room_graph/room_compiler.hpp"

// The compile entries of every version: the room of its row of versions.def. A compute built
// on a room's graph takes its switches from the DCR's features.
namespace tessel::lookalike_media {

template <int V>
media::MediaRoom compile_lookalike_media_data_room(const LookalikeMediaDataRoom<V>& room) {
  return compile_lookalike_media_room(room, own_room_row<V>());
}

template <int V>
media::MediaRoom compile_lookalike_media_compute(const LookalikeMediaDcrComputeRecord<V>& compute,
                                                 const std::vector<std::string>& features,
                                                 const feature::Requirements&) {
  constexpr LookalikeMediaComputeBase base = compute_bases.row(V);
  const LookalikeMediaComputeRow& row = own_compute_row<V>();
  if constexpr (base.graph_kind == LookalikeMediaComputeGraph::compute_graph) {
    return compile_lookalike_media_compute_room(compute, features, row.graph, own_room_row<base.room>());
  } else {
    return compile_lookalike_media_compute_on_room(compute, features, own_room_row<base.room>(),
                                                   row.graph.rate_limited_activated_audiences);
  }
}

}  // namespace tessel::lookalike_media
