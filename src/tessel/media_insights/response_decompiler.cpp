/*
 * Turns the driver's response into the JSON answer, using the original request only for its kind.
 * When the answer is a retrieved room, the stored definition is read and compiled again, and must
 * give the room that was returned.
 */
#include "tessel/media_insights/response_decompiler.hpp"

#include "tessel/media/response.hpp"
#include "tessel/media_insights/documents/request.hpp"
#include "tessel/media_insights/engine/compile.hpp"
#include "tessel/messages/gcg_response.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::media_insights {

using media::build_media_response;
using media::MediaResponseFamily;
using media::serialize_media_response;
using media::verify_retrieved_dcr;
namespace {

struct ResponseFamily : MediaResponseFamily {
  using Dcr = MediaInsightsDcr;
  static Dcr verify(const messages::RetrieveDataRoomResponse& response) {
    return verify_retrieved_room(response, compile_media_insights_dcr_by_version);
  }
};

}  // namespace

// The compile step is a parameter, so the check itself is tied to no particular one;
// ResponseFamily passes the by-version compile.
MediaInsightsDcr verify_retrieved_room(const messages::RetrieveDataRoomResponse& response, DcrCompile compile) {
  return verify_retrieved_dcr<MediaInsightsDcr>(response, deserialize_media_insights_dcr_json, compile, "Media");
}

std::string decompile_media_insights_response(std::string_view input, std::string_view gcg_response_serialized) {
  // Read before the response bytes are decoded, so a faulty request is reported first.
  const MediaInsightsRequest request = deserialize_media_insights_request(input);
  const auto response = proto::decode_length_delimited<messages::GcgResponse>(gcg_response_serialized);
  return serialize_media_response(build_media_response<ResponseFamily>(request.kind(), response));
}

}  // namespace tessel::media_insights
