#pragma once

#include <string>
#include <string_view>

#include "tessel/media_insights/documents/request.hpp"

namespace tessel::messages {
struct GcgRequest;
}  // namespace tessel::messages

// The request compiler: a media insights request and the caller's authentication become one
// length-delimited driver request.
namespace tessel::media_insights {

// The driver request member of the request, its hexadecimal texts decoded in the kind's order
// (the first faulty one throws the codec's error); a room publication compiles the DCR by
// its compute version and carries it back as compact JSON with the room's settings.
messages::GcgRequest build_media_insights_gcg_request(const MediaInsightsRequest& request);

// Reads the request, builds its member, then decodes `user_auth_serialized` as a
// length-delimited UserAuth, so that a faulty request is reported before faulty
// authentication bytes; returns the GcgRequest length-delimited.
std::string compile_media_insights_request(std::string_view input, std::string_view user_auth_serialized);

}  // namespace tessel::media_insights
