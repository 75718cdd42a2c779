/*
 * Compiles a v1 document with the shared whole-room compile; the version constant alone brings the
 * newer package, scripts and wider grants.
 */
#include "tessel/lookalike_media/compiler/compile.hpp"
#include "tessel/lookalike_media/v0/room_compiler.hpp"
#include "tessel/lookalike_media/v1/documents.hpp"
#include "tessel/lookalike_media/v1/room_version.hpp"

namespace tessel::lookalike_media {

template <>
messages::DataRoom compile_lookalike_media_data_room<1>(const LookalikeMediaDataRoomV1& room) {
  return compile_lookalike_media_room(room, lookalike_media_room_v1);
}

}  // namespace tessel::lookalike_media
