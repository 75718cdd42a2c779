/*
 * Turns a request text into an encoded driver request. The text is parsed, the shared media
 * builder makes the driver member from the body and its table row, and the caller's authentication
 * is added while encoding. RequestFamily and the add_audience_parameters overloads supply what is
 * specific to KD media.
 */
#include "tessel/kd_media/request_compiler.hpp"

#include "tessel/kd_media/engine/compile.hpp"
#include "tessel/media/request_compiler.hpp"
#include "tessel/messages/gcg_request.hpp"

namespace tessel::kd_media {
namespace {

// Passed as a template argument to the shared builder, which takes the compile step, the DCR
// writer and the DCR kind from these static members.
struct RequestFamily {
  static messages::DataRoom compile(const KdMediaDcr& dcr) { return compile_kd_media_dcr_to_data_room(dcr); }
  static std::string serialize(const KdMediaDcr& dcr) { return serialize_kd_media_dcr_json(dcr); }
  static constexpr std::int32_t dcr_kind = messages::kd_media_dcr_kind;
};

}  // namespace

// The payload files of the audience computations; the parameter map keeps them in name order.
void add_audience_parameters(const AudienceBody& body, std::map<std::string, std::string>& parameters) {
  // emplace does not overwrite: a parameter already stored under this name would be kept.
  parameters.emplace("generate_audience.json", serialize_requested_audience_payload(body.generate_audience));
}

void add_audience_parameters(const LookalikeAudienceBody& body, std::map<std::string, std::string>& parameters) {
  parameters.emplace("generate_audience.json", serialize_requested_audience_payload(body.generate_audience));
  parameters.emplace("lal_audience.json", serialize_requested_audience_payload(body.lal_audience));
}

messages::GcgRequest build_gcg_request(const KdMediaRequest& request) {
  // The cast hands over the plain variant base, while kind() has to be read from the derived type.
  return media::build_media_gcg_request<RequestFamily>(static_cast<const RequestBodies&>(request), request.kind());
}

std::string compile_kd_media_request(std::string_view input, std::string_view user_auth_serialized) {
  return media::encode_with_user_auth(build_gcg_request(deserialize_kd_media_request(input)), user_auth_serialized);
}

}  // namespace tessel::kd_media
