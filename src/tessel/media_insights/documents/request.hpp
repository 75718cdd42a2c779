#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/json/describe.hpp"
#include "tessel/media/request.hpp"
#include "tessel/media_insights/dcr.hpp"

// The request a client sends to a published media insights room: {"kind": body}, one of 24
// kinds over the body shapes of the media requests. The kind table below is the one place that
// says, per kind, its JSON key, its type name, the shape of its body, the driver operation it
// becomes and the leaf or compute node it addresses; the request compiler and the response
// decompiler both read it.
namespace tessel::media_insights {

// The audience whose user list is requested; snake_case keys, unlike the request around it.
struct RequestedAudiencePayload {
  std::string audience_type;
  std::string activation_type;
  std::optional<float> reach;  // missing or null: absent

  bool operator==(const RequestedAudiencePayload&) const = default;
};

// `reach` is defaulted, so that an array of two elements reads with it absent, while the
// length error of a shorter array still names three elements.
constexpr auto describe(json::Type<RequestedAudiencePayload>) {
  using T = RequestedAudiencePayload;
  return json::record("RequestedAudiencePayload", json::field("audience_type", &T::audience_type),
                      json::field("activation_type", &T::activation_type),
                      json::field("reach", &T::reach, json::defaulted));
}

using DataRoomPublicationBody = media::DataRoomPublicationBodyOf<MediaInsightsDcr>;
using AudienceUserListBody = media::AudienceUserListBodyOf<RequestedAudiencePayload>;

namespace request_kind_table {
using enum media::RequestBodyShape;
using enum media::DriverOperation;
using media::MediaRequestKind;
inline constexpr auto kinds = media::media_request_kind_table(
    std::array<media::MediaRequestKind, 1>{{
        {"computeInsights", "ComputeInsights", scoped_room, execute_compute, "compute_insights"},
    }},
    std::array<media::MediaRequestKind, 6>{{
        {"computeAvailableAudiences", "ComputeAvailableAudiences", scoped_room, execute_compute,
         "compute_available_audiences"},
        {"computeOverlapStatistics", "ComputeOverlapStatistics", scoped_room, execute_compute,
         "compute_overlap_statistics"},
        {"getAudienceUserList", "GetAudienceUserList", audience_user_list, execute_compute, "get_audience_user_list"},
        {"getAudienceUserListForAdvertiser", "GetAudienceUserListForAdvertiser", audience_user_list, execute_compute,
         "get_audience_user_list_for_advertiser"},
        {"getAudiencesForPublisher", "GetAudiencesForPublisher", scoped_room, execute_compute,
         "get_audiences_for_publisher"},
        {"getAudiencesForAdvertiser", "GetAudiencesForAdvertiser", scoped_room, execute_compute,
         "get_audiences_for_advertiser"},
    }});
}  // namespace request_kind_table

inline constexpr const auto& request_kinds = request_kind_table::kinds;

using RequestBodies =
    media::MediaRequestBodies<request_kinds, media::MediaRequestBodyTypes<MediaInsightsDcr, RequestedAudiencePayload>>;

struct MediaInsightsRequest : RequestBodies {
  using variant::variant;

  // Destroyed in documents/request.cpp: the destruction of every kind's body is compiled there once.
  MediaInsightsRequest() = default;
  MediaInsightsRequest(const MediaInsightsRequest&) = default;
  MediaInsightsRequest(MediaInsightsRequest&&) = default;
  MediaInsightsRequest& operator=(const MediaInsightsRequest&) = default;
  MediaInsightsRequest& operator=(MediaInsightsRequest&&) = default;
  ~MediaInsightsRequest();

  const media::MediaRequestKind& kind() const { return request_kinds[index()]; }
};

constexpr auto describe(json::Type<MediaInsightsRequest>) {
  return media::describe_media_request<request_kinds>("MediaInsightsRequest");
}

// Throws json::ReadError; only white space may stand before and after the request.
MediaInsightsRequest deserialize_media_insights_request(std::string_view json);

}  // namespace tessel::media_insights
