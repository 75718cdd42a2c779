#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/json/describe.hpp"
#include "tessel/json/json.hpp"
#include "tessel/json/writer.hpp"
#include "tessel/media/request.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/gcg_response.hpp"
#include "tessel/util/hex.hpp"

// The answer to a media request, shared by the media families' response decompilers:
// {"<kind>": {...}}, the kind's key of the family's request table. A family differs in the
// DCR document that a retrieved room's answer carries, the keys of its published datasets
// answer, and the names its failures give; it hands these over as a traits type (see
// build_media_response).
namespace tessel::media {

struct DataRoomIdAnswer {
  std::string data_room_id;  // hexadecimal, though the key has no "Hex"
};

template <class Dcr>
struct RetrievedDataRoomAnswerOf {
  Dcr data_room;
};

struct PublishedDatasetsAnswer {
  std::optional<std::string> advertiser_dataset_hash_hex;
  std::optional<std::string> publisher_dataset_hash_hex;
  std::optional<std::string> demographics_dataset_hash_hex;
  std::optional<std::string> segments_dataset_hash_hex;
  std::optional<std::string> embeddings_dataset_hash_hex;
};

struct ComputeAnswer {
  std::string compute_node_name;
  std::string job_id_hex;
};

// The answer of the publication and removal kinds.
struct AcknowledgedAnswer {};

constexpr auto describe(json::Type<DataRoomIdAnswer>) {
  return json::record("DataRoomIdAnswer", json::field("dataRoomId", &DataRoomIdAnswer::data_room_id));
}

template <class Dcr>
constexpr auto describe(json::Type<RetrievedDataRoomAnswerOf<Dcr>>) {
  return json::record("RetrievedDataRoomAnswer", json::field("dataRoom", &RetrievedDataRoomAnswerOf<Dcr>::data_room));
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

constexpr auto describe(json::Type<ComputeAnswer>) {
  using T = ComputeAnswer;
  return json::record("ComputeAnswer", json::field("computeNodeName", &T::compute_node_name),
                      json::field("jobIdHex", &T::job_id_hex));
}

constexpr auto describe(json::Type<AcknowledgedAnswer>) { return json::record("AcknowledgedAnswer"); }

// The leaf of each slot of a published datasets answer, in the answer's order.
template <class Answer>
using PublishedDatasetSlots = std::array<std::pair<std::string_view, std::optional<std::string> Answer::*>, 5>;

inline constexpr PublishedDatasetSlots<PublishedDatasetsAnswer> published_dataset_slots{{
    {"audiences", &PublishedDatasetsAnswer::advertiser_dataset_hash_hex},
    {"matching", &PublishedDatasetsAnswer::publisher_dataset_hash_hex},
    {"demographics", &PublishedDatasetsAnswer::demographics_dataset_hash_hex},
    {"segments", &PublishedDatasetsAnswer::segments_dataset_hash_hex},
    {"embeddings", &PublishedDatasetsAnswer::embeddings_dataset_hash_hex},
}};

template <class Dcr, class Published = PublishedDatasetsAnswer>
struct MediaResponseOf {
  const MediaRequestKind* kind;
  std::variant<DataRoomIdAnswer, RetrievedDataRoomAnswerOf<Dcr>, Published, ComputeAnswer, AcknowledgedAnswer> answer;
};

// Throws CompileError for an unset response, the driver's failure text, or a member other
// than the kind's operation ("Unexpected GcgResponse, cannot decompile as " + `response_name`).
void check_response_member(const messages::GcgResponse& response, const MediaRequestKind& kind,
                           std::string_view response_name);

// The created room's id in hexadecimal, or a CompileError with the driver's validation text.
DataRoomIdAnswer created_data_room_answer(const messages::CreateDataRoomResponse& created);

// The hexadecimal hash of each slot's leaf: the last entry of each leaf wins; other leaves are
// skipped.
template <class Answer>
Answer published_datasets_answer(const messages::RetrievePublishedDatasetsResponse& published,
                                 const PublishedDatasetSlots<Answer>& slots) {
  Answer answer;
  for (const messages::PublishedDataset& dataset : published.published_datasets) {
    for (const auto& [leaf, slot] : slots) {
      if (dataset.leaf_id == leaf) answer.*slot = util::hex_encode(dataset.dataset_hash);
    }
  }
  return answer;
}

ComputeAnswer compute_answer(const messages::ExecuteComputeResponse& executed, const MediaRequestKind& kind);

// The stored definition of a retrieved room; throws CompileError when the room or the
// definition is not set.
const std::string& stored_high_level_representation(const messages::RetrieveDataRoomResponse& response);

// Throws CompileError "The recompiled <dcr_name> DCR representation did not reproduce,
// verification failed" with both rooms' pretty debug texts when they differ.
void check_recompiled_data_room(const messages::DataRoom& returned, const messages::DataRoom& recompiled,
                                std::string_view dcr_name);

// The stored definition of a retrieved room, read with `read` and recompiled with `compile`;
// throws the reader's or the compile step's error, or the mismatch of check_recompiled_data_room.
template <class Dcr>
Dcr verify_retrieved_dcr(const messages::RetrieveDataRoomResponse& response, Dcr (*read)(std::string_view),
                         messages::DataRoom (*compile)(const Dcr&), std::string_view dcr_name) {
  Dcr dcr = read(stored_high_level_representation(response));
  check_recompiled_data_room(*response.data_room, compile(dcr), dcr_name);
  return dcr;
}

// The traits of the media insights and lookalike media answers; a family adds its `Dcr` and
// `verify`, which gives the definition of a retrieved room:
//
//   struct Family : MediaResponseFamily {
//     using Dcr = ...;
//     static Dcr verify(const messages::RetrieveDataRoomResponse&);
//   };
struct MediaResponseFamily {
  using PublishedAnswer = PublishedDatasetsAnswer;
  static constexpr std::string_view response_name = "MediaResponse";
  static constexpr const auto& published_slots = published_dataset_slots;
};

template <class Family>
using MediaResponseOfFamily = MediaResponseOf<typename Family::Dcr, typename Family::PublishedAnswer>;

// The answer of the request's kind.
template <class Family>
MediaResponseOfFamily<Family> build_media_response(const MediaRequestKind& kind,
                                                   const messages::GcgResponse& response) {
  namespace members = messages::gcg_response_member;
  check_response_member(response, kind, Family::response_name);
  // The member of the kind's operation is set from here on.
  const auto& member = response.gcg_response;
  MediaResponseOfFamily<Family> answer{&kind, AcknowledgedAnswer{}};
  switch (kind.operation) {
    case DriverOperation::create_data_room:
      answer.answer = created_data_room_answer(std::get<members::create_data_room>(member));
      break;
    case DriverOperation::retrieve_data_room:
      answer.answer = RetrievedDataRoomAnswerOf<typename Family::Dcr>{
          Family::verify(std::get<members::retrieve_data_room>(member))};
      break;
    case DriverOperation::retrieve_published_datasets:
      answer.answer =
          published_datasets_answer(std::get<members::retrieve_published_datasets>(member), Family::published_slots);
      break;
    case DriverOperation::execute_compute:
      answer.answer = compute_answer(std::get<members::execute_compute>(member), kind);
      break;
    case DriverOperation::publish_dataset:
    case DriverOperation::remove_published_dataset:
      break;
  }
  return answer;
}

// Compact JSON: {"<kind's key>": the answer's fields in order}, absent values as null.
template <class Dcr, class Published>
std::string serialize_media_response(const MediaResponseOf<Dcr, Published>& response) {
  std::string text;
  {
    json::Writer writer(text);  // the text is complete once the writer is gone
    writer.begin_object();
    writer.plain_key(response.kind->key);
    std::visit([&](const auto& answer) { json::write_value(writer, answer); }, response.answer);
    writer.end_object();
  }
  return text;
}

}  // namespace tessel::media
