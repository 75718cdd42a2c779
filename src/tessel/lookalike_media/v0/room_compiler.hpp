#pragma once

#include "tessel/lookalike_media/v0/documents.hpp"
#include "tessel/lookalike_media/v0/room_version.hpp"
#include "tessel/messages/data_room.hpp"

// The compile of a whole-room lookalike media DCR (v0, v1): the node graph, the participants'
// role checks and their user permissions.
namespace tessel::lookalike_media {

// Throws CompileError for an undecodable enclave specification, a failed validation, a main
// advertiser or publisher missing from its list, or an address with two roles, in that order.
messages::DataRoom compile_lookalike_media_room(const LookalikeMediaDataRoomFields& room,
                                                const LookalikeMediaRoomVersion& version);

}  // namespace tessel::lookalike_media
