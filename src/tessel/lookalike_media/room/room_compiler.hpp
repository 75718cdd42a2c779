#pragma once

#include "tessel/lookalike_media/room/documents.hpp"
#include "tessel/lookalike_media/room/room_context.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/media/room_frame.hpp"

// The compile of a lookalike media room: the node graph, the participants' role checks and
// their user permissions.
namespace tessel::lookalike_media {

// Throws CompileError for an undecodable enclave specification, a failed validation, a
// package edition missing from the build, a main advertiser or publisher missing from its
// list, or an address with two roles, in that order.
media::MediaRoom compile_lookalike_media_room(const media::Participants& participants,
                                              const LookalikeMediaRoomSettings& settings,
                                              const LookalikeMediaRoomVersion& version);

// A whole-room DCR (v0 to v2): its switches are the document's, its leaves unlimited.
media::MediaRoom compile_lookalike_media_room(const LookalikeMediaDataRoomFields& room,
                                              const LookalikeMediaRoomVersion& version);

}  // namespace tessel::lookalike_media
