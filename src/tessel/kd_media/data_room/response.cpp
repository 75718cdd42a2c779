/*
 * Writes a response as JSON through the media insights writer of keyed answers.
 */
#include "tessel/kd_media/data_room/response.hpp"

namespace tessel::kd_media {

std::string serialize_kd_media_response_json(const KdMediaResponse& response) {
  return media_insights::write_keyed_answer(response.key, response.answer);
}

}  // namespace tessel::kd_media
