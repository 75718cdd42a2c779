#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tessel/json/describe.hpp"
#include "tessel/lookalike_media/dcr.hpp"
#include "tessel/media/request.hpp"

// The request a client sends to a published lookalike media room: {"kind": body}, one of 25
// kinds over the body shapes of the media requests. The kind table is the one place that
// says, per kind, its JSON key, its type name, the shape of its body, the driver operation it
// becomes and the leaf or compute node it addresses; the request compiler and the response
// decompiler both read it.
namespace tessel::lookalike_media {

using media::MediaRequestKind;

// The activated audience whose user list is requested.
struct RequestedAudiencePayload {
  std::string audience_type;
  float reach = 0;

  bool operator==(const RequestedAudiencePayload&) const = default;
};

constexpr auto describe(json::Type<RequestedAudiencePayload>) {
  using T = RequestedAudiencePayload;
  return json::record("RequestedAudiencePayload", json::field("audienceType", &T::audience_type),
                      json::field("reach", &T::reach));
}

namespace request_kind_table {
using enum media::RequestBodyShape;
using enum media::DriverOperation;
inline constexpr auto kinds = media::media_request_kind_table(
    std::array<MediaRequestKind, 2>{{
        {"calculateOverlapBasic", "CalculateOverlapBasic", scoped_room, execute_compute, "overlap_basic"},
        {"calculateOverlapInsights", "CalculateOverlapInsights", scoped_room, execute_compute,
         "consentless_overlap_insights"},
    }},
    std::array<MediaRequestKind, 6>{{
        {"calculateModelledAudienceInsights", "CalculateModelledAudienceInsights", scoped_room, execute_compute,
         "modelled_audience_insights"},
        {"calculateModelledAudienceInsightsView", "CalculateModelledAudienceInsightsView", scoped_room, execute_compute,
         "modelled_audience_insights_view"},
        {"computeAudienceSizes", "ComputeAudienceSizes", scoped_room, execute_compute, "compute_audience_sizes"},
        {"getLookalikeAudience", "GetLookalikeAudience", audience_user_list, execute_compute, "get_lookalike_audience"},
        {"viewPublishedActivatedAudiences", "ViewPublishedActivatedAudiences", scoped_room, execute_compute,
         "view_published_activated_audiences"},
        {"viewActivatedAudiences", "ViewActivatedAudiences", scoped_room, execute_compute, "view_activated_audiences"},
    }});
}  // namespace request_kind_table

static_assert(request_kind_table::kinds.size() == 25);

inline constexpr const auto& request_kinds = request_kind_table::kinds;

using RequestBodies =
    media::MediaRequestBodies<request_kinds, media::MediaRequestBodyTypes<LookalikeMediaDcr, RequestedAudiencePayload>>;

struct LookalikeMediaRequest : RequestBodies {
  using variant::variant;

  // Destroyed in documents/request.cpp: the destruction of every kind's body is compiled there once.
  LookalikeMediaRequest() = default;
  LookalikeMediaRequest(const LookalikeMediaRequest&) = default;
  LookalikeMediaRequest(LookalikeMediaRequest&&) = default;
  LookalikeMediaRequest& operator=(const LookalikeMediaRequest&) = default;
  LookalikeMediaRequest& operator=(LookalikeMediaRequest&&) = default;
  ~LookalikeMediaRequest();

  const MediaRequestKind& kind() const { return request_kinds[index()]; }
};

constexpr auto describe(json::Type<LookalikeMediaRequest>) {
  return media::describe_media_request<request_kinds>("LookalikeMediaRequest");
}

// Throws json::ReadError; only white space may stand before and after the request.
LookalikeMediaRequest deserialize_request(std::string_view json);

}  // namespace tessel::lookalike_media
