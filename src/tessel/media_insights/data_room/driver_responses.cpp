#include "tessel/media_insights/data_room/driver_responses.hpp"

#include "tessel/error.hpp"
#include "tessel/messages/data_room_validation_error_text.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::media_insights {

void expect_response_member(const messages::GcgResponse& response, DriverOperation expected,
                            std::string_view answer_type) {
  // The variant's index is compared with the DriverOperation value, so the two numberings must
  // agree: an execute_compute answer must sit at index 11.
  const std::size_t set = response.gcg_response.index();
  if (set == 0) throw CompileError("gcg_response not set");
  // Tested before the index comparison so that the driver's own failure text is reported instead
  // of the generic mismatch.
  if (const auto* failure = std::get_if<messages::gcg_response_member::failure>(&response.gcg_response)) {
    throw CompileError(*failure);
  }
  if (set != static_cast<std::size_t>(expected)) {
    throw CompileError("Unexpected GcgResponse, cannot decompile as " + std::string(answer_type));
  }
}

DataRoomIdAnswer created_data_room(const messages::CreateDataRoomResponse& created) {
  const auto& outcome = created.create_data_room_response;
  if (const auto* id = std::get_if<1>(&outcome)) return {util::hex_encode(*id)};
  if (const auto* refusal = std::get_if<2>(&outcome)) {
    throw CompileError(messages::format_data_room_validation_error_ids(*refusal));
  }
  throw CompileError("create_data_room_response not set");
}

const std::string& stored_high_level_representation(const messages::RetrieveDataRoomResponse& response) {
  if (!response.data_room) throw CompileError("data_room not set");
  if (!response.high_level_representation) {
    throw CompileError("High-level representation not set in DCR, cannot interpret as Media DCR");
  }
  // The reference points into `response`, which must outlive its use.
  return *response.high_level_representation;
}

void check_recompiled_data_room(const messages::DataRoom& got, const messages::DataRoom& recompiled,
                                std::string_view family) {
  // Equal rooms return here, so the long debug texts are built only for a mismatch.
  if (messages::data_room_equal(got, recompiled)) return;
  throw CompileError("The recompiled " + std::string(family) +
                     " DCR representation did not reproduce, verification failed\nGot:\n" +
                     proto::pretty_debug_text(got) + "\nRecompiled:\n" + proto::pretty_debug_text(recompiled));
}

}  // namespace tessel::media_insights
