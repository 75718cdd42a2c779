#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessel/json/describe.hpp"
#include "tessel/kd_media/audience/audience.hpp"
#include "tessel/kd_media/audience/requested_audience_payload.hpp"

// What the audience computations of a KD media room need to build a target audience.
namespace tessel::kd_media {

// `generate`: the audience to generate (the seed of the lookalike audience the target rests
// on, else the target) and what it is made from. `lal`: the target and what it is made from
// down to that lookalike audience; absent when the target rests on none. Each list is
// sorted by id and holds its audiences without their mutable part.
struct AudienceParameterPayloads {
  RequestedAudiencePayload generate;
  std::optional<RequestedAudiencePayload> lal;

  bool operator==(const AudienceParameterPayloads&) const = default;
};

constexpr auto describe(json::Type<AudienceParameterPayloads>) {
  using T = AudienceParameterPayloads;
  return json::record("AudienceParameterPayloads", json::field("generate", &T::generate), json::field("lal", &T::lal));
}

// Of several lookalike audiences among the target and its dependencies, the one with the
// lowest id is taken. Throws CompileError.
AudienceParameterPayloads build_audience_parameter_payloads(std::string_view target,
                                                            std::span<const Audience> audiences);

Audience copy_audience_without_mutable_data(const Audience& audience);

std::string serialize_audience_parameter_payloads(const AudienceParameterPayloads& payloads);

}  // namespace tessel::kd_media
