/*
 * Compiles a v1 compute by handing its record and features to the room compiler that v0 shares,
 * with kd_media_room_v1 choosing what differs; the consumer requirements go unused.
 */
#include "tessel/kd_media/data_room/compile.hpp"
#include "tessel/kd_media/v0/node_graph.hpp"
#include "tessel/kd_media/v1/room_version.hpp"

namespace tessel::kd_media {

template <>
messages::DataRoom compile_kd_media_compute<1>(const KdMediaComputeRecord<1>& compute,
                                               const std::vector<std::string>& features,
                                               const feature::ConsumerRequirements&) {
  return compile_kd_media_room(compute, features, kd_media_room_v1);
}

}  // namespace tessel::kd_media
