/*
 * Specializes compilation for compute version 0, passing the record and features on with
 * `kd_media_room_v0` and leaving the consumer requirements, an unnamed parameter, unread.
 */
#include "tessel/kd_media/data_room/compile.hpp"
#include "tessel/kd_media/v0/node_graph.hpp"

namespace tessel::kd_media {

template <>
messages::DataRoom compile_kd_media_compute<0>(const KdMediaComputeRecord<0>& compute,
                                               const std::vector<std::string>& features,
                                               const feature::ConsumerRequirements&) {
  return compile_kd_media_room(compute, features, kd_media_room_v0);
}

}  // namespace tessel::kd_media
