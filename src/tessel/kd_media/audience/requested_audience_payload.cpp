/*
 * Turns a payload into JSON text with the fields its describe overload lists.
 */
#include "tessel/kd_media/audience/requested_audience_payload.hpp"

#include "tessel/json/json.hpp"

namespace tessel::kd_media {

std::string serialize_requested_audience_payload(const RequestedAudiencePayload& payload) {
  return json::write(payload);
}

}  // namespace tessel::kd_media
