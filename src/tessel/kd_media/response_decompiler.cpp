/*
 * Turns a driver response into the JSON answer for the request that caused it. The request is
 * parsed again because its kind selects how the response is read. ResponseFamily gives the shared
 * media code the DCR type, the dataset slots and the check for retrieved rooms.
 */
#include "tessel/kd_media/response_decompiler.hpp"

#include "tessel/kd_media/documents/request.hpp"
#include "tessel/kd_media/documents/response.hpp"
#include "tessel/kd_media/engine/compile.hpp"
#include "tessel/messages/gcg_response.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::kd_media {
namespace {

struct ResponseFamily {
  using Dcr = KdMediaDcr;
  using PublishedAnswer = KdPublishedDatasetsAnswer;
  static constexpr std::string_view response_name = "KdMediaResponse";
  static constexpr const auto& published_slots = kd_published_dataset_slots;
  static Dcr verify(const messages::RetrieveDataRoomResponse& response) { return verify_retrieved_room(response); }
};

}  // namespace

KdMediaDcr verify_retrieved_room(const messages::RetrieveDataRoomResponse& response) {
  // Passes the same compile function that room publication uses, so the check works with the room
  // this build makes from the DCR.
  return media::verify_retrieved_dcr<KdMediaDcr>(response, deserialize_kd_media_dcr_json,
                                                 compile_kd_media_dcr_to_data_room, "Kandrel");
}

std::string decompile_kd_media_response(std::string_view input, std::string_view gcg_response_serialized) {
  // Parsed before the response is decoded, so a request that does not read fails first.
  const KdMediaRequest request = deserialize_kd_media_request(input);
  const auto response = proto::decode_length_delimited<messages::GcgResponse>(gcg_response_serialized);
  return media::serialize_media_response(media::build_media_response<ResponseFamily>(request.kind(), response));
}

}  // namespace tessel::kd_media
