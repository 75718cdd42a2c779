/*
 * Interprets a driver response by the request it answers. The request supplies the kind, the
 * length-delimited GcgResponse is decoded and built into a media response of that kind, and the
 * result is serialized. For a retrieved room, ResponseFamily goes through verify_retrieved_room,
 * which lends the shared check this family's DCR parser and compiler.
 */
#include "tessel/lookalike_media/response_decompiler.hpp"

#include "tessel/lookalike_media/documents/request.hpp"
#include "tessel/lookalike_media/engine/compile.hpp"
#include "tessel/media/response.hpp"
#include "tessel/messages/gcg_response.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::lookalike_media {
namespace {

struct ResponseFamily : media::MediaResponseFamily {
  using Dcr = LookalikeMediaDcr;
  static Dcr verify(const messages::RetrieveDataRoomResponse& response) { return verify_retrieved_room(response); }
};

}  // namespace

LookalikeMediaDcr verify_retrieved_room(const messages::RetrieveDataRoomResponse& response) {
  return media::verify_retrieved_dcr<LookalikeMediaDcr>(response, deserialize_dcr_json, compile_lookalike_media_dcr,
                                                        "Media");
}

std::string decompile_lookalike_media_response(std::string_view input, std::string_view gcg_response_serialized) {
  // Parsed in full before the response bytes are touched, although only the kind is used.
  const LookalikeMediaRequest request = deserialize_request(input);
  const auto response = proto::decode_length_delimited<messages::GcgResponse>(gcg_response_serialized);
  return media::serialize_media_response(media::build_media_response<ResponseFamily>(request.kind(), response));
}

}  // namespace tessel::lookalike_media
