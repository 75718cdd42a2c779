/*
 * Turns an encoded GCG response into the JSON answer to the request that led to it. The request is
 * read again because its kind gives the operation, the node name and the key that the response is
 * read with. A retrieved data room is handed on only after its stored document has been recompiled
 * and checked against the room received.
 */
#include "tessel/kd_media/data_room/response_decompiler.hpp"

#include <array>
#include <optional>
#include <utility>

#include "tessel/kd_media/data_room/compile.hpp"
#include "tessel/kd_media/data_room/request.hpp"
#include "tessel/kd_media/data_room/response.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::kd_media {
namespace {

// The leaf of each answer slot, in the answer's order.
constexpr std::array<std::pair<std::string_view, std::optional<std::string> KdPublishedDatasetsAnswer::*>, 5>
    published_dataset_slots{{
        {"audiences", &KdPublishedDatasetsAnswer::audiences_dataset_hash_hex},
        {"matching", &KdPublishedDatasetsAnswer::matching_dataset_hash_hex},
        {"demographics", &KdPublishedDatasetsAnswer::demographics_dataset_hash_hex},
        {"segments", &KdPublishedDatasetsAnswer::segments_dataset_hash_hex},
        {"embeddings", &KdPublishedDatasetsAnswer::embeddings_dataset_hash_hex},
    }};

// The two callbacks build the answers that are specific to KD media; answer_of_operation is given
// the operation and handles the rest.
KdMediaResponse build_kd_media_response(const KdMediaRequest& request, const messages::GcgResponse& response) {
  const KdMediaRequestKind& kind = request.kind();
  return {kind.key, media_insights::answer_of_operation<decltype(KdMediaResponse::answer)>(
                        response, kind.operation, "KdMediaResponse", kind.node_name(),
                        [](const messages::RetrieveDataRoomResponse& retrieved) {
                          return KdRetrievedDataRoomAnswer{verify_retrieved_kd_media_dcr(retrieved)};
                        },
                        [](const messages::RetrievePublishedDatasetsResponse& published) {
                          return media_insights::collect_published_dataset_hashes(published, published_dataset_slots);
                        })};
}

}  // namespace

// The document is compiled by the same function that publishing uses, so a change to what that
// function emits for an existing version also affects the check of rooms published earlier.
KdMediaDcr verify_retrieved_kd_media_dcr(const messages::RetrieveDataRoomResponse& response) {
  KdMediaDcr dcr = deserialize_kd_media_dcr_json(media_insights::stored_high_level_representation(response));
  media_insights::check_recompiled_data_room(*response.data_room, compile_kd_media_dcr_to_data_room(dcr), "Kandrel");
  return dcr;
}

std::string decompile_kd_media_response(std::string_view input, std::string_view gcg_response_serialized) {
  // The request stays alive until the answer is written, as the response holds only a view of the
  // key.
  const KdMediaRequest request = deserialize_kd_media_request(input);
  const auto response = proto::decode_length_delimited<messages::GcgResponse>(gcg_response_serialized);
  return serialize_kd_media_response_json(build_kd_media_response(request, response));
}

}  // namespace tessel::kd_media
