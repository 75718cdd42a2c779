#include "tessel/feature/features.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/kd_media/data_room/compile.hpp"
#include "tessel/kd_media/v0/node_graph.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/media/room_frame.hpp"

namespace tessel::kd_media {

template <>
messages::DataRoom compile_kd_media_compute<0>(const KdMediaComputeRecord<0>& compute,
                                               const std::vector<std::string>& features,
                                               const feature::ConsumerRequirements&) {
  const media::MediaRoomFrame frame{.data_partners = feature::has_enable_data_partner_feature(features),
                                    .model_quality_email = media::model_quality_email,
                                    .container_resource_settings = false,
                                    .config_node = "config.json"};
  return media::compile_media_room(compute, compute.data_partner_emails, features, frame, build_kd_media_v0_node_graph);
}

}  // namespace tessel::kd_media
