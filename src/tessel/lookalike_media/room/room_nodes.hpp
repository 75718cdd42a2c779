#pragma once

#include "tessel/lookalike_media/room/room_context.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/media/room_context.hpp"

// The node graph of a whole-room lookalike media DCR: the attestation specifications, the
// dataset leaves with the audiences' validation, the static files, the ingestion and analysis
// containers and the authentication method, appended to the context's elements in that
// order, and the role permission lists. The containers keep no logs: the context's features are
// none (a compute part's features stand in the settings).
namespace tessel::lookalike_media {

// Throws CompileError when an attestation specification does not decode or the validation
// generator fails.
void compile_lookalike_media_nodes(media::RoomContext& context, const LookalikeMediaRoomSettings& room,
                                   const LookalikeMediaRoomVersion& version);

}  // namespace tessel::lookalike_media
