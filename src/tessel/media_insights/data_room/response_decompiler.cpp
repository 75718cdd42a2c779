/*
 * Turns the driver's serialized response to a media insights request into JSON text. The request
 * is read again because its kind decides which operation's answer is expected and under which key
 * it is written. A retrieved data room is checked against its own stored definition before it
 * becomes an answer, so a mismatch throws and yields no JSON.
 */
#include "tessel/media_insights/data_room/response_decompiler.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::media_insights {
namespace {

// The leaf of each answer slot, in the answer's order.
constexpr std::array<std::pair<std::string_view, std::optional<std::string> PublishedDatasetsAnswer::*>, 5>
    published_dataset_slots{{
        {"audiences", &PublishedDatasetsAnswer::advertiser_dataset_hash_hex},
        {"matching", &PublishedDatasetsAnswer::publisher_dataset_hash_hex},
        {"demographics", &PublishedDatasetsAnswer::demographics_dataset_hash_hex},
        {"segments", &PublishedDatasetsAnswer::segments_dataset_hash_hex},
        {"embeddings", &PublishedDatasetsAnswer::embeddings_dataset_hash_hex},
    }};

MediaResponse build_media_response(const MediaInsightsRequest& request, const messages::GcgResponse& response) {
  const MediaInsightsRequestKind& kind = request.kind();
  // The result keeps a pointer to the kind, not a copy, so what kind() refers to must outlive the
  // MediaResponse. The two lambdas convert the responses that need more work than the shared
  // helper's own handling.
  return {&kind, answer_of_operation<decltype(MediaResponse::answer)>(
                     response, kind.operation, "MediaResponse", kind.node,
                     [](const messages::RetrieveDataRoomResponse& retrieved) {
                       return RetrievedDataRoomAnswer{
                           verify_retrieved_media_insights_dcr(retrieved, compile_media_insights_dcr_by_version)};
                     },
                     [](const messages::RetrievePublishedDatasetsResponse& published) {
                       // The slot table ties leaves to fields whose names differ: "audiences"
                       // fills advertiser_dataset_hash_hex, and "matching" fills
                       // publisher_dataset_hash_hex.
                       return collect_published_dataset_hashes(published, published_dataset_slots);
                     })};
}

}  // namespace

std::string serialize_media_response(const MediaResponse& response) {
  return write_keyed_answer(response.kind->key, response.answer);
}

MediaInsightsDcr verify_retrieved_media_insights_dcr(const messages::RetrieveDataRoomResponse& response,
                                                     MediaInsightsDcrCompile compile) {
  MediaInsightsDcr dcr = deserialize_media_insights_dcr_json(stored_high_level_representation(response));
  // The definition just read is compiled afresh and compared with the returned room; dcr reaches
  // the caller only if that check does not throw.
  check_recompiled_data_room(*response.data_room, compile(dcr), "Media");
  return dcr;
}

std::string decompile_media_insights_response(std::string_view input, std::string_view gcg_response_serialized) {
  const MediaInsightsRequest request = deserialize_media_insights_request(input);
  const auto response = proto::decode_length_delimited<messages::GcgResponse>(gcg_response_serialized);
  // Building and writing happen while `request` is still in scope, since the response reaches its
  // key through the kind pointer.
  return serialize_media_response(build_media_response(request, response));
}

}  // namespace tessel::media_insights
