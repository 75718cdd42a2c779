/*
 * Builds the driver request for a media insights request by giving the shared media request
 * compiler this family's compile step, serializer and DCR kind. The text is read first, then its
 * member is built, then the authentication is added and the whole encoded.
 */
#include "tessel/media_insights/request_compiler.hpp"

#include "tessel/media/request_compiler.hpp"
#include "tessel/media_insights/engine/compile.hpp"
#include "tessel/messages/gcg_request.hpp"

namespace tessel::media_insights {

using media::build_media_gcg_request;
using media::encode_with_user_auth;
namespace {

struct RequestFamily {
  static messages::DataRoom compile(const MediaInsightsDcr& dcr) { return compile_media_insights_dcr_by_version(dcr); }
  static std::string serialize(const MediaInsightsDcr& dcr) { return serialize_media_insights_dcr_json(dcr); }
  static constexpr std::int32_t dcr_kind = messages::media_insights_dcr_kind;
};

}  // namespace

// The body and the kind row both come from the variant's index, so they always belong together.
messages::GcgRequest build_media_insights_gcg_request(const MediaInsightsRequest& request) {
  return build_media_gcg_request<RequestFamily>(static_cast<const RequestBodies&>(request), request.kind());
}

std::string compile_media_insights_request(std::string_view input, std::string_view user_auth_serialized) {
  return encode_with_user_auth(build_media_insights_gcg_request(deserialize_media_insights_request(input)),
                               user_auth_serialized);
}

}  // namespace tessel::media_insights
