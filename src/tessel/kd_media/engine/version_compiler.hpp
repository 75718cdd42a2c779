#pragma once

#include <string>
#include <vector>

#include "tessel/kd_media/engine/compile_compute.hpp"
#include "tessel/kd_media/first/node_graph.hpp"
#include "tessel/kd_media/room/room_version.hpp"
#include "tessel/kd_media/second/node_graph.hpp"

// The compile entry of every compute version: the room of its generation, built as its row of
// versions.def says. The build compiles each row's entry in a unit of its own
// (per_version/compiler.cpp.in).
namespace tessel::kd_media {

template <int V>
media::MediaRoom compile_compute(const ComputeRecord<V>& compute, const std::vector<std::string>& features,
                                 const feature::ConsumerRequirements& consumes) {
  const RoomVersion& row = own_row<V>();
  if constexpr (DocumentVersionOf<V>::row.generation == RoomGeneration::first) {
    return compile_first_generation_room(compute, features, row);
  } else {
    return compile_second_generation_room(compute, features, consumes, row);
  }
}

}  // namespace tessel::kd_media
