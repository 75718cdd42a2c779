/*
 * Compiles a v0 document by pairing it with the v0 room version in the compile that the whole-room
 * versions share.
 */
#include "tessel/lookalike_media/compiler/compile.hpp"
#include "tessel/lookalike_media/v0/room_compiler.hpp"

namespace tessel::lookalike_media {

template <>
messages::DataRoom compile_lookalike_media_data_room<0>(const LookalikeMediaDataRoomV0& room) {
  return compile_lookalike_media_room(room, lookalike_media_room_v0);
}

}  // namespace tessel::lookalike_media
