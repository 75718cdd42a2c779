#pragma once

#include <string>
#include <string_view>

#include "tessel/lookalike_media/documents/request.hpp"

namespace tessel::messages {
struct GcgRequest;
}  // namespace tessel::messages

// The request compiler: a lookalike media request and the caller's authentication become one
// length-delimited driver request.
namespace tessel::lookalike_media {

// The driver request member of the request, its hexadecimal texts decoded in the kind's order;
// a room publication compiles the DCR by its version and carries it back as compact JSON
// with the room's settings.
messages::GcgRequest build_gcg_request(const LookalikeMediaRequest& request);

// Reads the request, builds its member, then decodes `user_auth_serialized` as a
// length-delimited UserAuth; returns the GcgRequest length-delimited.
std::string compile_lookalike_media_request(std::string_view input, std::string_view user_auth_serialized);

}  // namespace tessel::lookalike_media
