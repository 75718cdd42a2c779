#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/json/describe.hpp"
#include "tessel/json/json.hpp"
#include "tessel/media_insights/data_room/request.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/gcg_response.hpp"
#include "tessel/util/hex.hpp"

// What the media response decompilers (media insights, KD media) read alike from the
// driver's answer, and the answers they write alike.
namespace tessel::media_insights {

struct DataRoomIdAnswer {
  std::string data_room_id;  // hexadecimal, though the key has no "Hex"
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

constexpr auto describe(json::Type<ComputeAnswer>) {
  using T = ComputeAnswer;
  return json::record("ComputeAnswer", json::field("computeNodeName", &T::compute_node_name),
                      json::field("jobIdHex", &T::job_id_hex));
}

constexpr auto describe(json::Type<AcknowledgedAnswer>) { return json::record("AcknowledgedAnswer"); }

// Throws CompileError "gcg_response not set" for a response without a member, the failure
// text of a failure, and "Unexpected GcgResponse, cannot decompile as " + `answer_type` for a
// member other than the one of `expected`.
void expect_response_member(const messages::GcgResponse& response, DriverOperation expected,
                            std::string_view answer_type);

// The created room's id in hexadecimal; throws CompileError with the validation error's
// text, or "create_data_room_response not set".
DataRoomIdAnswer created_data_room(const messages::CreateDataRoomResponse& created);

// The answer whose slots hold the hexadecimal hash of their leaf's dataset: the last entry
// of each leaf wins, other leaves are skipped.
template <class Answer, std::size_t N>
Answer collect_published_dataset_hashes(
    const messages::RetrievePublishedDatasetsResponse& published,
    const std::array<std::pair<std::string_view, std::optional<std::string> Answer::*>, N>& slots) {
  Answer answer;
  for (const messages::PublishedDataset& dataset : published.published_datasets) {
    for (const auto& [leaf, slot] : slots) {
      if (dataset.leaf_id == leaf) answer.*slot = util::hex_encode(dataset.dataset_hash);
    }
  }
  return answer;
}

// The stored definition of a retrieved room; throws CompileError "data_room not set" or
// "High-level representation not set in DCR, cannot interpret as Media DCR".
const std::string& stored_high_level_representation(const messages::RetrieveDataRoomResponse& response);

// Throws CompileError "The recompiled <family> DCR representation did not reproduce,
// verification failed" with both rooms' pretty debug texts when they differ.
void check_recompiled_data_room(const messages::DataRoom& got, const messages::DataRoom& recompiled,
                                std::string_view family);

// The answer to a request of `operation`, checked by expect_response_member first: the family's
// own answers for a retrieved room and for the published datasets come from `retrieved` and
// `published`, given the response's member; a computation answers `compute_node_name`.
template <class Answer, class Retrieved, class Published>
Answer answer_of_operation(const messages::GcgResponse& response, DriverOperation operation,
                           std::string_view answer_type, std::string_view compute_node_name, Retrieved retrieved,
                           Published published) {
  namespace members = messages::gcg_response_member;
  expect_response_member(response, operation, answer_type);
  const auto& member = response.gcg_response;
  switch (operation) {
    case DriverOperation::create_data_room:
      return created_data_room(std::get<members::create_data_room>(member));
    case DriverOperation::retrieve_data_room:
      return retrieved(std::get<members::retrieve_data_room>(member));
    case DriverOperation::retrieve_published_datasets:
      return published(std::get<members::retrieve_published_datasets>(member));
    case DriverOperation::execute_compute:
      return ComputeAnswer{std::string(compute_node_name),
                           util::hex_encode(std::get<members::execute_compute>(member).job_id)};
    case DriverOperation::publish_dataset:
    case DriverOperation::remove_published_dataset:
      break;
  }
  return AcknowledgedAnswer{};
}

// Compact JSON {"<key>": answer}, the answer's fields in order, absent values as null.
template <class... Answers>
std::string write_keyed_answer(std::string_view key, const std::variant<Answers...>& answer) {
  std::string text = "{\"";
  text.append(key).append("\":");
  text.append(std::visit([](const auto& held) { return json::write(held); }, answer));
  text.push_back('}');
  return text;
}

}  // namespace tessel::media_insights
