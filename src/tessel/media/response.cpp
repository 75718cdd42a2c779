/*
 * Checks a driver response against the request's kind and extracts the answer from it, reporting
 * failures as CompileError. check_response_member has to run first, because build_media_response
 * then reads the member of the kind's operation with std::get. For a retrieved room, the stored
 * definition is recompiled by the caller and compared with the room the driver returned.
 */
#include "tessel/media/response.hpp"

#include "tessel/error.hpp"
#include "tessel/messages/data_room_validation_error_text.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/bounded_text.hpp"
#include "tessel/util/hex.hpp"

namespace tessel::media {

void check_response_member(const messages::GcgResponse& response, const MediaRequestKind& kind,
                           std::string_view response_name) {
  const std::size_t set = response.gcg_response.index();
  if (set == 0) throw CompileError("gcg_response not set");
  // Tested before the kind comparison, which would otherwise hide the driver's own text behind the
  // "Unexpected GcgResponse" message.
  if (const auto* failure = std::get_if<messages::gcg_response_member::failure>(&response.gcg_response)) {
    throw CompileError(util::bounded(*failure));
  }
  // The enumerators double as variant indexes: a publish_dataset kind expects index 8, so a
  // response at index 9 throws.
  if (set != static_cast<std::size_t>(kind.operation)) {
    throw CompileError("Unexpected GcgResponse, cannot decompile as " + std::string(response_name));
  }
}

DataRoomIdAnswer created_data_room_answer(const messages::CreateDataRoomResponse& created) {
  const auto& outcome = created.create_data_room_response;
  if (const auto* id = std::get_if<1>(&outcome)) return {util::hex_encode(*id)};
  if (const auto* refusal = std::get_if<2>(&outcome)) {
    throw CompileError(util::bounded(messages::format_data_room_validation_error_ids(*refusal)));
  }
  throw CompileError("create_data_room_response not set");
}

ComputeAnswer compute_answer(const messages::ExecuteComputeResponse& executed, const MediaRequestKind& kind) {
  return ComputeAnswer{kind.node_name(), util::hex_encode(executed.job_id)};
}

const std::string& stored_high_level_representation(const messages::RetrieveDataRoomResponse& response) {
  // The room is not used here, but verify_retrieved_dcr dereferences it after this call and relies
  // on the check.
  if (!response.data_room) throw CompileError("data_room not set");
  if (!response.high_level_representation) {
    throw CompileError("High-level representation not set in DCR, cannot interpret as Media DCR");
  }
  // The reference points into `response`, which must outlive its use.
  return *response.high_level_representation;
}

void check_recompiled_data_room(const messages::DataRoom& returned, const messages::DataRoom& recompiled,
                                std::string_view dcr_name) {
  if (messages::data_room_equal(returned, recompiled)) return;
  throw CompileError(
      "The recompiled " + std::string(dcr_name) + " DCR representation did not reproduce, verification failed\nGot:\n" +
      proto::bounded_pretty_debug_text(returned) + "\nRecompiled:\n" + proto::bounded_pretty_debug_text(recompiled));
}

}  // namespace tessel::media
