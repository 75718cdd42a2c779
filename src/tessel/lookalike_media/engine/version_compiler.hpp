#pragma once

#include <string>
#include <vector>

#include "tessel/lookalike_media/compute_graph/compute_version.hpp"
#include "tessel/lookalike_media/compute_graph/room_compiler.hpp"
#include "tessel/lookalike_media/engine/compile_compute.hpp"
#include "tessel/lookalike_media/room/room_nodes.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"

// The compile entries of every version: the room of its row of versions.def. A compute built
// on a room's graph takes its switches from the DCR's features.
namespace tessel::lookalike_media {

template <int V>
media::MediaRoom compile_lookalike_media_data_room(const DataRoomRecord<V>& room) {
  return compile_room(room, own_room_row<V>());
}

template <int V>
media::MediaRoom compile_lookalike_media_compute(const ComputeRecord<V>& compute,
                                                 const std::vector<std::string>& features,
                                                 const feature::Requirements&) {
  constexpr ComputeBase base = ComputeDocumentOf<V>::base;
  const ComputeRow& row = own_compute_row<V>();
  if constexpr (base.graph_kind == ComputeGraph::compute_graph) {
    return compile_compute_room(compute, features, row.graph, own_room_row<base.room>());
  } else {
    return compile_compute_on_room(compute, features, own_room_row<base.room>(),
                                   row.graph.rate_limited_activated_audiences);
  }
}

}  // namespace tessel::lookalike_media
