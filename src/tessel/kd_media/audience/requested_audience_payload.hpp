#pragma once

#include <string>
#include <vector>

#include "tessel/json/describe.hpp"
#include "tessel/kd_media/audience/audience.hpp"

namespace tessel::kd_media {

// The audience an audience computation produces or measures, with the definitions it needs,
// carried as read: nothing checks that `target_ref` or the references resolve. KD media
// requests hold it under "generateAudience" and "lalAudience" and hand it to the compute
// node as the parameter files "generate_audience.json" and "lal_audience.json".
struct RequestedAudiencePayload {
  std::string target_ref;
  std::vector<Audience> audiences;

  bool operator==(const RequestedAudiencePayload&) const = default;
};

constexpr auto describe(json::Type<RequestedAudiencePayload>) {
  using T = RequestedAudiencePayload;
  return json::record("RequestedAudiencePayload", json::field("target_ref", &T::target_ref),
                      json::field("audiences", &T::audiences));
}

// The compact JSON text of a payload, the content of its parameter file.
std::string serialize_requested_audience_payload(const RequestedAudiencePayload& payload);

}  // namespace tessel::kd_media
