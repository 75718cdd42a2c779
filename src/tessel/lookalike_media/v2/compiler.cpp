/*
 * Compiles a v2 document with the shared whole-room compile; its version constant switches on the
 * separate audiences ingestion and drops the uniqueness rule.
 */
#include "tessel/lookalike_media/compiler/compile.hpp"
#include "tessel/lookalike_media/v0/room_compiler.hpp"
#include "tessel/lookalike_media/v2/documents.hpp"
#include "tessel/lookalike_media/v2/room_version.hpp"

namespace tessel::lookalike_media {

template <>
messages::DataRoom compile_lookalike_media_data_room<2>(const LookalikeMediaDataRoomV2& room) {
  return compile_lookalike_media_room(room, lookalike_media_room_v2);
}

}  // namespace tessel::lookalike_media
