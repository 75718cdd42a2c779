#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tessel/json/describe.hpp"
#include "tessel/media_insights/data_room/dcr.hpp"
#include "tessel/media_insights/data_room/driver_responses.hpp"
#include "tessel/media_insights/data_room/request.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/gcg_response.hpp"

// The response decompiler: the driver's answer to a media insights request becomes the JSON
// answer {"<kind>": {...}}, the kind's key of the request table.
namespace tessel::media_insights {

struct RetrievedDataRoomAnswer {
  MediaInsightsDcr data_room;
};

struct PublishedDatasetsAnswer {
  std::optional<std::string> advertiser_dataset_hash_hex;
  std::optional<std::string> publisher_dataset_hash_hex;
  std::optional<std::string> demographics_dataset_hash_hex;
  std::optional<std::string> segments_dataset_hash_hex;
  std::optional<std::string> embeddings_dataset_hash_hex;
};

constexpr auto describe(json::Type<RetrievedDataRoomAnswer>) {
  return json::record("RetrievedDataRoomAnswer", json::field("dataRoom", &RetrievedDataRoomAnswer::data_room));
}

constexpr auto describe(json::Type<PublishedDatasetsAnswer>) {
  using T = PublishedDatasetsAnswer;
  return json::record("PublishedDatasetsAnswer",
                      json::field("advertiserDatasetHashHex", &T::advertiser_dataset_hash_hex),
                      json::field("publisherDatasetHashHex", &T::publisher_dataset_hash_hex),
                      json::field("demographicsDatasetHashHex", &T::demographics_dataset_hash_hex),
                      json::field("segmentsDatasetHashHex", &T::segments_dataset_hash_hex),
                      json::field("embeddingsDatasetHashHex", &T::embeddings_dataset_hash_hex));
}

struct MediaResponse {
  const MediaInsightsRequestKind* kind;
  std::variant<DataRoomIdAnswer, RetrievedDataRoomAnswer, PublishedDatasetsAnswer, ComputeAnswer,
               AcknowledgedAnswer>
      answer;
};

// Compact JSON: the kind's key, then the answer's fields in order, absent values as null.
std::string serialize_media_response(const MediaResponse& response);

// The compile step that the retrieval check recompiles the stored definition with.
using MediaInsightsDcrCompile = messages::DataRoom (*)(const MediaInsightsDcr&);

// The stored definition of a retrieved room, read and recompiled with `compile`; throws the
// reader's or the compile step's error, or a CompileError with both rooms' pretty debug
// texts when the recompiled room differs from the returned one.
MediaInsightsDcr verify_retrieved_media_insights_dcr(const messages::RetrieveDataRoomResponse& response,
                                                     MediaInsightsDcrCompile compile);

// Reads the request, then decodes `gcg_response_serialized` as a length-delimited
// GcgResponse, and returns the answer's JSON text.
std::string decompile_media_insights_response(std::string_view input, std::string_view gcg_response_serialized);

}  // namespace tessel::media_insights
