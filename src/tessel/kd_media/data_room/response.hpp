/*
 * Holds the answers to KD media requests and the JSON form of the two defined here, a retrieved
 * data room and the hashes of published datasets. The other answer types are shared with media
 * insights. A KdMediaResponse joins one answer with the key it is written under.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tessel/json/describe.hpp"
#include "tessel/kd_media/data_room/dcr.hpp"
#include "tessel/media_insights/data_room/driver_responses.hpp"

// The answer to a KD media request: {"<kind>": {...}}, the kind's key of the request table.
namespace tessel::kd_media {

using media_insights::AcknowledgedAnswer;
using media_insights::ComputeAnswer;
using media_insights::DataRoomIdAnswer;

struct KdRetrievedDataRoomAnswer {
  KdMediaDcr data_room;
};

struct KdPublishedDatasetsAnswer {
  std::optional<std::string> audiences_dataset_hash_hex;
  std::optional<std::string> matching_dataset_hash_hex;
  std::optional<std::string> demographics_dataset_hash_hex;
  std::optional<std::string> segments_dataset_hash_hex;
  std::optional<std::string> embeddings_dataset_hash_hex;
};

constexpr auto describe(json::Type<KdRetrievedDataRoomAnswer>) {
  return json::record("KdRetrievedDataRoomAnswer", json::field("dataRoom", &KdRetrievedDataRoomAnswer::data_room));
}

constexpr auto describe(json::Type<KdPublishedDatasetsAnswer>) {
  using T = KdPublishedDatasetsAnswer;
  return json::record("KdPublishedDatasetsAnswer",
                      json::field("audiencesDatasetHashHex", &T::audiences_dataset_hash_hex),
                      json::field("matchingDatasetHashHex", &T::matching_dataset_hash_hex),
                      json::field("demographicsDatasetHashHex", &T::demographics_dataset_hash_hex),
                      json::field("segmentsDatasetHashHex", &T::segments_dataset_hash_hex),
                      json::field("embeddingsDatasetHashHex", &T::embeddings_dataset_hash_hex));
}

struct KdMediaResponse {
  // A view that owns nothing: the text it points to must outlive the response.
  std::string_view key;  // the request kind's key
  // An answer of a new type has to be added here before a response can carry it.
  std::variant<DataRoomIdAnswer, KdRetrievedDataRoomAnswer, KdPublishedDatasetsAnswer, ComputeAnswer,
               AcknowledgedAnswer>
      answer;
};

// Compact JSON: the kind's key, then the answer's fields in order, absent hashes as null.
std::string serialize_kd_media_response_json(const KdMediaResponse& response);

}  // namespace tessel::kd_media
