/*
 * Gives the frame settings shared by KD media rooms; the features decide only about data partners.
 * The Python environment is left for the caller to set.
 */
#include <string>
#include <vector>

#include "tessel/feature/media_features.hpp"
#include "tessel/kd_media/room/room_graph.hpp"
#include "tessel/media/participants.hpp"

namespace tessel::kd_media {

media::MediaRoomFrame room_frame(const std::vector<std::string>& features) {
  return {.data_partners = feature::has_enable_data_partner_feature(features),
          .model_quality_email = media::model_quality_email,
          .container_resource_settings = false,
          .config_node = "config.json"};
}

}  // namespace tessel::kd_media
