/*
 * Describes the answer that lists which datasets are published in a room. The struct holds the
 * hashes, describe gives them their JSON keys, and the slot table links a dataset's leaf name to
 * the member that takes its hash.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessel/json/describe.hpp"
#include "tessel/kd_media/dcr.hpp"
#include "tessel/media/response.hpp"

// The answer to a KD media request: {"<kind>": {...}}, the kind's key of the request table.
// Only the published datasets answer has keys of its own.
namespace tessel::kd_media {

struct KdPublishedDatasetsAnswer {
  // Optional, so a dataset without a hash stays distinct from one whose hash text is empty.
  std::optional<std::string> audiences_dataset_hash_hex;
  std::optional<std::string> matching_dataset_hash_hex;
  std::optional<std::string> demographics_dataset_hash_hex;
  std::optional<std::string> segments_dataset_hash_hex;
  std::optional<std::string> embeddings_dataset_hash_hex;
};

constexpr auto describe(json::Type<KdPublishedDatasetsAnswer>) {
  using T = KdPublishedDatasetsAnswer;
  return json::record("KdPublishedDatasetsAnswer",
                      json::field("audiencesDatasetHashHex", &T::audiences_dataset_hash_hex),
                      json::field("matchingDatasetHashHex", &T::matching_dataset_hash_hex),
                      json::field("demographicsDatasetHashHex", &T::demographics_dataset_hash_hex),
                      json::field("segmentsDatasetHashHex", &T::segments_dataset_hash_hex),
                      json::field("embeddingsDatasetHashHex", &T::embeddings_dataset_hash_hex));
}

// The names must equal the leaf names in the request table. A hash for leaf "matching" lands in
// matching_dataset_hash_hex and is written under "matchingDatasetHashHex". The leaf
// "audiences.json" has no slot. A new dataset needs a member, a field in describe and a slot here.
inline constexpr media::PublishedDatasetSlots<KdPublishedDatasetsAnswer> kd_published_dataset_slots{{
    {"audiences", &KdPublishedDatasetsAnswer::audiences_dataset_hash_hex},
    {"matching", &KdPublishedDatasetsAnswer::matching_dataset_hash_hex},
    {"demographics", &KdPublishedDatasetsAnswer::demographics_dataset_hash_hex},
    {"segments", &KdPublishedDatasetsAnswer::segments_dataset_hash_hex},
    {"embeddings", &KdPublishedDatasetsAnswer::embeddings_dataset_hash_hex},
}};

}  // namespace tessel::kd_media
