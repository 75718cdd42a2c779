#include "tessel/media_insights/data_room/response_decompiler.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/error.hpp"
#include "tessel/json/json.hpp"
#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/messages/data_room_validation_error_text.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/hex.hpp"

namespace tessel::media_insights {
namespace {

namespace members = messages::gcg_response_member;

DataRoomIdAnswer created_data_room(const messages::CreateDataRoomResponse& created) {
  const auto& outcome = created.create_data_room_response;
  if (const auto* id = std::get_if<1>(&outcome)) return {util::hex_encode(*id)};
  if (const auto* refusal = std::get_if<2>(&outcome)) {
    throw CompileError(messages::format_data_room_validation_error_ids(*refusal));
  }
  throw CompileError("create_data_room_response not set");
}

// The leaf of each answer slot, in the answer's order.
constexpr std::array<std::pair<std::string_view, std::optional<std::string> PublishedDatasetsAnswer::*>, 5>
    published_dataset_slots{{
        {"audiences", &PublishedDatasetsAnswer::advertiser_dataset_hash_hex},
        {"matching", &PublishedDatasetsAnswer::publisher_dataset_hash_hex},
        {"demographics", &PublishedDatasetsAnswer::demographics_dataset_hash_hex},
        {"segments", &PublishedDatasetsAnswer::segments_dataset_hash_hex},
        {"embeddings", &PublishedDatasetsAnswer::embeddings_dataset_hash_hex},
    }};

// The last entry of each leaf wins; other leaves are skipped.
PublishedDatasetsAnswer published_datasets(const messages::RetrievePublishedDatasetsResponse& published) {
  PublishedDatasetsAnswer answer;
  for (const messages::PublishedDataset& dataset : published.published_datasets) {
    for (const auto& [leaf, slot] : published_dataset_slots) {
      if (dataset.leaf_id == leaf) answer.*slot = util::hex_encode(dataset.dataset_hash);
    }
  }
  return answer;
}

MediaResponse build_media_response(const MediaInsightsRequest& request, const messages::GcgResponse& response) {
  const std::size_t set = response.gcg_response.index();
  if (set == 0) throw CompileError("gcg_response not set");
  if (const auto* failure = std::get_if<members::failure>(&response.gcg_response)) throw CompileError(*failure);
  const MediaInsightsRequestKind& kind = request.kind();
  if (set != static_cast<std::size_t>(kind.operation)) {
    throw CompileError("Unexpected GcgResponse, cannot decompile as MediaResponse");
  }
  // The member of the kind's operation is set from here on.
  const auto& member = response.gcg_response;
  MediaResponse answer{&kind, AcknowledgedAnswer{}};
  switch (kind.operation) {
    case DriverOperation::create_data_room:
      answer.answer = created_data_room(std::get<members::create_data_room>(member));
      break;
    case DriverOperation::retrieve_data_room:
      answer.answer = RetrievedDataRoomAnswer{verify_retrieved_media_insights_dcr(
          std::get<members::retrieve_data_room>(member), compile_media_insights_dcr_by_version)};
      break;
    case DriverOperation::retrieve_published_datasets:
      answer.answer = published_datasets(std::get<members::retrieve_published_datasets>(member));
      break;
    case DriverOperation::execute_compute:
      answer.answer =
          ComputeAnswer{std::string(kind.node), util::hex_encode(std::get<members::execute_compute>(member).job_id)};
      break;
    case DriverOperation::publish_dataset:
    case DriverOperation::remove_published_dataset:
      break;
  }
  return answer;
}

}  // namespace

std::string serialize_media_response(const MediaResponse& response) {
  std::string text = "{\"";
  text.append(response.kind->key).append("\":");
  text.append(std::visit([](const auto& answer) { return json::write(answer); }, response.answer));
  text.push_back('}');
  return text;
}

MediaInsightsDcr verify_retrieved_media_insights_dcr(const messages::RetrieveDataRoomResponse& response,
                                                     MediaInsightsDcrCompile compile) {
  if (!response.data_room) throw CompileError("data_room not set");
  if (!response.high_level_representation) {
    throw CompileError("High-level representation not set in DCR, cannot interpret as Media DCR");
  }
  MediaInsightsDcr dcr = deserialize_media_insights_dcr_json(*response.high_level_representation);
  const messages::DataRoom recompiled = compile(dcr);
  if (!messages::data_room_equal(*response.data_room, recompiled)) {
    throw CompileError(
        "The recompiled Media DCR representation did not reproduce, verification failed\nGot:\n" +
        proto::pretty_debug_text(*response.data_room) + "\nRecompiled:\n" + proto::pretty_debug_text(recompiled));
  }
  return dcr;
}

std::string decompile_media_insights_response(std::string_view input, std::string_view gcg_response_serialized) {
  const MediaInsightsRequest request = deserialize_media_insights_request(input);
  const auto response = proto::decode_length_delimited<messages::GcgResponse>(gcg_response_serialized);
  return serialize_media_response(build_media_response(request, response));
}

}  // namespace tessel::media_insights
