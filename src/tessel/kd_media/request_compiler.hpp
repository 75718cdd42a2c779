#pragma once

#include <map>
#include <string>
#include <string_view>

#include "tessel/kd_media/documents/request.hpp"

namespace tessel::messages {
struct GcgRequest;
}  // namespace tessel::messages

// The request compiler: a KD media request and the caller's authentication become one
// length-delimited driver request.
namespace tessel::kd_media {

// The driver request member of the request. A room publication compiles the DCR by its
// compute version and carries it back as compact JSON with the room's settings; the audience
// computations carry their payloads as the parameter files "generate_audience.json" and
// "lal_audience.json".
messages::GcgRequest build_gcg_request(const KdMediaRequest& request);

// The payload files of an audience computation, added to its parameters.
void add_audience_parameters(const AudienceBody& body, std::map<std::string, std::string>& parameters);
void add_audience_parameters(const LookalikeAudienceBody& body, std::map<std::string, std::string>& parameters);

// Reads the request, builds its member, then adds the caller's UserAuth; returns the
// GcgRequest length-delimited.
std::string compile_kd_media_request(std::string_view input, std::string_view user_auth_serialized);

}  // namespace tessel::kd_media
