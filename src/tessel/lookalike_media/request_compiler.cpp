/*
 * Turns a serialized lookalike media request into driver request bytes. The text is parsed, the
 * shared media builder makes the GcgRequest through the hooks in RequestFamily, and the user's
 * authentication is then encoded with it.
 */
#include "tessel/lookalike_media/request_compiler.hpp"

#include "tessel/lookalike_media/engine/compile.hpp"
#include "tessel/media/request_compiler.hpp"
#include "tessel/messages/gcg_request.hpp"

namespace tessel::lookalike_media {
namespace {

struct RequestFamily {
  static messages::DataRoom compile(const LookalikeMediaDcr& dcr) { return compile_lookalike_media_dcr(dcr); }
  static std::string serialize(const LookalikeMediaDcr& dcr) { return serialize_dcr_json(dcr); }
  static constexpr std::int32_t dcr_kind = messages::lookalike_media_dcr_kind;
};

}  // namespace

messages::GcgRequest build_gcg_request(const LookalikeMediaRequest& request) {
  // The builder takes the bodies without the request's own type, so the kind is handed over beside
  // them.
  return media::build_media_gcg_request<RequestFamily>(static_cast<const RequestBodies&>(request), request.kind());
}

std::string compile_lookalike_media_request(std::string_view input, std::string_view user_auth_serialized) {
  return media::encode_with_user_auth(build_gcg_request(deserialize_request(input)), user_auth_serialized);
}

}  // namespace tessel::lookalike_media
